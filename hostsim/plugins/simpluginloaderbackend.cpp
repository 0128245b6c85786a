/*
 * Plays out plug-in loads from scripts, without loading any plug-in. startLoad() either answers
 * within the call or marks the loader as running and lets a timer call step(), which emits one
 * scripted progress value per tick and then ends the run through finish(). The script is looked up
 * afresh at each step, so replacing it also affects a load already under way. The hashes are keyed
 * by lower-case name, which every access has to keep to.
 */
#include "simpluginloaderbackend.h"
#include "hostplugindependloader_p.h"
#include "hostsim/simresetlist.h"
#include "simpluginmanager.h"
#include <QTimer>

namespace
{
const SimResetList::Entry joined([] { SimPluginLoaderBackend::instance().reset(); });
}

SimPluginLoaderBackend &SimPluginLoaderBackend::instance()
{
    static SimPluginLoaderBackend backend;
    return backend;
}

// Attached loaders stay listed until detach(), and keep their own step and attempt.
void SimPluginLoaderBackend::reset()
{
    scripts.clear();
    made.clear();
    started.clear();
}

// An unscripted plug-in yields a default-constructed script, so callers need no check.
hostsim::LoaderScript SimPluginLoaderBackend::script(const QString &plugin) const
{
    return scripts.value(plugin.toLower());
}

void SimPluginLoaderBackend::attach(HostPluginDependLoaderPrivate *loader)
{
    m_loaders.append(loader);
    ++made[loader->pluginName.toLower()];
}

void SimPluginLoaderBackend::detach(HostPluginDependLoaderPrivate *loader)
{
    m_loaders.removeAll(loader);
}

// Builds a new list, so a slot that attaches a loader while a caller emits over the result does
// not change what is iterated.
QList<HostPluginDependLoaderPrivate *> SimPluginLoaderBackend::loaders(const QString &plugin) const
{
    QList<HostPluginDependLoaderPrivate *> out;
    for (HostPluginDependLoaderPrivate *l : m_loaders) {
        if (l->pluginName.compare(plugin, Qt::CaseInsensitive) == 0)
            out.append(l);
    }
    return out;
}

bool SimPluginLoaderBackend::running(const QString &plugin) const
{
    for (HostPluginDependLoaderPrivate *l : loaders(plugin)) {
        if (l->step >= 0)
            return true;
    }
    return false;
}

// With outcomes {false, true}, attempt 0 fails and attempt 1 succeeds; attempt 5 is cut to index 1
// and succeeds too. An empty list means success.
bool SimPluginLoaderBackend::outcome(const hostsim::LoaderScript &s, int attempt)
{
    return s.outcomes.isEmpty() ? true : s.outcomes.at(qMin(attempt, s.outcomes.size() - 1));
}

int SimPluginLoaderBackend::probe(HostPluginDependLoaderPrivate *loader)
{
    const hostsim::LoaderScript s = script(loader->pluginName);
    // A negative scripted answer defers to the manager's state, where an unknown plug-in counts as
    // 0.
    if (s.probeAnswer >= 0)
        return s.probeAnswer;
    const HostPlugin *plugin = SimPluginManager::instance()->getPlugin(loader->pluginName);
    return plugin ? plugin->state() : 0;
}

int SimPluginLoaderBackend::startLoad(HostPluginDependLoaderPrivate *loader)
{
    const hostsim::LoaderScript s = script(loader->pluginName);
    ++started[loader->pluginName.toLower()];
    // This path emits no signal and uses up no attempt.
    if (s.loadsAtOnce) {
        SimPluginManager::instance()->setPluginState(loader->pluginName, kHostPluginLoaded);
        return kHostPluginLoaded;
    }
    if (s.endsAtOnce) {
        // Read before finish(), which advances the attempt and emits the result signal before this
        // call returns.
        const bool success = outcome(s, loader->attempt);
        finish(loader, success, s.markLoadedOnSuccess);
        return success ? kHostPluginLoaded : s.loadAnswer;
    }
    // A call during a running load is counted and answered, but does not restart its steps.
    if (loader->step < 0) {
        loader->step = 0;
        // With a negative stepMs no timer starts: the load stays running until emitLoaderSuccess()
        // or emitLoaderFailed() ends it.
        if (s.stepMs >= 0) {
            if (!loader->timer) {
                loader->timer = new QTimer(loader->loader());
                QObject::connect(loader->timer, &QTimer::timeout, loader->loader(),
                                 [loader] { instance().step(loader); });
            }
            loader->timer->start(s.stepMs);
        }
    }
    return s.loadAnswer;
}

void SimPluginLoaderBackend::step(HostPluginDependLoaderPrivate *loader)
{
    const hostsim::LoaderScript s = script(loader->pluginName);
    // Without this check a step of -1 would pass the size test below and index before the list's
    // start.
    if (loader->step < 0)
        return;
    // With progress {0.2, 0.6} the first two ticks emit and the third finishes the load.
    if (loader->step < s.progress.size()) {
        emit loader->loader()->dependLoadProgress(s.progress.at(loader->step++));
        return;
    }
    finish(loader, outcome(s, loader->attempt), s.markLoadedOnSuccess);
}

// The loader is idle and on its next attempt before any signal goes out, so a slot may call
// startLoad() again at once. The plug-in's state is likewise set before the success signal.
void SimPluginLoaderBackend::finish(HostPluginDependLoaderPrivate *loader, bool success, bool markLoaded)
{
    if (loader->timer)
        loader->timer->stop();
    loader->step = -1;
    ++loader->attempt;
    if (success) {
        if (markLoaded)
            SimPluginManager::instance()->setPluginState(loader->pluginName, kHostPluginLoaded);
        emit loader->loader()->dependLoadSuccess();
    } else {
        emit loader->loader()->dependLoadFailed();
    }
}

namespace hostsim
{

void setLoaderScript(const QString &plugin, const LoaderScript &script)
{
    SimPluginLoaderBackend::instance().scripts.insert(plugin.toLower(), script);
}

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
    for (HostPluginDependLoaderPrivate *l : SimPluginLoaderBackend::instance().loaders(plugin))
        emit l->loader()->dependLoadProgress(fraction);
}

// Ends the load of every attached loader of that name, even one with none running, and so uses up
// an attempt of each.
void emitLoaderSuccess(const QString &plugin, bool markLoaded)
{
    for (HostPluginDependLoaderPrivate *l : SimPluginLoaderBackend::instance().loaders(plugin))
        SimPluginLoaderBackend::instance().finish(l, true, markLoaded);
}

void emitLoaderFailed(const QString &plugin)
{
    for (HostPluginDependLoaderPrivate *l : SimPluginLoaderBackend::instance().loaders(plugin))
        SimPluginLoaderBackend::instance().finish(l, false, false);
}

} // namespace hostsim
