#pragma once
// Control API of the whole simulated host.
#include "hostsimglobal.h"

namespace hostsim
{
// Back to the default host, every slice at once: every service present, no capability, no feature,
// application "zel", both accounts present and signed out, no logs, no reports, empty stores, the light skin.
HOSTSIM_API void reset();
} // namespace hostsim
