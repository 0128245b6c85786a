#pragma once
// Caches the event host of the object's class, looked up on first use.
#include "kjcextendjsobj.h"

template <typename T> class KJCExtendJsObj_EventBase : public KJCExtendJsObj<T>
{
public:
    IJSEventHost *eventHost()
    {
        if (m_eventHost)
            return m_eventHost;
        IVRNJSCore *core = ambrel::GetVRNJSCore();
        if (!core)
            return nullptr;
        m_eventHost = core->eventHostFactory()->eventHostForClass(this->getClassId());
        return m_eventHost;
    }

private:
    IJSEventHost *m_eventHost = nullptr;
};
