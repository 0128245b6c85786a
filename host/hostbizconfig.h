#pragma once
#include "hostglobal.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace corvo
{
namespace cloudconfig
{
// The section of the AI service's configuration (its brand among it).
constexpr char aiConfigSection[] = "zel_ai_config";

// A watch on a section: the slot is invoked by name on the receiver, while it lives, when the section
// changes.
struct HOST_API WatchInfo {
    QString section;
    QPointer<QObject> receiver;
    QString slotName;
    QVariantMap args;
};
} // namespace cloudconfig

// The business configuration centre of the editions other than the intranet one.
namespace bizconfig
{
HOST_API bool addWatch(const cloudconfig::WatchInfo &watch);
// The section's JSON text, or defaultValue when there is none.
HOST_API QString getStringValue(const QString &section, const QString &defaultValue);
} // namespace bizconfig
} // namespace corvo
