#pragma once
// Control API of the simulated remote reminder resources: the configuration service's script and the calls
// it was given, the button actions and collections the module asked for, and the ban notices.
#include "hostsimglobal.h"
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace hostsim
{

// The status the host's own time-out answers with.
constexpr int kVesperTimeoutStatus = 1;

// How the configuration service answers the calls made after it is set: the status and list after the
// delay, or, when it never answers, the host's time-out after the call's own time-out.
struct VesperScript {
    int status = 0;
    QList<QJsonObject> configs;
    int delayMs = 0;
    bool answers = true;
};

struct VesperCall {
    QString positionCode;
    QString resourceId;
    QPointer<QObject> context;
    QString callback;
    bool cached = false;
    int timeoutMs = 0;
    QVariantMap params;
    bool force = false;
};

struct VesperCollection {
    QString positionCode;
    QString buttonText; // empty for a show
    QVariantMap extra;
    int level = 0; // a show's level
    QString text;
};

HOSTSIM_API void setVesperScript(const VesperScript &script);
HOSTSIM_API QList<VesperCall> vesperCalls();
// Calls whose answer is still to come.
HOSTSIM_API int pendingVesperCalls();
// Every pending call is answered now, as it would be at its time (its script, or the host's time-out).
HOSTSIM_API void fireVesperCalls();

// The button configurations afterClickVesperInfo ran, and the collections of shows and clicks.
HOSTSIM_API QList<QJsonObject> vesperActions();
HOSTSIM_API QList<VesperCollection> vesperShows();
HOSTSIM_API QList<VesperCollection> vesperClicks();

// The maps CheckAIPrivilegeForbid was called with, oldest first.
HOSTSIM_API QList<QVariantMap> banNotices();
HOSTSIM_API void clearBanNotices();

} // namespace hostsim
