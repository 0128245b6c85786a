#pragma once
// The one way tests shorten a timed request's time-out: the request's only friend. Nothing in the module
// uses it.
#include "module/ktimedrequest.h"
#include <QTimer>

struct KTimedRequestTestAccess {
    static void setTimeoutMs(KTimedRequest &request, int ms) { request.m_timeoutMs = ms; }
    static QTimer *timer(KTimedRequest &request) { return request.m_timer; }
};
