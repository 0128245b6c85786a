#pragma once
// The one way tests reach the page handle's stored records: the handle's only friend. Nothing in the module
// uses it.
#include "pageapi/ksartoentryhandle.h"

struct KSartoEntryHandleTestAccess {
    // Back to a fresh handle: records released, contexts and the event host unset.
    static void reset()
    {
        KSartoEntryHandle &h = KSartoEntryHandle::instance();
        h.releaseStored();
        h.m_checkAccessContext = JsCallContext();
        h.m_getPrivacyContext = JsCallContext();
        h.m_signPrivacyContext = JsCallContext();
        h.m_eventHost = nullptr;
        h.m_connectedManagers.clear();
    }
    static int revokeEntries() { return KSartoEntryHandle::instance().m_revokeCallbacks.size(); }
    static QMap<QString, JsCallContext> cotContexts() { return KSartoEntryHandle::instance().m_cotContexts; }
    static JsCallContext checkAccessContext() { return KSartoEntryHandle::instance().m_checkAccessContext; }
    static JsCallContext signPrivacyContext() { return KSartoEntryHandle::instance().m_signPrivacyContext; }
    static JsCallContext getPrivacyContext() { return KSartoEntryHandle::instance().m_getPrivacyContext; }
};
