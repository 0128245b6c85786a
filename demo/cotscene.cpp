/*
 * Drives the reasoning-display switches in two phases. The first registers two switch keys and
 * asks the visibility questions, whose answers arrive as signals and are counted down. The second
 * reads one switch, sets the other and waits for the broadcast, comparing counts of change signals
 * to see whether the broadcast was taken as a change. The broadcast, its absence and the timeout
 * end the scene through one function guarded by a flag.
 */
#include "cotscene.h"
#include "demohost.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "hostsim/control/bus.h"
#include "hostsim/control/cloudservice.h"
#include "hostsim/control/ksartoclientstub.h"
#include "hostsim/control/libraries.h"
#include <QTimer>

namespace
{
const char kPolish[] = "zel_aiPolish_cot";
const char kSummary[] = "zel_aiSummary_cot";
} // namespace

void CotScene::run(DemoHost *host)
{
    m_host = host;
    QObject *mgr = host->manager();
    if (!mgr) {
        emit finished();
        return;
    }
    ksartoclientstub::Control client(hostsim::assistantClientFolder() + QLatin1Char('/') +
                                     corvo::getLibFileName(QStringLiteral("ksartoclient")));
    if (!client.library.isLoaded()) {
        host->print(QStringLiteral("the stand-in assistant client is not laid out: %1")
                        .arg(client.library.errorString()));
        emit finished();
        return;
    }
    client.reset();
    // The first flag is for reasoning models, the second for other models. 1002 gets true and
    // false, the combination that switchOne reports as forced on.
    client.setModelFlags("1001", true, true);
    client.setModelFlags("1002", true, false);
    host->print(QStringLiteral("-- the AI server offers intention 1001 both kinds of model, 1002 reasoning "
                               "models only"));

    // Direct, because the pair is passed by non-const reference, which a queued connection cannot
    // carry.
    connect(mgr, SIGNAL(sigCotVisible(bool, QString, std::pair<bool, bool> &)), this,
            SLOT(onCotVisible(bool, QString, std::pair<bool, bool> &)), Qt::DirectConnection);
    connect(mgr, SIGNAL(sigHasCotFunction(bool, bool)), this, SLOT(onHasCotFunction(bool, bool)));
    connect(mgr, SIGNAL(sigCotStatusChanged(QString, QString, bool)), this,
            SLOT(onCotStatusChanged(QString, QString, bool)));
    // Queued, so onBroadcast runs after switchOne has returned and stored m_changesOfSwitch, even
    // if the broadcast goes out during setCotStatus.
    HostCloudSvrProxy *proxy = HostApplication::instance()->cloudSvrProxy();
    if (QObject *events = proxy ? proxy->tarnEventObject() : nullptr)
        connect(events, SIGNAL(signal_broadcastEx(QVariant)), this, SLOT(onBroadcast(QVariant)),
                Qt::QueuedConnection);

    QMetaObject::invokeMethod(mgr, "insertCotStatusMgrKeys", Q_ARG(QString, "zel"), Q_ARG(QString, kPolish),
                              Q_ARG(QString, "1001"));
    QMetaObject::invokeMethod(mgr, "insertCotStatusMgrKeys", Q_ARG(QString, "zel"), Q_ARG(QString, kSummary),
                              Q_ARG(QString, "1002"));
    host->print(QStringLiteral("insertCotStatusMgrKeys zel: %1 -> 1001, %2 -> 1002").arg(kPolish, kSummary));

    // getCotVisible asks for all registered codes too (nothing is known yet), which answers
    // sigHasCotFunction.
    m_waiting = 3;
    host->print(
        QStringLiteral("getCotVisible(zel, zel-zel-pc, 1001)  <- nothing known yet: the module asks for "
                       "1001 and for all registered codes"));
    QMetaObject::invokeMethod(mgr, "getCotVisible", Q_ARG(QString, "zel"), Q_ARG(QString, "zel-zel-pc"),
                              Q_ARG(QString, "1001"));
    host->print(QStringLiteral("getGlobalCotSwitchVisibleAsync()"));
    QMetaObject::invokeMethod(mgr, "getGlobalCotSwitchVisibleAsync");
    // A scene never hangs the script, whatever the stand-ins do.
    QTimer::singleShot(8000, this, [this] {
        if (!m_done) {
            m_host->print(QStringLiteral("no answer in time"));
            finish();
        }
    });
}

void CotScene::onCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &modelFlags)
{
    m_host->print(QStringLiteral("sigCotVisible: ok %1, intention %2, reasoning model %3, other model %4")
                      .arg(ok ? "yes" : "no",
                           intentionCode.isEmpty() ? QStringLiteral("(none)") : intentionCode,
                           modelFlags.first ? "yes" : "no", modelFlags.second ? "yes" : "no"));
    answered();
}

void CotScene::onHasCotFunction(bool anyReasoningModel, bool anyModel)
{
    m_host->print(QStringLiteral("sigHasCotFunction: any reasoning model %1, any model %2")
                      .arg(anyReasoningModel ? "yes" : "no", anyModel ? "yes" : "no"));
    answered();
}

// Starts the second phase exactly when the count reaches zero; a further answer makes it negative
// and starts nothing. The zero timer lets the emitting code return before switchOne calls into the
// manager again.
void CotScene::answered()
{
    if (--m_waiting == 0)
        QTimer::singleShot(0, this, &CotScene::switchOne);
}

void CotScene::onCotStatusChanged(const QString &app, const QString &key, bool on)
{
    ++m_changes;
    m_host->print(QStringLiteral("sigCotStatusChanged: %1 %2 -> %3").arg(app, key, on ? "on" : "off"));
}

void CotScene::switchOne()
{
    QObject *mgr = m_host->manager();
    bool summary = false;
    QMetaObject::invokeMethod(mgr, "getCotStatus", Q_RETURN_ARG(bool, summary), Q_ARG(QString, "zel"),
                              Q_ARG(QString, kSummary));
    m_host->print(QStringLiteral("getCotStatus(zel, %1) = %2  <- forced on: 1002 has reasoning models only")
                      .arg(kSummary, summary ? "true" : "false"));
    // Cleared and counted before the switch, so the calls printed below and the comparison at the
    // end concern this one setCotStatus.
    hostsim::clearCloudServiceCalls();
    const int broadcastsBefore = hostsim::busBroadcasts().size();
    m_host->print(QStringLiteral("setCotStatus(zel, %1, true)").arg(kPolish));
    // Drops the changes counted before the switch. From m_switched on, onBroadcast accepts what it
    // receives.
    m_changes = 0;
    m_switched = true;
    QMetaObject::invokeMethod(mgr, "setCotStatus", Q_ARG(QString, "zel"), Q_ARG(QString, kPolish),
                              Q_ARG(bool, true));
    // Changes raised during the call itself. If that was one and the broadcast raises none,
    // onBroadcast finds 1 and 1 and reports it as ignored; one more signal gives 2 - 1 = 1 further
    // change.
    m_changesOfSwitch = m_changes;
    for (const hostsim::CloudServiceCall &call : hostsim::cloudServiceCalls()) {
        if (call.ipcMethod != "updateCotStatus")
            continue;
        QStringList args;
        for (auto it = call.argMap.cbegin(); it != call.argMap.cend(); ++it)
            args << QString::fromUtf8(it.key() + '=' + it.value());
        m_host->print(QStringLiteral("cloud service %1: %2 {%3}")
                          .arg(call.method, QString::fromUtf8(call.ipcMethod), args.join(", ")));
    }
    // With no new broadcast there is nothing to wait for. Otherwise the scene ends in onBroadcast
    // or at the timeout.
    if (hostsim::busBroadcasts().size() == broadcastsBefore)
        finish();
}

void CotScene::onBroadcast(const QVariant &payload)
{
    // Skips broadcasts delivered before the switch or after the end. The second case can occur
    // because finish() disconnects the manager but not the event object.
    if (!m_switched || m_done)
        return;
    const QVariantMap map = payload.toMap();
    QStringList fields;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        fields << it.key() + '=' + it.value().toString();
    m_host->print(QStringLiteral("broadcast back: {%1}").arg(fields.join(", ")));
    // The store took it before this scene did, having connected first.
    if (m_changes == m_changesOfSwitch)
        m_host->print(
            QStringLiteral("  <- ignored by this process: same version as its store's own, no change "
                           "signal came of it"));
    else
        m_host->print(QStringLiteral("  <- taken as a change: %1 more change signals")
                          .arg(m_changes - m_changesOfSwitch));
    finish();
}

// Ends the scene for whichever path comes first. The guard matters because DemoHost moves on by
// one scene for each finished signal, so a second emit would start another scene too early.
void CotScene::finish()
{
    if (m_done)
        return;
    m_done = true;
    if (QObject *mgr = m_host->manager())
        disconnect(mgr, nullptr, this, nullptr);
    emit finished();
}
