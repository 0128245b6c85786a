#pragma once
// Control API of the simulated host's plug-in dependency loader, scripted per plug-in name
// (names compare ignoring case), and of the applications' plug-in readiness.
#include "hostsimglobal.h"
#include <QList>
#include <QString>

namespace hostsim
{

struct LoaderScript {
    // Answer of loadByIgnoreFlowControl(1); -1: the plug-in's state in the plug-in manager (0 when unknown).
    int probeAnswer = -1;
    // Answer of loadByIgnoreFlowControl(0) when it starts a load.
    int loadAnswer = 1;
    // The load finishes inside loadByIgnoreFlowControl(0): the plug-in is loaded, the answer is 3, no signal.
    bool loadsAtOnce = false;
    // Fractions reported one per step while a load runs.
    QList<double> progress{0.1, 0.3, 0.55, 0.8, 1.0};
    // Outcome of each load attempt in turn (true: success); the last one repeats.
    QList<bool> outcomes{true};
    // Time between steps; negative: the load only ends through emitLoaderSuccess/emitLoaderFailed.
    int stepMs = 20;
    // A successful load puts the plug-in into state 3 in the plug-in manager.
    bool markLoadedOnSuccess = true;
};

HOSTSIM_API void setLoaderScript(const QString &plugin, const LoaderScript &script);
HOSTSIM_API int loadersMade(const QString &plugin);
HOSTSIM_API int liveLoaders(const QString &plugin);
HOSTSIM_API int loadsStarted(const QString &plugin);
HOSTSIM_API bool isLoadRunning(const QString &plugin);
// Emitted by every live loader of the plug-in; success and failure end a running load.
HOSTSIM_API void emitLoaderProgress(const QString &plugin, double fraction);
HOSTSIM_API void emitLoaderSuccess(const QString &plugin, bool markLoaded = true);
HOSTSIM_API void emitLoaderFailed(const QString &plugin);

// HostAppObject::isPluginReady.
HOSTSIM_API void setAppPluginReady(const QString &plugin, bool ready);

// No scripts, no counts, no ready plug-ins; hostsim::reset() calls it.
HOSTSIM_API void resetPluginLoaders();

} // namespace hostsim
