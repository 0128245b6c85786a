#pragma once
// Control API of the simulated installation's folders, made on first use below one temporary folder.
#include "hostsimglobal.h"
#include <QString>

namespace hostsim
{
HOSTSIM_API QString rootDir();
HOSTSIM_API QString installRootDir();
HOSTSIM_API QString frameworksDir();
// The modules' resources, one folder each: by default a copy of the build tree's, laid out below the root;
// a host run on an installation (`cmake --install` into DIR) points it to DIR/resources. Empty: the default.
HOSTSIM_API QString resourcesRoot();
HOSTSIM_API void setResourcesRoot(const QString &path);
HOSTSIM_API QString pluginsDir();
// corvo::dirs::bratheHome: by default "home" below the root; a test points it into its own temporary folder.
HOSTSIM_API QString homeDir();
HOSTSIM_API void setHomeDir(const QString &path);
} // namespace hostsim
