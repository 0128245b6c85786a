#pragma once
// Control API of the simulated host's JSON helper.
#include "hostsimglobal.h"

namespace hostsim
{
// The JsonCpp helper lets the parser's exceptions through instead of returning false, as a host's helper
// may: the module must cope either way.
HOSTSIM_API void setJsonHelperPassesExceptions(bool passes);
} // namespace hostsim
