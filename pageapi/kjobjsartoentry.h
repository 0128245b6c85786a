#pragma once
// The extension object through which the suite's pages reach the add-in: one per page context, its own
// methods handled by the page handle, its event methods by the class's event host.
#include "kjcextendjseventobj.h"

class KJObjSartoEntry : public KJCExtendJsEventObj<KJObjSartoEntry>
{
public:
    ~KJObjSartoEntry() override;
    static void registerMethods(IJSMethodRegistry *registry, JsMethodCollection *collection);
    HRESULT attachEventHost() override;
};

// The factory the host's JS core gets from GetExtensionJsApiObj.
HRESULT createExtensionObject(void *hostArg1, void *hostArg2);
