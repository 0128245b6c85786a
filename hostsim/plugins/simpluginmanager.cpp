/*
 * Keeps the plug-in registry of the simulated host: states, instance objects and folders, looked
 * up by name. The hostsim functions at the end write to it and the getters read it; a name with no
 * entry gives null, an empty path or a default path rather than an error.
 */
#include "simpluginmanager.h"
#include "host/hostfunctions.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/plugins.h"
#include "hostsim/simresetlist.h"
#include <QDir>

namespace
{
const SimResetList::Entry joined([] { SimPluginManager::instance()->reset(); });
}

SimPluginManager *SimPluginManager::instance()
{
    static auto *manager = new SimPluginManager;
    return manager;
}

bool SimPluginManager::registerPluginInstanceObject(const QString &name, QObject *object)
{
    if (name.isEmpty() || !object)
        return false;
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
    // A folder set as empty counts as unset, so both cases fall back to the plug-ins folder plus
    // the module name.
    QString folder = pluginPaths.value(moduleName);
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
    // The signal needs both flags, so the state can also be changed silently.
    if (finished && notify)
        emit loadFinished();
}

void SimPluginManager::setPluginState(const QString &name, int state)
{
    // An existing plug-in object is kept and updated, so pointers from getPlugin() stay valid;
    // removePlugin() and reset() destroy it, and such pointers must not be used after that.
    auto &slot = m_plugins[name];
    if (!slot)
        slot = std::make_unique<SimPlugin>();
    slot->setState(state);
}

void SimPluginManager::removePlugin(const QString &name)
{
    m_plugins.erase(name);
}

void SimPluginManager::reset()
{
    // Registered instance objects stay in place, and loading counts as finished after a reset.
    m_plugins.clear();
    m_loadFinished = true;
    pluginPaths.clear();
    pluginConfigPaths.clear();
}

QString ambrel::pluginconfig::getPluginPath(const QString &moduleName, const QString &subPath)
{
    // Unlike the member getPluginPath() this has no fallback: a module whose path was not set
    // gives an empty string.
    Q_UNUSED(subPath)
    return SimPluginManager::instance()->pluginConfigPaths.value(moduleName);
}

namespace hostsim
{

void setPluginManagerLoadFinished(bool finished, bool notify)
{
    SimPluginManager::instance()->setLoadFinished(finished, notify);
}

void setPluginState(const QString &name, int state)
{
    SimPluginManager::instance()->setPluginState(name, state);
}

void removePlugin(const QString &name)
{
    SimPluginManager::instance()->removePlugin(name);
}

void setPluginPath(const QString &moduleName, const QString &folder)
{
    SimPluginManager::instance()->pluginPaths.insert(moduleName, folder);
}

void setPluginConfigPath(const QString &moduleName, const QString &folder)
{
    SimPluginManager::instance()->pluginConfigPaths.insert(moduleName, folder);
}

} // namespace hostsim
