/*
 * Gives callers a slot-based front to the process-wide certification manager. A query creates a
 * request id, wraps the receiver and slot in a channel, and hands the manager a callback; the
 * result is reported, adjusted for the intranet edition and passed to deliverAnswer(), which logs,
 * shows the toast and answers the slot. The dialog calls forward to the manager and take a plain
 * callback instead. Result handlers get the proxy as a guarded pointer, because a query may finish
 * after the proxy is gone.
 */
#include "kusercertificationproxy.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include "host/uikit/vanetoastwidget.h"
#include "kgatecache.h"
#include "kgateutil.h"
#include "kusercertificationmanager.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrycontext.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QCoreApplication>
#include <string>

namespace
{

const char *const kAcceptedHandlerName =
    "KUserCertificationProxy::isAcceptedProtocol::onAcceptedProtocolResult";
const char *const kCertificationHandlerName =
    "KUserCertificationProxy::queryUserCertification::onUserCertificationResult";

// Asked anew for each result. Where it is true, both result handlers answer success and a positive
// value, whatever the query brought.
bool isIntranet()
{
    return ambrel::isSupported(kHostIntranetEdition);
}

} // namespace

KUserCertificationProxy::KUserCertificationProxy(QObject *parent) : QObject(parent) {}

KUserCertificationProxy::~KUserCertificationProxy()
{
    // The toast has no parent; it must not outlive the proxy that shows it. The manager, and so this proxy,
    // may go at unload after the application object: a widget cannot be deleted then.
    if (QCoreApplication::instance())
        delete m_toast.data();
}

// The returned id is the one the slot later receives, so a caller with several queries open can
// match each answer to its call.
QString KUserCertificationProxy::isAcceptedProtocol(QObject *receiver, const QString &slotName,
                                                    bool showToast)
{
    const QString requestId = KGateUtil::createRequestId();
    const KAnswerChannel channel(receiver, slotName);
    // The callback may run after this proxy is destroyed. The receiver is still answered then,
    // since the channel is held by the callback; only the toast needs the proxy and is skipped.
    const QPointer<KUserCertificationProxy> self(this);
    // When the cache shows both agreements accepted, the manager runs the callback inside this
    // call, before the id is returned, with err 1000 (kCacheAnswer). Otherwise it runs when the
    // fresh query completes.
    KUserCertificationManager::instance()->queryProtocol(
        {QStringLiteral("zel_ai_service"), QStringLiteral("zel_ai_service_privacy")},
        [self, requestId, channel, showToast](int err, bool isSuccess, bool isAccepted) {
            onAcceptedProtocolResult(self, requestId, channel, showToast, err, isSuccess, isAccepted);
        });
    SARTO_INFO(QStringLiteral("slotName: %1, requestId: %2").arg(slotName, requestId));
    return requestId;
}

QString KUserCertificationProxy::queryUserCertification(QObject *receiver, const QString &slotName,
                                                        bool showToast)
{
    const QString requestId = KGateUtil::createRequestId();
    const KAnswerChannel channel(receiver, slotName);
    const QPointer<KUserCertificationProxy> self(this);
    // A cached record whose certification is 1 runs the callback at once, with 1000 for both error
    // codes; any other record waits for the query.
    KUserCertificationManager::instance()->queryUserCertification(
        [self, requestId, channel, showToast](int kNetworkError, int qNetworkError, bool isSuccess,
                                              const Json::Value &info) {
            onUserCertificationResult(self, requestId, channel, showToast, kNetworkError, qNetworkError,
                                      isSuccess, info);
        });
    SARTO_INFO(QStringLiteral("slotName: %1, requestId: %2").arg(slotName, requestId));
    return requestId;
}

// With useParent false the given parent is ignored and the dialog has none. The manager's bool is
// dropped: a signed-out caller still gets an id back and learns of the refusal when the callback
// is given false.
QString KUserCertificationProxy::showProtocolWidget(QWidget *parent, const QString &source,
                                                    std::function<void(bool)> callback, bool useParent)
{
    SARTO_INFO(QStringLiteral("source: %1").arg(source));
    KUserCertificationManager::instance()->showProtocolWidget(useParent ? parent : nullptr, source,
                                                              std::move(callback));
    // This id is made after the call and passed to nobody, so it cannot be matched with the
    // callback's answer. The other two dialog methods do the same.
    return KGateUtil::createRequestId();
}

QString KUserCertificationProxy::showUserCertificationWidget(QWidget *parent, const QString &source,
                                                             std::function<void(bool)> callback)
{
    SARTO_INFO(QStringLiteral("source: %1").arg(source));
    KUserCertificationManager::instance()->showUserCertificationWidget(parent, source, std::move(callback));
    return KGateUtil::createRequestId();
}

QString KUserCertificationProxy::showAuthPrivilegeWebWidget(QWidget *parent, const QString &url,
                                                            const QVariantMap &params,
                                                            std::function<void(bool)> callback)
{
    // The manager's return value is no success flag, being false both for a refused address and
    // for a newly opened dialog. The callback is given false in either case, so it tells that the
    // matter ended, not that verification passed.
    KUserCertificationManager::instance()->showAuthPrivilegeWebWidget(parent, url, params,
                                                                      std::move(callback));
    return KGateUtil::createRequestId();
}

void KUserCertificationProxy::onAcceptedProtocolResult(const QPointer<KUserCertificationProxy> &self,
                                                       const QString &requestId,
                                                       const KAnswerChannel &channel, bool showToast, int err,
                                                       bool isSuccess, bool isAccepted)
{
    // Reported before the intranet override, so the report has the query's real code. An answer
    // from the cache is reported as 1000.
    KSartoEntryUtil::reportAIAccessRequest(QStringLiteral("AcceptedProtocol"), true, 0,
                                           {{"qNetworkError", std::to_string(err)}});
    // Forcing both values also keeps deliverAnswer() from warning and from showing the network
    // toast when the query failed.
    if (isIntranet()) {
        isSuccess = true;
        isAccepted = true;
    }
    deliverAnswer(kAcceptedHandlerName, self, requestId, channel, showToast, isSuccess, isAccepted);
}

void KUserCertificationProxy::onUserCertificationResult(const QPointer<KUserCertificationProxy> &self,
                                                        const QString &requestId,
                                                        const KAnswerChannel &channel, bool showToast,
                                                        int kNetworkError, int qNetworkError, bool isSuccess,
                                                        const Json::Value &info)
{
    KSartoEntryUtil::reportAIAccessRequest(
        QStringLiteral("UserCertification"), true, 0,
        {{"kNetworkError", std::to_string(kNetworkError)}, {"qNetworkError", std::to_string(qNetworkError)}});
    // The record is personal data: only its certification state and the error codes are logged.
    sartoLog(kCertificationHandlerName, KLogLevel::Info,
             QStringLiteral("response: [%1], kNetworkError: %2, qNetworkError: %3")
                 .arg(KSartoEntryUtil::certificationLogText(info), QString::number(kNetworkError),
                      QString::number(qNetworkError)));
    const bool intranet = isIntranet();
    const QJsonObject record = HostJsonHelper::convertJsonCppToQJson(info);
    // Only the number 1 counts as certified. A missing member, or a record that converts to an
    // empty object, falls back to 0 and so to false.
    const bool certified = intranet || record.value(QLatin1String("certification")).toInt(0) == 1;
    deliverAnswer(kCertificationHandlerName, self, requestId, channel, showToast, intranet || isSuccess,
                  certified);
}

// Shared end of both queries. A lost receiver and a failed query are handled apart: with both,
// just the receiver warning is logged, yet the toast is still shown, and only the slot call is
// left out.
void KUserCertificationProxy::deliverAnswer(const char *handlerName,
                                            const QPointer<KUserCertificationProxy> &self,
                                            const QString &requestId, const KAnswerChannel &channel,
                                            bool showToast, bool isSuccess, bool value)
{
    // Read once, so that the log line and the early return below agree. The receiver can still go
    // in between, which is why the result of answer() is checked as well.
    const bool alive = channel.isAlive();
    if (!alive)
        sartoLog(handlerName, KLogLevel::Warning, QStringLiteral("receiver is nullptr"));
    else if (!isSuccess)
        sartoLog(handlerName, KLogLevel::Warning, QStringLiteral("isSuccess false"));
    if (!isSuccess) {
        KSartoEntryContext::instance()->initResources();
        // A failed query still reaches the slot below, with isSuccess false, whether or not the
        // toast was wanted.
        if (showToast && self)
            self->showToast(tr("Network access is abnormal, please try again later"));
    }
    if (!alive)
        return;
    if (!channel.answer(requestId, isSuccess, value))
        sartoLog(handlerName, KLogLevel::Info,
                 QStringLiteral("invokeMethod slotName: %2 error").arg(channel.slotName()));
}

void KUserCertificationProxy::showToast(const QString &message)
{
    if (message.isEmpty())
        return;
    // One toast is reused while it is open. WA_DeleteOnClose destroys it on closing, which clears
    // the guarded pointer, so the next message builds a new one.
    if (!m_toast) {
        m_toast = new VaneToastWidget(nullptr, Qt::Tool);
        m_toast->setAttribute(Qt::WA_DeleteOnClose);
        m_toast->setMessageType(VaneToastWidget::NoticeMessage);
        m_toast->setAutoHide(true);
        m_toast->setAutoVisible(false);
        m_toast->setShowOffDuration(m_toast->showUpDuration());
        m_toast->setDefaultCloseButtonVisible(true);
        // Gone with the application's quit, while widgets can still be deleted.
        connect(qApp, &QCoreApplication::aboutToQuit, m_toast.data(), &QObject::deleteLater);
    }
    // Set on every call, outside the creation branch, so that a toast still on screen changes to
    // the newest message.
    m_toast->setDefaultText(message);
    m_toast->showToast(nullptr, Qt::AlignHCenter | Qt::AlignVCenter);
    KSartoEntryUtil::moveToCursorScreen(m_toast);
}
