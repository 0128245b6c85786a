/*
 * Declares the one shared object that holds the load scripts, the counters and the list of
 * loaders. A loader has to be attached before it can be found by plug-in name.
 */
#pragma once
// The scripted backend behind every HostPluginDependLoader of the simulated host.
#include "hostsim/control/pluginloader.h"
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

class HostPluginDependLoader;

class SimPluginLoaderBackend
{
public:
    static SimPluginLoaderBackend &instance();

    void reset();
    hostsim::LoaderScript script(const QString &plugin) const;
    void attach(HostPluginDependLoader *loader);
    void detach(HostPluginDependLoader *loader);
    // Matches names without regard to case and skips destroyed loaders.
    QList<HostPluginDependLoader *> loaders(const QString &plugin) const;

    bool running(const QString &plugin) const;
    int probe(HostPluginDependLoader *loader);
    int startLoad(HostPluginDependLoader *loader);
    void step(HostPluginDependLoader *loader);
    void finish(HostPluginDependLoader *loader, bool success, bool markLoaded);

    QHash<QString, hostsim::LoaderScript> scripts; // by lower-case name
    // Like started, keyed by lower-case name; a missing entry reads as 0.
    QHash<QString, int> made;
    QHash<QString, int> started;
    // Names as given, so case matters here.
    QSet<QString> readyPlugins;

private:
    // Weak pointers: the backend does not own the loaders.
    QList<QPointer<HostPluginDependLoader>> m_loaders;
};
