/*
 * Answers readiness from the backend's ready set, matching the name's exact case.
 */
#include "simappobject.h"
#include "simpluginloaderbackend.h"

bool SimAppObject::isPluginReady(const QString &pluginName) const
{
    return SimPluginLoaderBackend::instance().readyPlugins.contains(pluginName);
}
