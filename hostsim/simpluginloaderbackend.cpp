/*
 * Plays scripted plug-in loads for the loaders attached to it. startLoad() sets a loader's m_step
 * to 0 and starts its timer, each tick lets step() emit one progress value, and when those are
 * used up finish() ends the run with a success or failure signal. A loader counts as running while
 * m_step is zero or more. The control functions can also emit progress or finish loads without the
 * timer.
 */
#include "simpluginloaderbackend.h"
#include "host/hostplugindependloader.h"
#include "hostsimstate.h"
#include "simpluginmanager.h"
#include <QTimer>

SimPluginLoaderBackend &SimPluginLoaderBackend::instance()
{
    static SimPluginLoaderBackend backend;
    return backend;
}

// Attached loaders stay in the list. One that is still running takes the default script at its
// next tick, because step() looks the script up each time.
void SimPluginLoaderBackend::reset()
{
    scripts.clear();
    made.clear();
    started.clear();
    readyPlugins.clear();
}

hostsim::LoaderScript SimPluginLoaderBackend::script(const QString &plugin) const
{
    return scripts.value(plugin.toLower());
}

void SimPluginLoaderBackend::attach(HostPluginDependLoader *loader)
{
    m_loaders.append(loader);
    ++made[loader->pluginName().toLower()];
}

void SimPluginLoaderBackend::detach(HostPluginDependLoader *loader)
{
    m_loaders.removeAll(loader);
    // An entry whose loader is already destroyed reads as null and no longer matches the pointer,
    // so this pass drops it.
    m_loaders.removeAll(nullptr);
}

// Returns a new list, so loaders attached while a caller walks it are not included.
QList<HostPluginDependLoader *> SimPluginLoaderBackend::loaders(const QString &plugin) const
{
    QList<HostPluginDependLoader *> out;
    for (const auto &l : m_loaders) {
        if (l && l->pluginName().compare(plugin, Qt::CaseInsensitive) == 0)
            out.append(l.data());
    }
    return out;
}

bool SimPluginLoaderBackend::running(const QString &plugin) const
{
    for (HostPluginDependLoader *l : loaders(plugin)) {
        if (l->m_step >= 0)
            return true;
    }
    return false;
}

int SimPluginLoaderBackend::probe(HostPluginDependLoader *loader)
{
    const hostsim::LoaderScript s = script(loader->pluginName());
    // A scripted answer of zero or more wins; a negative one falls back to the plug-in's state, or
    // 0 for an unknown plug-in.
    if (s.probeAnswer >= 0)
        return s.probeAnswer;
    const HostPlugin *plugin = HostSimState::instance().pluginManager()->getPlugin(loader->pluginName());
    return plugin ? plugin->state() : 0;
}

int SimPluginLoaderBackend::startLoad(HostPluginDependLoader *loader)
{
    const hostsim::LoaderScript s = script(loader->pluginName());
    ++started[loader->pluginName().toLower()];
    // The start is counted, but this way sets the state directly and uses no timer, progress or
    // signal.
    if (s.loadsAtOnce) {
        HostSimState::instance().pluginManager()->setPluginState(loader->pluginName(), kHostPluginLoaded);
        return kHostPluginLoaded;
    }
    // Starting again during a run is counted too, but neither the progress nor the timer begins
    // anew.
    if (loader->m_step < 0) {
        loader->m_step = 0;
        // A negative step time starts no timer, so the load stays running until
        // emitLoaderSuccess() or emitLoaderFailed() ends it.
        if (s.stepMs >= 0) {
            if (!loader->m_timer) {
                loader->m_timer = new QTimer(loader);
                QObject::connect(loader->m_timer, &QTimer::timeout, loader,
                                 [loader] { instance().step(loader); });
            }
            loader->m_timer->start(s.stepMs);
        }
    }
    return s.loadAnswer;
}

void SimPluginLoaderBackend::step(HostPluginDependLoader *loader)
{
    const hostsim::LoaderScript s = script(loader->pluginName());
    if (loader->m_step < 0)
        return;
    // With progress values 0.3 and 0.8 the first two ticks emit them, and the third finds m_step
    // at 2 and ends the load.
    if (loader->m_step < s.progress.size()) {
        emit loader->dependLoadProgress(s.progress.at(loader->m_step++));
        return;
    }
    // The last outcome repeats: with false, true the first attempt fails, the second succeeds, and
    // the third takes index min(2, 1) = 1 and succeeds as well.
    const bool success =
        s.outcomes.isEmpty() ? true : s.outcomes.at(qMin(loader->m_attempt, s.outcomes.size() - 1));
    finish(loader, success, s.markLoadedOnSuccess);
}

void SimPluginLoaderBackend::finish(HostPluginDependLoader *loader, bool success, bool markLoaded)
{
    if (loader->m_timer)
        loader->m_timer->stop();
    // Step and attempt are settled before the signal goes out, so a handler may call startLoad()
    // again and begin a new run.
    loader->m_step = -1;
    ++loader->m_attempt;
    if (success) {
        // Set before the signal, so a listener that asks for the plug-in's state finds it loaded.
        if (markLoaded)
            HostSimState::instance().pluginManager()->setPluginState(loader->pluginName(), kHostPluginLoaded);
        emit loader->dependLoadSuccess();
    } else {
        emit loader->dependLoadFailed();
    }
}

namespace hostsim
{

void setLoaderScript(const QString &plugin, const LoaderScript &script)
{
    SimPluginLoaderBackend::instance().scripts.insert(plugin.toLower(), script);
}

// Counts attached loaders since the last reset, including those destroyed since; liveLoaders()
// gives the ones that still exist.
int loadersMade(const QString &plugin)
{
    return SimPluginLoaderBackend::instance().made.value(plugin.toLower());
}

int liveLoaders(const QString &plugin)
{
    return SimPluginLoaderBackend::instance().loaders(plugin).size();
}

int loadsStarted(const QString &plugin)
{
    return SimPluginLoaderBackend::instance().started.value(plugin.toLower());
}

bool isLoadRunning(const QString &plugin)
{
    return SimPluginLoaderBackend::instance().running(plugin);
}

void emitLoaderProgress(const QString &plugin, double fraction)
{
    for (HostPluginDependLoader *l : SimPluginLoaderBackend::instance().loaders(plugin))
        emit l->dependLoadProgress(fraction);
}

void emitLoaderSuccess(const QString &plugin, bool markLoaded)
{
    // Loaders with no load running get the signal as well, and their attempt count goes up, which
    // moves them on in the scripted outcomes.
    for (HostPluginDependLoader *l : SimPluginLoaderBackend::instance().loaders(plugin))
        SimPluginLoaderBackend::instance().finish(l, true, markLoaded);
}

void emitLoaderFailed(const QString &plugin)
{
    for (HostPluginDependLoader *l : SimPluginLoaderBackend::instance().loaders(plugin))
        SimPluginLoaderBackend::instance().finish(l, false, false);
}

void setAppPluginReady(const QString &plugin, bool ready)
{
    auto &readyPlugins = SimPluginLoaderBackend::instance().readyPlugins;
    if (ready)
        readyPlugins.insert(plugin);
    else
        readyPlugins.remove(plugin);
}

void resetPluginLoaders()
{
    SimPluginLoaderBackend::instance().reset();
}

} // namespace hostsim
