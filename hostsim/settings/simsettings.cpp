#include "simsettings.h"
#include "hostsim/control/settings.h"
#include "hostsim/simmapfile.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] { SimSettings::instance().reset(); });
}

SimSettings &SimSettings::instance()
{
    static SimSettings settings;
    return settings;
}

void SimSettings::setValue(const QString &fullKey, const QVariant &value)
{
    m_values.insert(fullKey, value);
    SimMapFile::save(m_file, m_values);
}

void SimSettings::remove(const QString &fullKey)
{
    m_values.remove(fullKey);
    SimMapFile::save(m_file, m_values);
}

void SimSettings::setFile(const QString &path)
{
    m_file = path;
    m_values = SimMapFile::load(m_file);
}

void SimSettings::reset()
{
    m_values.clear();
    m_file.clear();
}

namespace hostsim
{

void setSettingsFile(const QString &path)
{
    SimSettings::instance().setFile(path);
}

QVariant settingValue(const QString &store, const QString &key)
{
    return SimSettings::instance().value(store + QLatin1Char('/') + key);
}

void setSettingValue(const QString &store, const QString &key, const QVariant &value)
{
    SimSettings::instance().setValue(store + QLatin1Char('/') + key, value);
}

} // namespace hostsim
