#pragma once
// QueryInterface for IUnknown and the interface itself; a subclass adds the ids it answers besides.
#include "kjcrefcountwarp.h"

template <typename Interface> class KJCUnknownWarp : public KJCRefCountWarp<Interface>
{
public:
    HRESULT QueryInterface(REFIID riid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == Interface::iid() || answersInterface(riid)) {
            *out = static_cast<Interface *>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

protected:
    virtual bool answersInterface(REFIID) const { return false; }
};
