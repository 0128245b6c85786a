#pragma once
// The one way tests reach the page handle's receivers: the handle's and the receiver's only friend. Nothing
// in the module uses it.
#include "pageapi/kpagecallreceiver.h"
#include "pageapi/ksartoentryhandle.h"
#include <QList>

struct KSartoEntryHandleTestAccess {
    // Back to a fresh handle: receivers gone, the event host unset.
    static void reset()
    {
        KSartoEntryHandle &h = KSartoEntryHandle::instance();
        qDeleteAll(h.findChildren<KPageCallReceiver *>(QString(), Qt::FindDirectChildrenOnly));
        h.m_eventHost = nullptr;
        h.m_connectedManagers.clear();
    }
    // The receivers still waiting for an answer, oldest first.
    static QList<KPageCallReceiver *> receivers()
    {
        QList<KPageCallReceiver *> waiting;
        for (KPageCallReceiver *r : KSartoEntryHandle::instance().findChildren<KPageCallReceiver *>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (!r->m_done)
                waiting.append(r);
        return waiting;
    }
    static JsCallContext contextOf(const KPageCallReceiver *receiver) { return receiver->m_context; }
};
