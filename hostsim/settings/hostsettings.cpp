/*
 * Implements the host's settings classes on top of the single value map in SimSettings. An object
 * carries only its store name and its stack of groups, and builds the full key from them at each
 * access, so two objects for the same store share their values.
 */
#include "host/hostsettings.h"
#include "simsettings.h"
#include <QStringList>

struct HostSettingsBasePrivate {
    QString store;
    QStringList groups;
    bool autoSync = false;

    // Store "plugins" with groups "a" and "b" and key "k" gives "plugins/a/b/k"; without a group
    // it is "plugins/k".
    QString fullKey(const QString &key) const
    {
        QStringList parts{store};
        parts += groups;
        parts.append(key);
        return parts.join(QLatin1Char('/'));
    }
};

HostSettingsBase::HostSettingsBase(const QString &store, bool autoSync)
    : d(new HostSettingsBasePrivate{store, {}, autoSync})
{
}

HostSettingsBase::~HostSettingsBase()
{
    delete d;
}

HostPluginsSettings::HostPluginsSettings(bool autoSync)
    : HostSettingsBase(QStringLiteral("plugins"), autoSync)
{
}
HostCommonSettings::HostCommonSettings(bool autoSync) : HostSettingsBase(QStringLiteral("common"), autoSync)
{
}

void HostSettingsBase::beginGroup(const QString &group)
{
    d->groups.append(group);
}

void HostSettingsBase::endGroup()
{
    // An endGroup() without a matching beginGroup() is ignored, because removeLast() must not be
    // called on an empty list.
    if (!d->groups.isEmpty())
        d->groups.removeLast();
}

QString HostSettingsBase::group() const
{
    return d->groups.join(QLatin1Char('/'));
}

QVariant HostSettingsBase::value(const QString &key, const QVariant &defaultValue, bool flag) const
{
    Q_UNUSED(flag)
    return SimSettings::instance().values.value(d->fullKey(key), defaultValue);
}

void HostSettingsBase::setValue(const QString &key, const QVariant &value, bool flag)
{
    Q_UNUSED(flag)
    SimSettings::instance().values.insert(d->fullKey(key), value);
}

void HostSettingsBase::remove(const QString &key)
{
    SimSettings::instance().values.remove(d->fullKey(key));
}

bool HostSettingsBase::contains(const QString &key) const
{
    return SimSettings::instance().values.contains(d->fullKey(key));
}
