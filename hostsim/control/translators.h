#pragma once
// Control API of the simulated translators: the modules that installed their translations.
#include "hostsimglobal.h"
#include <QStringList>

namespace hostsim
{
HOSTSIM_API int translationInstallCount();
HOSTSIM_API QStringList translationInstalls();
} // namespace hostsim
