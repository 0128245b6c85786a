#pragma once
// What the OLE Automation stand-in counts: live strings, arrays and page JSON values, and the frees it
// refused. Strict mode (tests) records a free of a string that is not live, or a read of its length, as a
// violation and skips it.
#include "platform/oleauto.h"
#include <string>
#include <vector>

namespace oleauto
{
struct LiveCounts {
    long strings = 0;
    long arrays = 0;
    long jsonValues = 0;
};

OLEAUT_API LiveCounts liveCounts();
OLEAUT_API void setStrict(bool on);
OLEAUT_API std::vector<std::string> violations();
OLEAUT_API void clearViolations();
// The next n string or array allocations fail as if memory were exhausted.
OLEAUT_API void failNextAllocations(int n);
// Page JSON values report their birth and death here, so both builds share one count.
OLEAUT_API void jsonValueMade();
OLEAUT_API void jsonValueFreed();
} // namespace oleauto
