/*
 * Keeps the registered instance objects and the simulated plug-ins, both by name. A plug-in comes
 * into being with its first setPluginState() and lasts until it is removed or the plug-ins are
 * reset.
 */
#include "simpluginmanager.h"
#include "hostsimstate.h"
#include <QDir>

bool SimPluginManager::registerPluginInstanceObject(const QString &name, QObject *object)
{
    if (name.isEmpty() || !object)
        return false;
    // Replaces an earlier object of the same name. Once the object is destroyed the lookup gives
    // null, but the entry stays until it is unregistered.
    m_instances.insert(name, object);
    return true;
}

bool SimPluginManager::unRegisterPluginInstanceObject(const QString &name)
{
    return m_instances.remove(name) > 0;
}

QObject *SimPluginManager::getPluginInstanceObject(const QString &name) const
{
    return m_instances.value(name).data();
}

QString SimPluginManager::getPluginPath(const QString &moduleName, bool nativeSeparators) const
{
    auto &st = HostSimState::instance();
    QString folder = st.pluginPaths.value(moduleName);
    // A folder set for the module wins; otherwise module "demo" under "/opt/p" gives
    // "/opt/p/demo".
    if (folder.isEmpty())
        folder = hostsim::pluginsDir() + QLatin1Char('/') + moduleName;
    return nativeSeparators ? QDir::toNativeSeparators(folder) : folder;
}

HostPlugin *SimPluginManager::getPlugin(const QString &name) const
{
    const auto it = m_plugins.find(name);
    return it == m_plugins.end() ? nullptr : it->second.get();
}

void SimPluginManager::setLoadFinished(bool finished, bool notify)
{
    m_loadFinished = finished;
    // Emitted after the flag is set, so a listener already finds the new value.
    if (finished && notify)
        emit loadFinished();
}

void SimPluginManager::setPluginState(const QString &name, int state)
{
    auto &slot = m_plugins[name];
    // An existing plug-in is reused, so pointers from getPlugin() survive a state change.
    if (!slot)
        slot = std::make_unique<SimPlugin>();
    slot->setState(state);
}

void SimPluginManager::removePlugin(const QString &name)
{
    m_plugins.erase(name);
}

void SimPluginManager::resetPlugins()
{
    m_plugins.clear();
    m_loadFinished = true;
}
