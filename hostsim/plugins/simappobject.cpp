/*
 * Answers whether a plug-in is ready from a plain set of names that setAppPluginReady() edits and
 * the registered reset action empties.
 */
#include "simappobject.h"
#include "hostsim/control/plugins.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] { SimAppObject::instance()->readyPlugins.clear(); });
}

SimAppObject *SimAppObject::instance()
{
    // Never deleted, so it stays usable during static destruction.
    static auto *object = new SimAppObject;
    return object;
}

bool SimAppObject::isPluginReady(const QString &pluginName) const
{
    return readyPlugins.contains(pluginName);
}

void hostsim::setAppPluginReady(const QString &plugin, bool ready)
{
    auto &readyPlugins = SimAppObject::instance()->readyPlugins;
    if (ready)
        readyPlugins.insert(plugin);
    else
        readyPlugins.remove(plugin);
}
