/*
 * Runs AI access checks against the server one at a time, with later ones waiting in a queue. A
 * check belongs to the user signed in when it was asked, and ends with an account-changed answer
 * if somebody else is signed in when it would be sent or its reply arrives. The reply leads to a
 * direct answer, a login followed by another send, the local access check, a verification page or
 * a ban. Login, page and ban callbacks arrive later and compare a saved serial with m_serial to
 * learn whether their check still runs. finishCurrentRequest ends a check, clears the shared state
 * and starts the next one.
 */
#include "kusercheckaiserver.h"
#include "gate/kusercertificationmanager.h"
#include "host/hostaccountsdk.h"
#include "host/hostpluginmanager.h"
#include "host/hostprivilegeresource.h"
#include "kaccountcallbacktask.h"
#include "kcheckaiserverrequest.h"
#include "kprivilegeauthshared.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QDateTime>
#include <QNetworkInterface>
#include <QPointer>
#include <QRandomGenerator>
#include <QUuid>
#include <QWidget>

namespace
{
// Id128 gives 32 hex digits without braces or dashes.
QString newUuidHex()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// A missing key or a value that is no number reads as 0, so a reply without client_action is
// handled as client_action 0.
int intOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toInt();
}

// A missing key reads as false: a reply without ai_limited_free therefore goes to the local access
// check.
bool flagOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toBool();
}
} // namespace

KUserCheckAIServer::KUserCheckAIServer(QObject *parent)
    : QObject(parent), m_request(new KCheckAIServerRequest(this))
{
    connect(m_request, &KCheckAIServerRequest::sigCheckAIServerFinished, this,
            &KUserCheckAIServer::onCheckAIServerFinished);
    connect(m_request, &KCheckAIServerRequest::sigCheckAIServerError, this,
            &KUserCheckAIServer::onCheckAIServerError);
}

KUserCheckAIServer::~KUserCheckAIServer()
{
    // Dropped while the members still exist, because the connected lambda uses them when the
    // dialog goes.
    disconnect(m_pageWatch);
}

void KUserCheckAIServer::addCheckRequest(const CheckRequestItem &item)
{
    // The user is noted at asking time, so that a wait in the queue cannot move the check to
    // another account.
    m_queue.append({item, KSartoEntryUtil::currentUserId()});
    processNextRequest();
}

// Starts the next check if none is running. The loop goes on only past entries whose user has
// changed; as soon as one is sent, m_busy ends it.
void KUserCheckAIServer::processNextRequest()
{
    while (m_busy != 1 && !m_queue.isEmpty() && m_request) {
        // Taken out of the queue before it is answered or sent, so that a receiver adding a check
        // from its slot cannot meet the same entry again.
        const QueuedCheck next = m_queue.takeFirst();
        // Never sent with another user's session.
        if (KPrivilegeAuthShared::isUserChanged(next.userId)) {
            answerAccountChanged(next.item);
            continue;
        }
        m_current = next.item;
        m_currentUserId = next.userId;
        m_busy = 1;
        // Raised at the start and again at the end of a check. From 0, the first check runs as 1,
        // the idle time after it is 2 and the next check is 3, so a callback saved with 1 matches
        // neither.
        ++m_serial;
        send();
    }
}

bool KUserCheckAIServer::accountChanged() const
{
    return KPrivilegeAuthShared::isUserChanged(m_currentUserId);
}

void KUserCheckAIServer::endForChangedAccount()
{
    // Answered before finishing, since finishing clears m_current. m_busy is still 1 here, so a
    // check added meanwhile just waits in the queue.
    answerAccountChanged(m_current);
    finishCurrentRequest();
}

void KUserCheckAIServer::answerAccountChanged(const CheckRequestItem &item)
{
    const bool invoked = KAnswerChannel(item.receiver, item.slotName)
                             .answer(false, KPrivilegeAuthShared::accountChangedResult());
    SARTO_INFO(QStringLiteral("signed-in account changed, slotName: %1, invoke status: %2")
                   .arg(item.slotName, KSartoEntryUtil::flagText(invoked)));
}

void KUserCheckAIServer::send()
{
    // Each send gets a fresh request id, also when the same check is sent again after a login.
    m_request->sendAIServerRequest(generateRequestId(), m_current.params);
}

// The common end for results answered by this class: it posts the event, answers the receiver if
// it still exists and finishes. On return the next check may already be running, so callers must
// not use m_current as their own afterwards.
void KUserCheckAIServer::handleCheckAIServerResult(bool ok, const QVariantMap &map)
{
    KPrivilegeAuthShared::postEvent(QStringLiteral("ai_createrequest"), buildReportFields(m_current.params));
    if (m_current.receiver) {
        const bool invoked = KAnswerChannel(m_current.receiver, m_current.slotName).answer(ok, map);
        SARTO_INFO(
            QStringLiteral("invoke slotName: %1, result: %2, invoke status: %3")
                .arg(m_current.slotName, KSartoEntryUtil::flagText(ok), KSartoEntryUtil::flagText(invoked)));
    }
    finishCurrentRequest();
}

void KUserCheckAIServer::finishCurrentRequest()
{
    // The page's dialog may outlive the check, and its going must not end a later one.
    disconnect(m_pageWatch);
    // A request can end before its reply (a page report): its reply and pending send go with it.
    if (m_request)
        m_request->abortRequest();
    // The state is reset in full before processNextRequest, which runs only when not busy and
    // fills these fields for the next check.
    m_busy = 0;
    m_loginRetryCount = 0;
    m_waitingForBan = false;
    m_current = CheckRequestItem();
    m_currentUserId.clear();
    ++m_serial;
    processNextRequest();
}

// Hands the running check over to the plug-in's checkAIAccess, with its parameters, receiver and
// slot name. This class then ends the check without answering; it answers itself only when there
// is no plug-in object to hand over to.
void KUserCheckAIServer::triggerCheckAIAccess()
{
    SARTO_INFO(QStringLiteral("trigger checkAIAccess"));
    HostPluginManager *plugins = HostPluginManager::getInstance();
    QObject *manager = plugins ? plugins->getPluginInstanceObject(QString::fromLatin1(kModuleName)) : nullptr;
    if (!manager) {
        handleCheckAIServerResult(
            false,
            makeCheckResult(0, QStringLiteral("local access check not available"), false, false, false));
        return;
    }
    bool ignored = false;
    QMetaObject::invokeMethod(manager, "checkAIAccess", Qt::DirectConnection, Q_RETURN_ARG(bool, ignored),
                              Q_ARG(QVariantMap, m_current.params),
                              Q_ARG(QObject *, m_current.receiver.data()),
                              Q_ARG(QString, m_current.slotName));
    finishCurrentRequest();
}

// Picks the way on from the reply, and the order of the tests matters. With ai_limited_free and
// ai_limited_free_user set, client_action 0 and AI not available, limit_code 3 and an empty url
// give a ban, while the same reply with a url opens the verification page. client_action 1 leads
// to login before ai_limited_free_user is looked at.
void KUserCheckAIServer::onCheckAIServerFinished(bool aiAvailable, QString url, QVariantMap result)
{
    // A reply that comes when no check is running has nobody to answer.
    if (m_busy != 1)
        return;
    if (accountChanged()) {
        endForChangedAccount();
        return;
    }
    const int limitCode = intOf(result, "limit_code");
    const int reasonCode = intOf(result, "reason_code");
    const bool isSignPrivacy = flagOf(result, "is_sign_privacy");
    SARTO_INFO(QStringLiteral("privilege auth: aiAvailable:%1, reason_code: %2, limit_code: %3, url:%4, "
                              "is_sign_privacy:%5")
                   .arg(KSartoEntryUtil::flagText(aiAvailable), QString::number(reasonCode),
                        QString::number(limitCode), url, KSartoEntryUtil::flagText(isSignPrivacy)));
    const int clientAction = intOf(result, "client_action");
    if (aiAvailable && !url.isEmpty()) {
        SARTO_INFO(QStringLiteral("ai is available url not empty: %1, trigger checkAIAccess").arg(url));
        triggerCheckAIAccess();
    } else if (!flagOf(result, "ai_limited_free")) {
        SARTO_INFO(QStringLiteral("not hit ai_limited_free, trigger checkAIAccess"));
        triggerCheckAIAccess();
    } else if (clientAction == 1) {
        login(result);
    } else if (!flagOf(result, "ai_limited_free_user")) {
        SARTO_INFO(QStringLiteral("not hit ai_limited_free_user, trigger checkAIAccess"));
        triggerCheckAIAccess();
    } else if (url.isEmpty() && limitCode > 0) {
        // Reported first: the ban ends the check, and reportRequestResult reads m_current.params.
        reportRequestResult(QStringLiteral("fail"), QStringLiteral("blacklist"));
        banRights(result, limitCode);
    } else if (!aiAvailable) {
        if (clientAction == 0)
            verifyPrivicy(url, result);
        else
            handleCheckAIServerResult(false,
                                      makeCheckResult(reasonCode, QStringLiteral("unhandle reason code"),
                                                      isSignPrivacy, false, false));
    } else {
        // Only an available AI with an empty url and no positive limit code gets here, the other
        // combinations having been taken above.
        SARTO_INFO(QStringLiteral("ai is available and url is empty"));
        reportRequestResult(QStringLiteral("success"), QString());
        handleCheckAIServerResult(true, makeCheckResult(reasonCode, QStringLiteral("success"), isSignPrivacy,
                                                        true, flagOf(result, "can_continue")));
    }
}

void KUserCheckAIServer::onCheckAIServerError(QString message, bool fallBack)
{
    if (m_busy != 1)
        return;
    if (accountChanged()) {
        endForChangedAccount();
        return;
    }
    reportRequestResult(QStringLiteral("fail"), message.isEmpty() ? QStringLiteral("networkerror") : message);
    if (fallBack) {
        SARTO_INFO(QStringLiteral("checkAIServer error trigger checkAIAccess"));
        triggerCheckAIAccess();
        return;
    }
    handleCheckAIServerResult(false, makeCheckResult(0, message, false, false, false));
}

// The server wants a signed-in user. If the client has none, the login starts and
// onAccountLoginFinished goes on from there. If the client already has one, the two disagree and
// the check is sent once more.
void KUserCheckAIServer::login(const QVariantMap &result)
{
    SARTO_INFO(QStringLiteral("login"));
    const int reasonCode = intOf(result, "reason_code");
    const bool isSignPrivacy = flagOf(result, "is_sign_privacy");
    HostAccountSdk *sdk = KSartoEntryUtil::accountSdk();
    HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
    if (!account) {
        handleCheckAIServerResult(false,
                                  makeCheckResult(reasonCode, QStringLiteral("account sdk pointer is null"),
                                                  isSignPrivacy, false, false));
        return;
    }
    if (!account->isLoggedIn()) {
        // The login's result comes later, when this object may be gone or another check running:
        // the guarded pointer covers the first case, the serial the second.
        const quint64 serial = m_serial;
        const QPointer<KUserCheckAIServer> self(this);
        sdk->login(KPrivilegeAuthShared::loginMap(
            m_current.params.value(QStringLiteral("open_position")).toString(),
            result.value(QStringLiteral("login_params")).toMap(),
            KAccountCallbackTask::make(
                [self, serial, reasonCode, isSignPrivacy](const QVariantMap &loginResult) {
                    return self ? self->onAccountLoginFinished(serial, reasonCode, isSignPrivacy, loginResult)
                                : true;
                })));
        return;
    }
    // The first disagreement raises the count to 1 and sends again; the second raises it to 2 and
    // fails the check. finishCurrentRequest sets it back to 0, so each check has its own retry.
    if (++m_loginRetryCount <= 1) {
        send();
        return;
    }
    const QString msg = QStringLiteral("login status from server is inconsistent with client");
    SARTO_INFO(msg);
    handleCheckAIServerResult(false, makeCheckResult(reasonCode, msg, isSignPrivacy, false, false));
}

bool KUserCheckAIServer::onAccountLoginFinished(quint64 serial, int reasonCode, bool isSignPrivacy,
                                                const QVariantMap &loginResult)
{
    // A result for a check that has ended is ignored, and so is one that comes while a queued ban
    // is about to answer.
    if (m_busy != 1 || serial != m_serial || m_waitingForBan)
        return true;
    const QString text = loginResult.value(QStringLiteral("result")).toString();
    // Tested only for a login that did not succeed. After "ok" a changed user is expected, because
    // the login itself signed one in.
    if (text != QLatin1String("ok") && accountChanged()) {
        endForChangedAccount();
        return true;
    }
    if (text != QLatin1String("ok")) {
        handleCheckAIServerResult(false,
                                  makeCheckResult(reasonCode, QStringLiteral("login result: %1").arg(text),
                                                  isSignPrivacy, false, false));
        return true;
    }
    HostAccountSdk *sdk = KSartoEntryUtil::accountSdk();
    HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
    // "ok" alone is not enough: the account has to be there and signed in before the check is
    // bound to it.
    if (!account || !account->isLoggedIn() || !m_request) {
        handleCheckAIServerResult(false, makeCheckResult(reasonCode,
                                                         QStringLiteral("no signed-in account after login"),
                                                         isSignPrivacy, false, false));
        return true;
    }
    // The request asked for nobody; it goes on for the user its own login signed in.
    m_currentUserId = KSartoEntryUtil::currentUserId();
    // Worked out again for the user who has just signed in, and only if the caller gave the
    // parameter: true if no agreement was ever revoked, false otherwise.
    if (m_current.params.contains(QStringLiteral("ignore_privacy_agreement")))
        m_current.params.insert(QStringLiteral("ignore_privacy_agreement"),
                                !KSartoEntryUtil::getEverRevokedAgreement());
    // The serial stays as it is, since this is the same check going on.
    send();
    return true;
}

// Bans at once. A running check lends its serial and user; when idle, the ban is bound to the user
// signed in now.
void KUserCheckAIServer::banRights(QVariantMap result, int limit_code)
{
    const bool idle = m_busy != 1;
    ban(m_serial, idle, idle ? KSartoEntryUtil::currentUserId() : m_currentUserId, result, limit_code);
}

// Reached directly from banRights or queued from notifyCheckAIServerAccessResult. The serial, idle
// flag and user describe the moment of the report, and so may be older than the state found here.
void KUserCheckAIServer::ban(quint64 serial, bool idle, const QString &userId, const QVariantMap &result,
                             int limitCode)
{
    SARTO_INFO(QStringLiteral("rights ban"));
    if (!idle && serial != m_serial) {
        SARTO_INFO(QStringLiteral("the request it was reported for has ended"));
        return;
    }
    if (KPrivilegeAuthShared::isUserChanged(userId)) {
        if (!idle)
            endForChangedAccount();
        else
            SARTO_INFO(QStringLiteral("signed-in account changed"));
        return;
    }
    const QVariant reasonCode = result.value(QStringLiteral("reason_code"));
    if (idle) {
        // Reported for no request: a check asked since is not the ban's, and goes on.
        KPrivilegeAuthShared::postEvent(QStringLiteral("ai_createrequest"), buildReportFields(QVariantMap()));
        HostPrivilegeResource::CheckAIPrivilegeForbid(
            KPrivilegeAuthShared::banNotice(QVariantMap(), reasonCode.toInt()));
        return;
    }
    // Copied because handleCheckAIServerResult below clears m_current and may already start the
    // next check, while the notice still needs the parameters of this one.
    const QVariantMap params = m_current.params;
    QVariantMap answer = makeCheckResult(reasonCode.toInt(), QStringLiteral("use banned"),
                                         flagOf(result, "is_sign_privacy"), false, false);
    answer.insert(QStringLiteral("limit_code"), limitCode);
    handleCheckAIServerResult(false, answer);
    HostPrivilegeResource::CheckAIPrivilegeForbid(
        KPrivilegeAuthShared::banNotice(params, reasonCode.toInt()));
}

// Opens the verification page for the running check and then watches its dialog. The result comes
// in through notifyCheckAIServerAccessResult.
void KUserCheckAIServer::verifyPrivicy(const QString &url, const QVariantMap &result)
{
    SARTO_INFO(QStringLiteral("verify privacy"));
    // The reply comes first and the check's own parameters replace keys of the same name. The
    // fixed entries below are inserted last and win over both.
    QVariantMap pageParams = result;
    for (auto it = m_current.params.cbegin(); it != m_current.params.cend(); ++it)
        pageParams.insert(it.key(), it.value());
    pageParams.insert(QStringLiteral("wintrack_id"), newUuidHex());
    pageParams.insert(QStringLiteral("isTipBox"), false);
    pageParams.insert(QStringLiteral("mode"), QStringLiteral("realname_privacy"));
    pageParams.insert(QStringLiteral("isNewRealName"), true);
    // Showing the page is a direct call, during which the check can end. Without the comparison
    // below, the watch would be set for whatever runs next.
    const quint64 serial = m_serial;
    showAuthPrivilegeWebWidget(url, pageParams);
    if (serial != m_serial)
        return;
    QWidget *dialog = KPrivilegeAuthShared::verificationDialog();
    if (dialog && dialog->isVisible() && parent())
        QMetaObject::invokeMethod(parent(), "notifyPrivilegeAuthDlgShow", Qt::DirectConnection);
    // The failure is built now, while the reply is at hand, and is used only if the page goes
    // without a result.
    waitForVerificationPage(makeCheckResult(intOf(result, "reason_code"),
                                            QStringLiteral("verification page ended without result"),
                                            flagOf(result, "is_sign_privacy"), false, false));
}

void KUserCheckAIServer::showAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params)
{
    if (!parent())
        return;
    SARTO_INFO(QStringLiteral("privilege auth: show auth webwidget url:%1").arg(url));
    QString requestId;
    QMetaObject::invokeMethod(parent(), "showAuthPrivilegeWebWidget", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, requestId), Q_ARG(QString, url),
                              Q_ARG(QVariantMap, params), Q_ARG(QObject *, this),
                              Q_ARG(QString, QStringLiteral("onShowAuthPrivilegeWebWidgetFinished")));
}

void KUserCheckAIServer::waitForVerificationPage(const QVariantMap &failure)
{
    // The page answers through the manager; a dialog that goes without that answer ends the request.
    QWidget *dialog = KPrivilegeAuthShared::verificationDialog();
    // With no dialog to watch, nothing later would end the check, so it fails at once.
    if (!dialog) {
        handleCheckAIServerResult(false, failure);
        return;
    }
    const quint64 serial = m_serial;
    m_pageWatch = connect(dialog, &QObject::destroyed, this, [this, serial, failure] {
        if (m_busy != 1 || serial != m_serial)
            return;
        // At unload the gate takes its dialog first: the request ends with its waiting callers dropped
        // uncalled, as the gate's own, and nothing further is sent.
        if (KUserCertificationManager::instance()->isClosing()) {
            // Emptied first, because finishCurrentRequest would otherwise send the next waiting
            // check.
            m_queue.clear();
            finishCurrentRequest();
            return;
        }
        // The dialog closes itself at a sign-in change.
        if (accountChanged()) {
            endForChangedAccount();
            return;
        }
        handleCheckAIServerResult(false, failure);
    });
}

// Only logs. The check's outcome is taken from notifyCheckAIServerAccessResult, so nothing is
// ended here.
void KUserCheckAIServer::onShowAuthPrivilegeWebWidgetFinished(bool result)
{
    SARTO_INFO(QStringLiteral("result: %1").arg(KSartoEntryUtil::flagText(result)));
}

// Takes the result reported from outside, such as the verification page's. It leads to the local
// access check, to a ban if limit_code is above 0, or to the answer as given.
void KUserCheckAIServer::notifyCheckAIServerAccessResult(bool ok, const QVariantMap &result)
{
    SARTO_INFO(QStringLiteral("ok: %1").arg(KSartoEntryUtil::flagText(ok)));
    // A ban is already queued and will answer; a second report must not end the check before it.
    if (m_waitingForBan)
        return;
    if (m_busy == 1 && accountChanged()) {
        endForChangedAccount();
        return;
    }
    if (flagOf(result, "is_need_checkAIAccess")) {
        triggerCheckAIAccess();
        return;
    }
    const int limitCode = intOf(result, "limit_code");
    if (limitCode > 0) {
        // Bound to the request it was reported for, whose reply or time-out can then no longer end it first;
        // or reported while idle, when a check asked before it runs is not the ban's.
        const quint64 serial = m_serial;
        const bool idle = m_busy != 1;
        const QString userId = idle ? KSartoEntryUtil::currentUserId() : m_currentUserId;
        if (!idle) {
            // From here until the ban runs, further reports and login results are ignored, and the
            // page watch and the pending request are cut off, so that the ban is what answers.
            m_waitingForBan = true;
            disconnect(m_pageWatch);
            if (m_request)
                m_request->abortRequest();
        }
        // Queued, so the ban runs from the event loop after the reporting caller has returned.
        // With this object as context, the call is dropped if the object is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, serial, idle, userId, result, limitCode] { ban(serial, idle, userId, result, limitCode); },
            Qt::QueuedConnection);
        return;
    }
    handleCheckAIServerResult(ok, result);
}

void KUserCheckAIServer::reportRequestResult(const QString &result, const QString &reason)
{
    QVariantMap fields = buildReportFields(m_current.params);
    fields.insert(QStringLiteral("result"), result);
    // A success carries no reason, and the field is then left out altogether.
    if (!reason.isEmpty())
        fields.insert(QStringLiteral("fail_reason"), reason);
    KPrivilegeAuthShared::postEvent(QStringLiteral("ai_requestresult"), fields);
}

// The listed keys are present in every report, as empty strings where the parameter is missing,
// while ai_theme is added only when it has a value. track_id is drawn anew on each call.
QVariantMap KUserCheckAIServer::buildReportFields(const QVariantMap &params)
{
    QVariantMap fields;
    for (const char *key : {"comp", "ai_app", "ai_type", "open_position", "product_name", "intention_code"})
        fields.insert(QLatin1String(key), params.value(QLatin1String(key)).toString());
    const QString theme = params.value(QStringLiteral("ai_theme")).toString();
    if (!theme.isEmpty())
        fields.insert(QStringLiteral("ai_theme"), theme);
    fields.insert(QStringLiteral("track_id"), newUuidHex());
    fields.insert(QStringLiteral("source"), QStringLiteral("limited"));
    return fields;
}

// Gives answers built here the same five keys, whatever ended the check. The ban adds limit_code
// to them.
QVariantMap KUserCheckAIServer::makeCheckResult(int reasonCode, const QString &msg, bool isSignPrivacy,
                                                bool aiAvailable, bool canContinue)
{
    return {{QStringLiteral("ai_available"), aiAvailable},
            {QStringLiteral("can_continue"), canContinue},
            {QStringLiteral("reason_code"), reasonCode},
            {QStringLiteral("is_sign_privacy"), isSignPrivacy},
            {QStringLiteral("msg"), msg}};
}

// The first match in list order wins. Without an IPv4 address other than loopback, the result is a
// null address, which localAddressTag tests for.
QHostAddress KUserCheckAIServer::firstLocalIPv4Address(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &address : addresses) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    return QHostAddress();
}

QString KUserCheckAIServer::localAddressTag(const QList<QHostAddress> &addresses)
{
    const QHostAddress address = firstLocalIPv4Address(addresses);
    // Without an address a random number from 0 to 999999 takes its place, padded to six digits:
    // 42 becomes 000042.
    if (address.isNull())
        return QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10,
                                        QLatin1Char('0'));
    // Only the last two bytes are used: 0x01 and 0x17 give the tag 1.23.
    const quint32 ip = address.toIPv4Address();
    return QStringLiteral("%1.%2").arg((ip >> 8) & 0xff).arg(ip & 0xff);
}

QString KUserCheckAIServer::localAddressTag()
{
    // Worked out at the first call and kept while the process runs, so a later network change does
    // not alter it and a random tag stays the same too.
    static const QString tag = localAddressTag(QNetworkInterface::allAddresses());
    return tag;
}

// Joins the time in milliseconds, the address tag and the first 12 of 32 random hex digits, for
// example 1000_1.23_0f3a9c1b2d4e. The random part keeps ids apart that are made within the same
// millisecond.
QString KUserCheckAIServer::generateRequestId()
{
    return QStringLiteral("%1_%2_%3")
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(localAddressTag(), newUuidHex().left(12));
}
