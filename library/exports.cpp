// The library's entry points: the one manager object, built at load and destroyed at unload.
#include "entry/ksartoentrymgr.h"

namespace
{
KSartoEntryMgr s_manager;
}

extern "C" __attribute__((visibility("default"))) QObject *getSartoEntryObject()
{
    return &s_manager;
}
