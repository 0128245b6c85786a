#pragma once
// Control API of the simulated host's JSON helper.
#include "hostsimglobal.h"

namespace hostsim
{
// The JsonCpp helper lets the parser's exceptions through instead of returning false, as a host's helper
// may: the module must cope either way.
HOSTSIM_API void setJsonHelperPassesExceptions(bool passes);
// A failed parse leaves what the parser had read in the value, as JsonCpp itself does, instead of null: only
// the result tells a failure then.
HOSTSIM_API void setJsonHelperLeavesPartialValue(bool leaves);
} // namespace hostsim
