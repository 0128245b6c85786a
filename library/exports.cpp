// The library's entry points: the one manager object, built at load and destroyed at unload, and the
// factory of the pages' extension object.
#include "entry/ksartoentrymgr.h"
#include "pageapi/kjobjsartoentry.h"

namespace
{
KSartoEntryMgr s_manager;
}

extern "C" __attribute__((visibility("default"))) void *GetExtensionJsApiObj()
{
    return reinterpret_cast<void *>(&createExtensionObject);
}

extern "C" __attribute__((visibility("default"))) QObject *getSartoEntryObject()
{
    return &s_manager;
}
