#pragma once
// Control API of the simulated installation's folders, made on first use below one temporary folder.
#include "hostsimglobal.h"
#include <QString>

namespace hostsim
{
HOSTSIM_API QString rootDir();
HOSTSIM_API QString installRootDir();
HOSTSIM_API QString frameworksDir();
HOSTSIM_API QString resourcesRoot();
HOSTSIM_API QString pluginsDir();
} // namespace hostsim
