/*
 * Loads add-in libraries by name and hands them out again. A request goes from HostLibraries to
 * load, which picks the folder, builds the file name and keeps the library if it loads; library
 * then finds it by name. Control functions redirect folders, hide libraries and read request
 * counts through the same instance.
 */
#include "simlibraries.h"
#include "host/hostfunctions.h"
#include "host/hostlibraries.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/libraries.h"
#include "hostsim/simresetlist.h"
#include <QDir>
#include <QFileInfo>

namespace
{
const SimResetList::Entry joined([] { SimLibraries::instance().reset(); });
}

SimLibraries &SimLibraries::instance()
{
    static SimLibraries libraries;
    return libraries;
}

// A folder set for the plugin wins over the one the caller names. A relative one such as
// "addons/x" is placed under frameworksDir().
QString SimLibraries::resolveFolder(const QString &plugin, const QString &folder) const
{
    const QString chosen = folders.value(plugin, folder);
    // The host's relative folders are its own, never the process's working directory.
    if (QDir::isRelativePath(chosen))
        return QDir::cleanPath(hostsim::frameworksDir() + QLatin1Char('/') + chosen);
    return QDir::cleanPath(chosen);
}

bool SimLibraries::load(const QString &plugin, const QString &library, const QString &folder)
{
    // Counted before anything can return, so repeated and failed requests count too.
    ++loadRequests[library];
    // Looked up by library name alone: once loaded, a different plugin or folder makes no
    // difference.
    if (const auto it = m_loaded.constFind(library); it != m_loaded.constEnd())
        return true;
    const QString path = resolveFolder(plugin, folder) + QLatin1Char('/') + corvo::getLibFileName(library);
    if (!QFileInfo::exists(path))
        return false;
    auto lib = std::make_shared<QLibrary>(path);
    if (!lib->load())
        return false;
    // Only a success is stored, so a failed library can be tried again.
    m_loaded.insert(library, lib);
    return true;
}

QLibrary *SimLibraries::library(const QString &name) const
{
    // Hides a library without unloading it; load still reports success for it.
    if (withheld.contains(name))
        return nullptr;
    return m_loaded.value(name).get();
}

void SimLibraries::reset()
{
    folders.clear();
    withheld.clear();
    loadRequests.clear();
}

bool HostLibraries::loadPluginLibrary(const QString &plugin, const QString &library, const QString &folder)
{
    return SimLibraries::instance().load(plugin, library, folder);
}

QLibrary *HostLibraries::library(const QString &name)
{
    return SimLibraries::instance().library(name);
}

namespace hostsim
{

void setPluginLibraryFolder(const QString &plugin, const QString &folder)
{
    SimLibraries::instance().folders.insert(plugin, folder);
}

void setLibraryWithheld(const QString &name, bool withheld)
{
    if (withheld)
        SimLibraries::instance().withheld.insert(name);
    else
        SimLibraries::instance().withheld.remove(name);
}

int libraryLoadRequests(const QString &name)
{
    return SimLibraries::instance().loadRequests.value(name);
}

QString assistantClientFolder()
{
    return frameworksDir() + QStringLiteral("/addons/ksartosdk");
}

} // namespace hostsim
