#pragma once
// What the simulation keeps for each HostPluginDependLoader; the scripted backend runs its loads.
#include "host/hostplugindependloader.h"
#include "hostsim/simprivate.h"

class QTimer;

class HostPluginDependLoaderPrivate : public SimPrivate<HostPluginDependLoader, HostPluginDependLoaderPrivate>
{
public:
    HostPluginDependLoaderPrivate(HostPluginDependLoader *loader, const QString &name)
        : SimPrivate(loader), pluginName(name)
    {
    }

    HostPluginDependLoader *loader() const { return q; }

    const QString pluginName;
    int attempt = 0;
    int step = -1; // the next progress step of a running load, -1 when none runs
    QTimer *timer = nullptr;
};
