/*
 * Records the calls made to the privilege resource and answers configuration requests from a
 * script. Each request is logged, and one with a context becomes a pending entry that copies its
 * status and configs from the script at that moment. The answer goes out when the entry's timer
 * fires or when fireVesperCalls() forces it, and both ways pass through answer(). Everything is
 * kept in one shared object, which the reset list replaces with a fresh one.
 */
#include "host/hostprivilegeresource.h"
#include "hostsim/control/privilege.h"
#include "hostsim/simresetlist.h"
#include <QMetaObject>
#include <QTimer>

namespace
{

// A request waiting for its answer. The timer is a child of the context, so when the context is
// destroyed both pointers turn null and the entry stays in the list as a dead one.
struct PendingCall {
    QPointer<QTimer> timer;
    QPointer<QObject> context;
    QString callback;
    int status = 0;
    QList<QJsonObject> configs;
};

struct Reminders {
    QList<QVariantMap> notices;
    hostsim::VesperScript script;
    QList<hostsim::VesperCall> calls;
    QList<PendingCall> pending;
    QList<QJsonObject> actions;
    QList<hostsim::VesperCollection> shows;
    QList<hostsim::VesperCollection> clicks;
};

Reminders &state()
{
    static Reminders reminders;
    return reminders;
}

void resetReminders()
{
    // The timers belong to contexts that may outlive the reset, so they are deleted here. Deleting
    // a null pointer from a dead entry does nothing.
    for (const PendingCall &call : std::exchange(state().pending, {}))
        delete call.timer.data();
    state() = Reminders();
}

const SimResetList::Entry joined(&resetReminders);

void answer(int index)
{
    // Taken out by value before the callback runs, because the callback may make new requests or
    // reset the state and so change the list.
    const PendingCall call = state().pending.takeAt(index);
    // May run inside the timer's own signal: released later.
    if (call.timer) {
        call.timer->stop();
        call.timer->deleteLater();
    }
    if (call.context)
        QMetaObject::invokeMethod(call.context, call.callback.toLatin1().constData(), Qt::DirectConnection,
                                  Q_ARG(VesperStatus, VesperStatus(call.status)),
                                  Q_ARG(QList<QJsonObject>, call.configs));
}

// Looked up when the timer fires, since positions shift: once entry 0 of three is answered, the
// last one sits at index 1.
int pendingIndex(const QTimer *timer)
{
    for (int i = 0; i < state().pending.size(); ++i) {
        if (state().pending.at(i).timer == timer)
            return i;
    }
    return -1;
}

} // namespace

bool HostPrivilegeResource::CheckAIPrivilegeForbid(const QVariantMap &params)
{
    state().notices.append(params);
    return true;
}

bool HostPrivilegeResource::getVesperConfigAsync(const QString &positionCode, const QString &resourceId,
                                                 QObject *context, const QString &callback, bool cached,
                                                 int timeoutMs, const QVariantMap &params, bool force)
{
    // A host that queues this callback registers its argument types.
    qRegisterMetaType<VesperStatus>("VesperStatus");
    qRegisterMetaType<QList<QJsonObject>>("QList<QJsonObject>");
    // Logged before the context check, so a call without a context shows up in vesperCalls()
    // although it gets no answer.
    state().calls.append({positionCode, resourceId, context, callback, cached, timeoutMs, params, force});
    if (!context)
        return false;
    const hostsim::VesperScript &script = state().script;
    // The timer is the context's child: a context that goes takes its answer with it.
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    // With a delay of 50 and a timeoutMs of 3000 a scripted answer comes after 50 ms; timeoutMs
    // counts only when the script does not answer, and then the timeout status arrives with an
    // empty list.
    timer->setInterval(script.answers ? script.delayMs : timeoutMs);
    PendingCall call{timer, context, callback, script.answers ? script.status : hostsim::kVesperTimeoutStatus,
                     script.answers ? script.configs : QList<QJsonObject>()};
    state().pending.append(call);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        const int index = pendingIndex(timer);
        if (index >= 0)
            answer(index);
    });
    timer->start();
    return true;
}

bool HostPrivilegeResource::afterClickVesperInfo(const QJsonObject &buttonConfig)
{
    state().actions.append(buttonConfig);
    return true;
}

void HostPrivilegeResource::collectVesperShow(const QString &positionCode, const QVariantMap &extra,
                                              int level, const QString &text)
{
    state().shows.append({positionCode, QString(), extra, level, text});
}

void HostPrivilegeResource::collectVesperClicked(const QString &positionCode, const QString &buttonText,
                                                 const QVariantMap &extra, const QString &text)
{
    state().clicks.append({positionCode, buttonText, extra, 0, text});
}

namespace hostsim
{

void setVesperScript(const VesperScript &script)
{
    // Affects later requests only; pending ones keep the values they copied.
    state().script = script;
}

QList<VesperCall> vesperCalls()
{
    return state().calls;
}

int pendingVesperCalls()
{
    // Dead entries stay in the list, so its size would count too many: three entries with one
    // context gone give 2.
    int count = 0;
    for (const PendingCall &call : state().pending)
        count += call.timer && call.context ? 1 : 0;
    return count;
}

// New requests are appended at the end, so taking index 0 a fixed number of times reaches just the
// old ones: with two waiting and one added by the first answer, one is left. The isEmpty() test
// covers a callback that resets the list.
void fireVesperCalls()
{
    // Calls made by the answers wait for their own time.
    for (int due = state().pending.size(); due > 0 && !state().pending.isEmpty(); --due)
        answer(0);
}

QList<QJsonObject> vesperActions()
{
    return state().actions;
}

QList<VesperCollection> vesperShows()
{
    return state().shows;
}

QList<VesperCollection> vesperClicks()
{
    return state().clicks;
}

QList<QVariantMap> banNotices()
{
    return state().notices;
}

void clearBanNotices()
{
    state().notices.clear();
}

} // namespace hostsim
