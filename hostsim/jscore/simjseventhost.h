/*
 * Holds one class's listeners and passes events to them: both fire methods leave a record in
 * SimJsCore, then use deliver, which has the core invoke each matching callback. The core owns the
 * hosts and keeps them when pages close.
 */
#pragma once
// The simulated event host of one class: records listeners and fired events.
#include "host/vrnjscore.h"
#include "pageapi/values/kjsvariant.h"
#include <vector>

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
    int listenerCount() const { return int(m_listeners.size()); }
    void clearListeners() { m_listeners.clear(); }
    void removeListenersOf(const JsCallContext &page);

private:
    // The context is the page that added it; delivery to one page and removal compare against it.
    struct Listener {
        QString name;
        JsCallContext context;
        KJSVariant callback;
    };
    void deliver(const QString &eventName, const JsCallContext *target, const KJSVariantList &arguments);

    int m_classId;
    // In order of addition, which is also the order of delivery.
    std::vector<Listener> m_listeners;
};
