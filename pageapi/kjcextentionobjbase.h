#pragma once
// The host value and host flags every extension object stores for the host, under its reference count.
#include "host/vrnjscore.h"
#include "pageapi/values/kjcunknownwarp.h"

class KJCExtentionObjBase : public KJCUnknownWarp<IJSExtentionObject>
{
public:
    std::int64_t getHostValue() override { return m_hostValue; }
    void setHostValue(std::int64_t value) override { m_hostValue = value; }
    void getHostFlags(std::int32_t *out) override
    {
        if (out)
            *out = m_hostFlags;
    }
    void setHostFlags(std::int32_t flags) override { m_hostFlags = flags; }

private:
    std::int64_t m_hostValue = 0;
    std::int32_t m_hostFlags = 0;
};
