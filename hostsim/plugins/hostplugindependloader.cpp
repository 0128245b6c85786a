/*
 * Passes each loader's calls to the shared backend, which runs the simulated loads, while
 * isLoaded() asks the plug-in manager; the private object stays registered for as long as the
 * loader lives.
 */
#include "host/hostplugindependloader.h"
#include "hostplugindependloader_p.h"
#include "simpluginloaderbackend.h"
#include "simpluginmanager.h"

HostPluginDependLoader::HostPluginDependLoader(QObject *parent, const QString &pluginName)
    : QObject(parent), d(new HostPluginDependLoaderPrivate(this, pluginName))
{
    SimPluginLoaderBackend::instance().attach(d);
}

HostPluginDependLoader::~HostPluginDependLoader()
{
    SimPluginLoaderBackend::instance().detach(d);
    delete d;
}

QString HostPluginDependLoader::pluginName() const
{
    return d->pluginName;
}

int HostPluginDependLoader::loadByIgnoreFlowControl(int option)
{
    auto &backend = SimPluginLoaderBackend::instance();
    return option == ProbeLocal ? backend.probe(d) : backend.startLoad(d);
}

bool HostPluginDependLoader::isLoaded() const
{
    // Goes by the recorded state, so a successful load alone, without the plug-in being marked as
    // loaded, does not make this true.
    const HostPlugin *plugin = SimPluginManager::instance()->getPlugin(d->pluginName);
    return plugin && plugin->state() == kHostPluginLoaded;
}
