#pragma once
// The host runtime's configuration store: values by key, kept per user when the options name one, and
// read back by a later process of the suite.
#include "hostglobal.h"
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace corvo
{
namespace configstore
{

struct HOST_API ReadOptions {
    int flags = 0;
    QString userId; // empty: the store's shared scope
};

struct HOST_API WriteOptions {
    int flags = 0;
    QString userId;
};

using WriteCallback = std::function<void(bool written)>;

// The prefix every add-in key starts with (the host spells it so).
HOST_API QString commonPerfix();
HOST_API QVariant flushRead(const QString &key, const QVariant &defaultValue, const ReadOptions &options);
HOST_API bool flushWrite(const QString &key, const QVariant &value, const WriteCallback &callback,
                         const QVariantMap &extra, const WriteOptions &options);

} // namespace configstore
} // namespace corvo
