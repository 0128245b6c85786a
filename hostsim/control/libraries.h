#pragma once
// Control API of the simulated host's library registry: where a plug-in's library is found, a registry that
// loads yet hands out nothing, and how often a load was asked for.
#include "hostsimglobal.h"
#include <QString>

namespace hostsim
{
// The folder that replaces the one a caller names for plugin (relative ones lie below frameworksDir()).
HOSTSIM_API void setPluginLibraryFolder(const QString &plugin, const QString &folder);
// HostLibraries::library answers null for name, whether it was loaded or not.
HOSTSIM_API void setLibraryWithheld(const QString &name, bool withheld);
HOSTSIM_API int libraryLoadRequests(const QString &name);
// Where the stand-in assistant client lies in the simulated installation.
HOSTSIM_API QString assistantClientFolder();
} // namespace hostsim
