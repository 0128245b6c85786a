#pragma once
// A plain COM object for tests: counts its references and records a release below zero instead of dying.
#include "platform/oleauto.h"
#include <atomic>

class CountedUnknown : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID riid, void **out) override
    {
        if (riid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override
    {
        if (refs <= 0) {
            ++overReleases;
            return 0;
        }
        return ULONG(--refs);
    }

    std::atomic<int> refs{1};
    std::atomic<int> overReleases{0};
};
