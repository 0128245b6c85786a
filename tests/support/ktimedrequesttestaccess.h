#pragma once
// The one way tests shorten a timed request's time-out or end it themselves: the request's only friend.
// Nothing in the module uses it.
#include "module/ktimedrequest.h"
#include <QTimer>

struct KTimedRequestTestAccess {
    static void setTimeoutMs(KTimedRequest &request, int ms) { request.m_timeoutMs = ms; }
    static QTimer *timer(KTimedRequest &request) { return request.m_timer; }
    // The armed time-out fires now, through the timer's own signal; false when none was armed.
    static bool fireTimeout(KTimedRequest &request)
    {
        if (!request.m_timer->isActive())
            return false;
        request.m_timer->stop();
        return QMetaObject::invokeMethod(request.m_timer, "timeout", Qt::DirectConnection);
    }
};
