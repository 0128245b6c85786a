// The can-use checks, one in flight at a time: the queue, the request, the decision on its answer (success,
// ban, verification page, login, failure) and the one answer each caller gets.
#include "ksartoentryaitips.h"
#include "access/privilegeauthrequest.h"
#include "host/hostaccountsdk.h"
#include "host/hostfunctions.h"
#include "host/uikit/vanetoastwidget.h"
#include "kaccountcallbacktask.h"
#include "kprivilegeauthshared.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QJsonDocument>
#include <QUuid>
#include <QWidget>

namespace
{
QString newRequestId()
{
    return QUuid::createUuid().toString();
}

QString newTrackId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

using KPrivilegeAuthShared::accessResult;
using KPrivilegeAuthShared::networkErrorText;

// An answer decided from a service answer also carries its post-authentication flag.
QVariantMap serviceResult(bool available, int reasonCode, bool isSignPrivacy, const QString &msg,
                          bool isPostAuth)
{
    QVariantMap result = accessResult(available, reasonCode, isSignPrivacy, msg);
    result.insert(QStringLiteral("is_post_auth"), isPostAuth);
    return result;
}

} // namespace

bool KSartoEntryAiTips::checkAIAccess(const QVariantMap &params, QObject *receiver, const QString &slotName)
{
    m_checkAccessItems.append({params, receiver, slotName, KSartoEntryUtil::currentUserId()});
    return processCheckAIAccess();
}

bool KSartoEntryAiTips::processCheckAIAccess()
{
    // One loop takes the queue: a check answered at once (another user's, a missing parameter) returns here
    // rather than starting the next one inside its own answer.
    if (m_inCheckLoop)
        return true;
    m_inCheckLoop = true;
    while (!m_isChecking && !m_checkAccessItems.isEmpty())
        startNextCheck();
    m_inCheckLoop = false;
    return true;
}

void KSartoEntryAiTips::startNextCheck()
{
    m_isChecking = true;
    ++m_checkSerial;
    const CheckAccessItem item = m_checkAccessItems.takeFirst();
    m_checkReceiver = item.receiver;
    m_checkSlotName = item.slotName;
    m_checkUserId = item.userId;
    QVariantMap params = item.params;
    // Asked while another user was signed in: not sent for this one.
    if (endIfUserChanged())
        return;

    if (ambrel::isSupported(kHostIntranetEdition)) {
        notifyCheckAIAccessResult(true, accessResult(true, 0, true, QStringLiteral("success")));
        return;
    }
    if (!m_privilegeAuthRequest)
        m_privilegeAuthRequest = new PrivilegeAuthRequest(this);

    SARTO_INFO(QStringLiteral("privilege auth params %1")
                   .arg(QString::fromUtf8(
                       QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact))));

    if (!params.contains(QStringLiteral("product_name")) ||
        !params.contains(QStringLiteral("intention_code"))) {
        notifyCheckAIAccessResult(
            false, accessResult(false, 0, false,
                                QStringLiteral("Parameter validation failed, missing product_name or "
                                               "intention_code.")));
        return;
    }

    const bool isPostAuth = params.value(QStringLiteral("is_post_auth")).toBool();
    params.insert(QStringLiteral("is_post_auth_client"), isPostAuth);
    params.remove(QStringLiteral("is_post_auth"));

    const QString openPosition = params.value(QStringLiteral("open_position")).toString();
    if (!params.contains(QStringLiteral("position")))
        params.insert(QStringLiteral("position"), params.value(QStringLiteral("intention_code")).toString() +
                                                      QLatin1Char('_') + openPosition);

    QVariantMap report;
    const auto text = [&params](const char *key) { return params.value(QLatin1String(key)).toString(); };
    report.insert(QStringLiteral("comp"), text("comp"));
    report.insert(QStringLiteral("ai_app"), text("ai_app"));
    report.insert(QStringLiteral("ai_type"),
                  openPosition == QLatin1String("tab_start") ? QStringLiteral("ZEL_AI") : text("ai_type"));
    report.insert(QStringLiteral("open_position"), openPosition);
    report.insert(QStringLiteral("product_name"), text("product_name"));
    report.insert(QStringLiteral("intention_code"), text("intention_code"));
    report.insert(QStringLiteral("from"), QStringLiteral("realname"));
    report.insert(QStringLiteral("mode"), text("mode"));
    if (!text("ai_theme").isEmpty())
        report.insert(QStringLiteral("ai_theme"), text("ai_theme"));
    report.insert(QStringLiteral("is_post_auth_client"), isPostAuth);
    const QString trackId = text("track_id");
    report.insert(QStringLiteral("track_id"), isPostAuth || !trackId.isEmpty() ? trackId : newTrackId());

    const bool showErrorToast = params.contains(QStringLiteral("show_error_toast"))
                                    ? params.value(QStringLiteral("show_error_toast")).toBool()
                                    : true;

    m_privilegeAuthRequest->sendPrivilegeRequest(newRequestId(), params);

    // One pair of handlers at a time, bound to this check: a call posted for an earlier check is dropped.
    disconnect(m_privilegeAuthRequest, nullptr, this, nullptr);
    const CheckBinding binding{m_checkSerial, params, report, showErrorToast};
    connect(
        m_privilegeAuthRequest, &PrivilegeAuthRequest::sigPrivilegeAuthFinished, this,
        [this, binding](bool aiAvailable, bool isPostAuthAnswer, const QString &url,
                        const QVariantMap &data) {
            onPrivilegeAuthFinished(binding, aiAvailable, isPostAuthAnswer, url, data);
        },
        Qt::QueuedConnection);
    connect(
        m_privilegeAuthRequest, &PrivilegeAuthRequest::sigPrivilegeAuthError, this,
        [this, binding](int code, const QString &msg) { onPrivilegeAuthError(binding, code, msg); },
        Qt::QueuedConnection);
}

void KSartoEntryAiTips::notifyCheckAIAccessResult(bool ok, const QVariantMap &answer)
{
    // Whoever decided it (a page's report, too), an answer is for the user the check was asked for only.
    const bool userChanged = m_isChecking && KPrivilegeAuthShared::isUserChanged(m_checkUserId);
    const QVariantMap result = userChanged ? KPrivilegeAuthShared::accountChangedResult() : answer;
    ok = ok && !userChanged;
    disconnect(m_pageWatch);
    // A check can end before its reply (a page report): its request goes with it.
    if (m_privilegeAuthRequest)
        m_privilegeAuthRequest->abortRequest();
    if (m_checkReceiver) {
        const bool invoked = KAnswerChannel(m_checkReceiver, m_checkSlotName).answer(ok, result);
        SARTO_INFO(QStringLiteral("privilege auth: user:%1 invokeMethod slotName: %2 result:%3 status:%4")
                       .arg(m_userId, m_checkSlotName, KSartoEntryUtil::flagText(ok),
                            KSartoEntryUtil::flagText(invoked)));
    }
    m_checkReceiver.clear();
    m_checkSlotName.clear();
    m_checkUserId.clear();
    m_isChecking = false;
    m_loginRetryCount = 0;
    processCheckAIAccess();
}

void KSartoEntryAiTips::onPrivilegeAuthFinished(const CheckBinding &binding, bool aiAvailable,
                                                bool isPostAuth, const QString &url, const QVariantMap &data)
{
    if (!isCurrentCheck(binding.serial) || endIfUserChanged())
        return;
    QVariantMap report = binding.reportFields;
    report.insert(QStringLiteral("is_post_auth_server"), isPostAuth);
    reportEvent(QStringLiteral("ai_createrequest"), report);

    QVariantMap params = binding.params;
    params.insert(QStringLiteral("is_post_auth_server"), isPostAuth);
    if (isPostAuth)
        params.insert(QStringLiteral("position"),
                      params.value(QStringLiteral("position")).toString() + QStringLiteral("_postAuth"));

    handlePrivilegeAuthResult(aiAvailable, url,
                              {{QStringLiteral("run_params"), params},
                               {QStringLiteral("response_params"), data},
                               {QStringLiteral("report_params"), report}});

    QWidget *dialog = KPrivilegeAuthShared::verificationDialog();
    if (dialog && dialog->isVisible() && parent())
        QMetaObject::invokeMethod(parent(), "notifyPrivilegeAuthDlgShow", Qt::DirectConnection);
}

void KSartoEntryAiTips::onPrivilegeAuthError(const CheckBinding &binding, int code, const QString &msg)
{
    if (!isCurrentCheck(binding.serial) || endIfUserChanged())
        return;
    if (binding.showErrorToast)
        showNetworkErrorToast();
    reportEvent(QStringLiteral("ai_createrequest"), binding.reportFields);
    QVariantMap result = binding.reportFields;
    result.insert(QStringLiteral("result"), QStringLiteral("fail"));
    result.insert(QStringLiteral("fail_reason"), msg.isEmpty() ? QStringLiteral("networkerror") : msg);
    reportEvent(QStringLiteral("ai_requestresult"), result);
    notifyCheckAIAccessResult(false, accessResult(false, 0, false, networkErrorText(code, msg)));
}

bool KSartoEntryAiTips::endIfUserChanged()
{
    if (!KPrivilegeAuthShared::isUserChanged(m_checkUserId))
        return false;
    SARTO_INFO(
        QStringLiteral("privilege auth: the account changed, the check ends unanswered by the service"));
    notifyCheckAIAccessResult(false, KPrivilegeAuthShared::accountChangedResult());
    return true;
}

void KSartoEntryAiTips::handlePrivilegeAuthResult(bool aiAvailable, const QString &url,
                                                  const QVariantMap &context)
{
    const QVariantMap runParams = context.value(QStringLiteral("run_params")).toMap();
    const QVariantMap response = context.value(QStringLiteral("response_params")).toMap();
    const QVariantMap report = context.value(QStringLiteral("report_params")).toMap();
    const int limitCode = response.value(QStringLiteral("limit_code")).toInt();
    const bool isSignPrivacy = response.value(QStringLiteral("is_sign_privacy")).toBool();
    const int reasonCode = response.value(QStringLiteral("reason_code")).toInt();
    const bool isPostAuth = runParams.value(QStringLiteral("is_post_auth_server")).toBool();
    SARTO_INFO(QStringLiteral("privilege auth: aiAvailable:%1, reason_code: %2, limit_code: %3, url:%4")
                   .arg(KSartoEntryUtil::flagText(aiAvailable), QString::number(reasonCode),
                        QString::number(limitCode), url));

    if (url.isEmpty() && limitCode > 0) {
        QVariantMap fields = report;
        fields.insert(QStringLiteral("result"), QStringLiteral("fail"));
        fields.insert(QStringLiteral("fail_reason"), QStringLiteral("blacklist"));
        reportEvent(QStringLiteral("ai_requestresult"), fields);
        QVariantMap result =
            serviceResult(false, reasonCode, isSignPrivacy, QStringLiteral("use banned"), isPostAuth);
        result.insert(QStringLiteral("limit_code"), limitCode);
        notifyCheckAIAccessResult(false, result);
        HostPrivilegeResource::CheckAIPrivilegeForbid(
            KPrivilegeAuthShared::banNotice(runParams, response.value(QStringLiteral("reason_code"))));
        return;
    }

    if (!aiAvailable || !url.isEmpty()) {
        const int clientAction = response.value(QStringLiteral("client_action")).toInt();
        if (clientAction == 0) {
            QVariantMap webParams = response;
            for (auto it = runParams.cbegin(); it != runParams.cend(); ++it)
                webParams.insert(it.key(), it.value());
            webParams.insert(QStringLiteral("isTipBox"),
                             reasonCode == 2104 || reasonCode == 2105 || reasonCode == 2107);
            webParams.insert(QStringLiteral("wintrack_id"),
                             report.value(QStringLiteral("track_id")).toString());
            const quint64 serial = m_checkSerial;
            showAuthPrivilegeWebWidget(url, webParams);
            SARTO_INFO(QStringLiteral("show web widget errcode:%1 aiAvailable:%2 reasonCode:%3")
                           .arg(response.contains(QStringLiteral("error_code"))
                                    ? response.value(QStringLiteral("error_code")).toString()
                                    : QStringLiteral("No error code provided"),
                                aiAvailable ? QStringLiteral("success") : QStringLiteral("failure"),
                                QString::number(reasonCode)));
            waitForVerificationPage(
                serial, serviceResult(false, reasonCode, isSignPrivacy,
                                      QStringLiteral("verification page ended without result"), isPostAuth));
        } else if (clientAction == 1) {
            HostAccountSdk *sdk = KSartoEntryUtil::accountSdk();
            HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
            if (!account) {
                notifyCheckAIAccessResult(false, serviceResult(false, reasonCode, isSignPrivacy,
                                                               QStringLiteral("accountsdk pointer is null"),
                                                               isPostAuth));
            } else if (!account->isLoggedIn()) {
                const LoginBinding binding{m_checkSerial, reasonCode, isSignPrivacy, isPostAuth, runParams};
                const QPointer<KSartoEntryAiTips> self(this);
                sdk->login(KPrivilegeAuthShared::loginMap(
                    runParams.value(QStringLiteral("open_position")).toString(),
                    response.value(QStringLiteral("login_params")).toMap(),
                    KAccountCallbackTask::make([self, binding](const QVariantMap &loginResult) {
                        return self ? self->onAccountLoginFinished(binding, loginResult) : true;
                    })));
            } else if (++m_loginRetryCount < 2) {
                m_privilegeAuthRequest->sendPrivilegeRequest(newRequestId(), runParams);
            } else {
                const QString msg = QStringLiteral("login status from server is inconsistent with client");
                notifyCheckAIAccessResult(false,
                                          serviceResult(false, reasonCode, isSignPrivacy, msg, isPostAuth));
                SARTO_INFO(msg);
            }
        } else {
            notifyCheckAIAccessResult(false, serviceResult(false, reasonCode, isSignPrivacy,
                                                           response.value(QStringLiteral("msg")).toString(),
                                                           isPostAuth));
            SARTO_INFO(QStringLiteral("Unhandled reason code: %1").arg(reasonCode));
        }
        return;
    }

    QVariantMap fields = report;
    fields.insert(QStringLiteral("result"), QStringLiteral("success"));
    reportEvent(QStringLiteral("ai_requestresult"), fields);
    notifyCheckAIAccessResult(
        true, serviceResult(true, reasonCode, isSignPrivacy, QStringLiteral("success"), isPostAuth));
}

bool KSartoEntryAiTips::onAccountLoginFinished(const LoginBinding &binding, const QVariantMap &loginResult)
{
    if (!isCurrentCheck(binding.serial))
        return true;
    const QString result = loginResult.value(QStringLiteral("result")).toString();
    if (result != QLatin1String("ok")) {
        notifyCheckAIAccessResult(false,
                                  serviceResult(false, binding.reasonCode, binding.isSignPrivacy,
                                                QStringLiteral("%1 login").arg(result), binding.isPostAuth));
        return true;
    }
    HostAccountSdk *sdk = KSartoEntryUtil::accountSdk();
    HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
    if (!account || !account->isLoggedIn() || !m_privilegeAuthRequest) {
        notifyCheckAIAccessResult(false, serviceResult(false, binding.reasonCode, binding.isSignPrivacy,
                                                       QStringLiteral("no signed-in account after login"),
                                                       binding.isPostAuth));
        return true;
    }
    // The check's own login: from now on it is this user's.
    m_checkUserId = KSartoEntryUtil::currentUserId();
    QVariantMap params = binding.runParams;
    if (params.contains(QStringLiteral("ignore_privacy_agreement")))
        params.insert(QStringLiteral("ignore_privacy_agreement"),
                      !KSartoEntryUtil::getEverRevokedAgreement());
    m_privilegeAuthRequest->sendPrivilegeRequest(newRequestId(), params);
    return true;
}

void KSartoEntryAiTips::showAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params)
{
    SARTO_INFO(QStringLiteral("privilege auth: show auth webwidget url:%1").arg(url));
    if (!parent())
        return;
    QString requestId;
    QMetaObject::invokeMethod(parent(), "showAuthPrivilegeWebWidget", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, requestId), Q_ARG(QString, url),
                              Q_ARG(QVariantMap, params), Q_ARG(QObject *, this),
                              Q_ARG(QString, QStringLiteral("onCheckAIAccessFinish")));
}

void KSartoEntryAiTips::waitForVerificationPage(quint64 serial, const QVariantMap &failure)
{
    // The page answers through the manager; a dialog that goes without that answer ends the check.
    if (!isCurrentCheck(serial))
        return;
    QWidget *dialog = KPrivilegeAuthShared::verificationDialog();
    if (!dialog) {
        notifyCheckAIAccessResult(false, failure);
        return;
    }
    m_pageWatch = connect(dialog, &QObject::destroyed, this, [this, serial, failure] {
        if (isCurrentCheck(serial))
            notifyCheckAIAccessResult(false, failure);
    });
}

void KSartoEntryAiTips::onCheckAIAccessFinish(bool result)
{
    Q_UNUSED(result)
}

void KSartoEntryAiTips::reportEvent(const QString &eventName, const QVariantMap &fields)
{
    KPrivilegeAuthShared::postEvent(eventName, fields);
}

void KSartoEntryAiTips::showNetworkErrorToast()
{
    if (!m_errorToast) {
        m_errorToast = new VaneToastWidget(nullptr, Qt::ToolTip | Qt::WindowStaysOnTopHint);
        m_errorToast->setAttribute(Qt::WA_DeleteOnClose);
        m_errorToast->setMessageType(VaneToastWidget::NoticeMessage);
        m_errorToast->setAutoHide(true);
        m_errorToast->setAutoVisible(false);
        m_errorToast->setShowOffDuration(m_errorToast->showUpDuration());
        m_errorToast->setDefaultCloseButtonVisible(true);
    }
    SARTO_INFO(QStringLiteral("PrivilegeAuthErrorneed ShowToast %1").arg(1));
    m_errorToast->setDefaultText(tr("The network is abnormal. Check the network Settings"));
    KSartoEntryUtil::moveToCursorScreen(m_errorToast);
    m_errorToast->showToast(nullptr, Qt::AlignCenter);
}
