/*
 * Forwards a plugin load to the shared loader backend, with which each loader is registered from
 * construction to destruction.
 */
#include "host/hostplugindependloader.h"
#include "hostsimstate.h"
#include "simpluginloaderbackend.h"
#include "simpluginmanager.h"

HostPluginDependLoader::HostPluginDependLoader(QObject *parent, const QString &pluginName)
    : QObject(parent), m_pluginName(pluginName)
{
    SimPluginLoaderBackend::instance().attach(this);
}

HostPluginDependLoader::~HostPluginDependLoader()
{
    SimPluginLoaderBackend::instance().detach(this);
}

int HostPluginDependLoader::loadByIgnoreFlowControl(int option)
{
    auto &backend = SimPluginLoaderBackend::instance();
    // Option 1 only goes to the backend's probe; any other value starts a load.
    return option == 1 ? backend.probe(this) : backend.startLoad(this);
}

// Asks the plugin manager directly, so withholding the manager service does not change the answer.
// An unknown plugin counts as not loaded.
bool HostPluginDependLoader::isLoaded() const
{
    const HostPlugin *plugin = HostSimState::instance().pluginManager()->getPlugin(m_pluginName);
    return plugin && plugin->state() == kHostPluginLoaded;
}
