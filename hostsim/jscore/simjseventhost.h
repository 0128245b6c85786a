#pragma once
// The simulated event host of one class: records listeners and fired events.
#include "host/vrnjscore.h"

class SimJsEventHost : public IJSEventHost
{
public:
    explicit SimJsEventHost(int classId) : m_classId(classId) {}
    virtual ~SimJsEventHost() = default;

    HRESULT addListener(const QString &eventName, const JsCallContext *context, const KJSVariant &callback,
                        KJSVariant *error) override;
    HRESULT removeListener(const QString &eventName, const JsCallContext *context, const KJSVariant &callback,
                           KJSVariant *error) override;
    void fireEventToContext(const QString &eventName, const JsCallContext *target,
                            const KJSVariantList &arguments) override;
    void fireEvent(const QString &eventName, const JsCallContext *source,
                   const KJSVariantList &arguments) override;
    HRESULT getAllEvents(KJSVariant *result) override;

private:
    int m_classId;
};
