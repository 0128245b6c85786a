/*
 * Holds the one SimSettings object and lets the control functions reach its values by store and
 * key.
 */
#include "simsettings.h"
#include "hostsim/control/settings.h"
#include "hostsim/simresetlist.h"

namespace
{
// Clearing also drops the file path, so the reset leaves the file's contents alone.
const SimResetList::Entry joined([] { SimSettings::instance().values.clear(); });
}

SimSettings &SimSettings::instance()
{
    static SimSettings settings;
    return settings;
}

namespace hostsim
{

void setSettingsFile(const QString &path)
{
    SimSettings::instance().values.setPath(path);
}

// Groups go into the key: "plugins" with "a/k" reads "plugins/a/k".
QVariant settingValue(const QString &store, const QString &key)
{
    return SimSettings::instance().values.value(store + QLatin1Char('/') + key);
}

void setSettingValue(const QString &store, const QString &key, const QVariant &value)
{
    SimSettings::instance().values.insert(store + QLatin1Char('/') + key, value);
}

} // namespace hostsim
