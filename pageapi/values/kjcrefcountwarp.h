#pragma once
// The atomic reference count of a host interface: made at 1, deleted by the release to 0.
#include "platform/oleauto.h"
#include <atomic>

template <typename Interface> class KJCRefCountWarp : public Interface
{
public:
    ULONG AddRef() override { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override
    {
        const ULONG count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    KJCRefCountWarp() = default;
    KJCRefCountWarp(const KJCRefCountWarp &) = delete;
    KJCRefCountWarp &operator=(const KJCRefCountWarp &) = delete;

private:
    std::atomic<ULONG> m_refCount{1};
};
