#pragma once
// The scripted backend behind every HostPluginDependLoader of the simulated host.
#include "hostsim/control/plugins.h"
#include <QHash>
#include <QList>

class HostPluginDependLoaderPrivate;

class SimPluginLoaderBackend
{
public:
    static SimPluginLoaderBackend &instance();

    void reset();
    hostsim::LoaderScript script(const QString &plugin) const;
    void attach(HostPluginDependLoaderPrivate *loader);
    void detach(HostPluginDependLoaderPrivate *loader);
    QList<HostPluginDependLoaderPrivate *> loaders(const QString &plugin) const;

    bool running(const QString &plugin) const;
    int probe(HostPluginDependLoaderPrivate *loader);
    int startLoad(HostPluginDependLoaderPrivate *loader);
    void step(HostPluginDependLoaderPrivate *loader);
    void finish(HostPluginDependLoaderPrivate *loader, bool success, bool markLoaded);
    // The outcome of a load attempt (counted from 0): the script's last one repeats.
    static bool outcome(const hostsim::LoaderScript &s, int attempt);

    QHash<QString, hostsim::LoaderScript> scripts; // by lower-case name
    QHash<QString, int> made;
    QHash<QString, int> started;

private:
    // Not owned: HostPluginDependLoader deletes each entry right after detach() has removed it.
    QList<HostPluginDependLoaderPrivate *> m_loaders;
};
