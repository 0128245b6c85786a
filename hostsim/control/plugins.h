#pragma once
// Control API of the simulated plug-ins: the plug-in manager's plug-ins and folders, its dependency loader,
// scripted per plug-in name (names compare ignoring case), and the applications' plug-in readiness.
#include "hostsimglobal.h"
#include <QList>
#include <QString>

namespace hostsim
{

// Plug-ins known to the host plug-in manager, and whether it has finished loading them.
HOSTSIM_API void setPluginManagerLoadFinished(bool finished, bool notify = true);
HOSTSIM_API void setPluginState(const QString &name, int state); // 3: loaded
HOSTSIM_API void removePlugin(const QString &name);
// HostPluginManager::getPluginPath; without one, the folder of that name below pluginsDir().
HOSTSIM_API void setPluginPath(const QString &moduleName, const QString &folder);
// ambrel::pluginconfig::getPluginPath.
HOSTSIM_API void setPluginConfigPath(const QString &moduleName, const QString &folder);

struct LoaderScript {
    // Answer of loadByIgnoreFlowControl(1); -1: the plug-in's state in the plug-in manager (0 when unknown).
    int probeAnswer = -1;
    // Answer of loadByIgnoreFlowControl(0) when it starts a load.
    int loadAnswer = 1;
    // The load finishes inside loadByIgnoreFlowControl(0): the plug-in is loaded, the answer is 3, no signal.
    bool loadsAtOnce = false;
    // The load ends inside loadByIgnoreFlowControl(0) with its outcome's signal.
    bool endsAtOnce = false;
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

} // namespace hostsim
