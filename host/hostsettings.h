#pragma once
#include "hostglobal.h"
#include <QString>
#include <QVariant>

struct HostSettingsBasePrivate;

// The host's settings stores. Keys live under the groups begun; the flag of a read or write is the
// host's "per user" switch and is only carried along here.
class HOST_API HostSettingsBase
{
public:
    virtual ~HostSettingsBase();
    void beginGroup(const QString &group);
    void endGroup();
    QString group() const;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant(), bool flag = false) const;
    void setValue(const QString &key, const QVariant &value, bool flag = false);
    void remove(const QString &key);
    bool contains(const QString &key) const;

protected:
    HostSettingsBase(const QString &store, bool autoSync);

private:
    Q_DISABLE_COPY(HostSettingsBase)
    HostSettingsBasePrivate *d;
};

class HOST_API HostPluginsSettings : public HostSettingsBase
{
public:
    explicit HostPluginsSettings(bool autoSync);
};

class HOST_API HostCommonSettings : public HostSettingsBase
{
public:
    explicit HostCommonSettings(bool autoSync);
};

namespace corvo
{
namespace settings
{
// A value under a registry key; scope 0 is the current user's hive.
HOST_API bool setValue(int scope, const QString &key, const QString &name, const QVariant &value);
} // namespace settings
} // namespace corvo
