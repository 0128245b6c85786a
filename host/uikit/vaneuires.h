#pragma once
#include "host/hostglobal.h"

// The UI kit's own icons and images (":/vaneui/..."), made available once.
class HOST_API VaneUiRes
{
public:
    static void ensureRes();
};
