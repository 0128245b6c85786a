// The AI-tips reminder: its configuration per signed-in user, the gate's answers before an AI entry, the
// consent dialog it shows and the answer to the page that asked.
#include "ksartoentryaitips.h"
#include "access/dialogs/kprivilegeprivacywidget.h"
#include "access/dialogs/kvesperconfigtodialoginfo.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QJsonArray>
#include <QWidget>

namespace
{
const char *const kVesperPositionCode = "AIZELNRSR1001";
// The three window types are looked up in m_winConfigs, whose keys come from the win_type fields
// of the configuration, so the texts have to match those fields exactly.
const char *const kWinRealName = "realname";
const char *const kWinAgreement = "agreement";
const char *const kWinNoAgreement = "no_agreement";

// The reminder flow's lines: plain texts whose first placeholder is the method's qualified name.
void tipsLog(const QString &text)
{
    sartoLogPlain(QString::fromLatin1(kModuleName), text);
}

// A macro because __PRETTY_FUNCTION__ has to expand inside the logging method; within a helper
// function it would name the helper.
#define TIPS_NAME sartoQualifiedName(__PRETTY_FUNCTION__)

} // namespace

// Starts over for the account signed in now: what was known of certification and agreement is
// dropped before the configuration is asked for. Without a signed-in account nothing changes.
// While an earlier request still runs, only these fields and m_userId change, and the arriving
// data is then compared with the user it was asked for.
void KSartoEntryAiTips::retriveAiTipsData(const QString &component)
{
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    if (!account || !account->isLoggedIn())
        return;
    m_isCertified = false;
    m_certificationStatus = -1;
    m_isAcceptedProtocol = false;
    m_protocolStatus = -1;
    m_userId = account->userId();
    requestVesperConfig(component);
}

void KSartoEntryAiTips::requestVesperConfig(const QString &component)
{
    // 0 means a request is under way, and a second one is not sent. Status 1 (failed) and 2
    // (usable) both allow a new request.
    if (m_vesperStatus == 0)
        return;
    // Copied before the clearing below: onVesperConfigDataArrived passes m_component itself as the
    // argument, and clearing it would empty the reference too.
    const QString comp = component.isEmpty() ? corvo::appName().toLower() : component;
    m_component.clear();
    m_positionCode.clear();
    m_mkKey.clear();
    m_winConfigs.clear();
    m_component = comp;
    m_vesperStatus = 0;
    m_isVesperConfigValid = false;
    m_positionCode = QString::fromLatin1(kVesperPositionCode);
    // Remembers whom the request is for, since m_userId may move on to another user before the
    // data arrives.
    m_vesperUserId = m_userId;
    // The answer comes back through the method name given as text, so renaming
    // onVesperConfigDataArrived means changing this string as well.
    HostPrivilegeResource::getVesperConfigAsync(m_positionCode, QStringLiteral("pc_zel_sartoentrylite"), this,
                                                QStringLiteral("onVesperConfigDataArrived"), true, 2000,
                                                {{QStringLiteral("component"), comp}}, false);
}

void KSartoEntryAiTips::onVesperConfigDataArrived(VesperStatus status, const QList<QJsonObject> &configs)
{
    // Asked for another user: not theirs to keep, and the current user's own ask was dropped as running.
    const QString current = signedInUserId();
    if (current != m_vesperUserId) {
        // The status has to leave 0 before the request is repeated, or requestVesperConfig would
        // take the old one as still running and return.
        m_vesperStatus = 1;
        m_isVesperConfigValid = false;
        tipsLog(QStringLiteral("%1 Vesper Config data was asked for another user, dropped").arg(TIPS_NAME));
        // With nobody signed in there is no one to ask for, and the status stays at 1.
        if (!current.isEmpty())
            retriveAiTipsData(m_component);
        return;
    }
    // Only the first configuration of the list is used; an empty list counts as a failure even
    // when the status reports data.
    if (status == VesperStatusData && !configs.isEmpty()) {
        const bool usable = resolveVesperConfigData(configs.first());
        m_vesperStatus = usable ? 2 : 1;
        m_isVesperConfigValid = usable;
        return;
    }
    m_vesperStatus = 1;
    m_isVesperConfigValid = false;
    tipsLog(QStringLiteral("%1 Vesper Config data is empty or return status exception status code %2")
                .arg(TIPS_NAME)
                .arg(int(status)));
}

// Fills m_mkKey and m_winConfigs from one configuration and returns false only for an empty
// object. A missing win_set reads as an empty array, so the configuration still counts as usable,
// with no windows in it.
bool KSartoEntryAiTips::resolveVesperConfigData(const QJsonObject &config)
{
    tipsLog(QStringLiteral("%1 Vesper Config data is %2")
                .arg(TIPS_NAME, HostJsonHelper::convertQJsonToString(config)));
    if (config.isEmpty())
        return false;
    m_mkKey = config.value(QStringLiteral("mk_key")).toString();
    const QJsonArray winSet = config.value(QStringLiteral("win_set")).toArray();
    for (const QJsonValue &value : winSet) {
        const QJsonObject winConfig = value.toObject();
        const QString winType = winConfig.value(QStringLiteral("win_type")).toString();
        // Entries without a type cannot be looked up and are skipped. For a type given twice the
        // later entry replaces the earlier one.
        if (!winType.isEmpty())
            m_winConfigs.insert(winType, winConfig);
    }
    return true;
}

// Returns true when no flow was started: the receiver is then not stored and gets no answer from
// here. Returns false once the certification query has been issued; receiver and slot name are
// then kept for notifyAiTipsResult.
bool KSartoEntryAiTips::handleUserAitrigger(const QVariantMap &params, QObject *receiver,
                                            const QString &slotName)
{
    if (!isVesperConfigValid()) {
        tipsLog(QStringLiteral("%1 user:%2 vesper config is not valid").arg(TIPS_NAME, m_userId));
        // The configuration is asked for the signed-in assistant account only.
        const QString lack =
            KSartoEntryUtil::accountLack(QString::fromLatin1(KSartoEntryUtil::kSartoClientId));
        if (!lack.isEmpty())
            SARTO_WARNING(QStringLiteral("refused: %1").arg(lack));
        return true;
    }
    // The order matters for the log text below, which fills %2 to %6 from the values by position.
    // A missing key adds an empty string, so there are five values in any case and at(4) is valid.
    static const char *const keys[] = {"entryId", "comp", "ai_app", "ai_type", "open_position"};
    bool complete = true;
    QStringList values;
    for (const char *key : keys) {
        complete = complete && params.contains(QLatin1String(key));
        values.append(params.value(QLatin1String(key)).toString());
    }
    if (!complete) {
        tipsLog(QStringLiteral("%1 runParams is not valid, entryId=%2, comp=%3, ai_app=%4, ai_type=%5, "
                               "open_position=%6")
                    .arg(TIPS_NAME, values.at(0), values.at(1), values.at(2), values.at(3), values.at(4)));
        return true;
    }
    // A new trigger ends the earlier flow: its dialog goes, and a caller it replaces is told at once that it
    // goes on without a reminder answer.
    closeConsentDialog();
    if (m_tipsReceiver) {
        tipsLog(QStringLiteral("%1 user:%2 a later trigger replaces the waiting caller")
                    .arg(TIPS_NAME, m_userId));
        // Has to run before the new receiver is stored, because it answers and then clears
        // m_tipsReceiver and m_tipsSlotName.
        notifyAiTipsResult(false);
    }
    retriveCertificationData();
    m_runParams = params;
    m_tipsReceiver = receiver;
    m_tipsSlotName = slotName;
    return false;
}

// First step of the flow: certification, then agreement, then the window. The gate is the parent
// object, reached by method name, so the flow goes no further when there is no parent or the call
// fails.
void KSartoEntryAiTips::retriveCertificationData()
{
    tipsLog(TIPS_NAME);
    m_certificationStatus = 0;
    m_isCertified = false;
    m_certRequestId.clear();
    // The request id is written when the call returns, so an answer has to come after that to
    // match it.
    if (!parent() ||
        !QMetaObject::invokeMethod(parent(), "queryUserCertification", Qt::DirectConnection,
                                   Q_RETURN_ARG(QString, m_certRequestId), Q_ARG(QObject *, this),
                                   Q_ARG(QString, QStringLiteral("onQueryUserCertification"))))
        tipsLog(QStringLiteral("%1: no gate to ask").arg(TIPS_NAME));
}

void KSartoEntryAiTips::onQueryUserCertification(const QString &requestId, bool isSuccess, bool isCertified)
{
    // A new query clears the id and gets its own, so a late answer to an earlier query is dropped
    // here and cannot overwrite the newer state.
    if (requestId != m_certRequestId) {
        tipsLog(QStringLiteral("%1: requestId is not matched").arg(TIPS_NAME));
        return;
    }
    if (!isSuccess) {
        tipsLog(QStringLiteral("%1: network error").arg(TIPS_NAME));
        // Status 1 stops the flow: the agreement is not asked for, and onHandleUserAitrigger goes
        // on only with 2.
        m_certificationStatus = 1;
        m_isCertified = false;
        return;
    }
    m_certificationStatus = 2;
    m_isCertified = isCertified;
    tipsLog(QStringLiteral("%1: user:%2 requestId:%3 ok:%4 isCertified:%5")
                .arg(TIPS_NAME, m_userId, requestId, KSartoEntryUtil::flagText(isSuccess),
                     KSartoEntryUtil::flagText(isCertified)));
    // Asked whatever isCertified says, since onHandleUserAitrigger needs both statuses at 2 even
    // when it then picks the real-name window.
    retriveProtocolData();
}

void KSartoEntryAiTips::retriveProtocolData()
{
    tipsLog(TIPS_NAME);
    m_protocolStatus = 0;
    m_isAcceptedProtocol = false;
    m_protocolRequestId.clear();
    // Same pattern as the certification query: direct call, id taken from the return value, answer
    // by method name. The first argument is left empty.
    if (!parent() || !QMetaObject::invokeMethod(parent(), "queryIsAcceptedProtocol", Qt::DirectConnection,
                                                Q_RETURN_ARG(QString, m_protocolRequestId),
                                                Q_ARG(QString, QString()), Q_ARG(QObject *, this),
                                                Q_ARG(QString, QStringLiteral("onQueryIsAcceptedProtocol"))))
        tipsLog(QStringLiteral("%1: no gate to ask").arg(TIPS_NAME));
}

void KSartoEntryAiTips::onQueryIsAcceptedProtocol(const QString &requestId, bool isSuccess, bool isAccepted)
{
    if (requestId != m_protocolRequestId) {
        tipsLog(QStringLiteral("%1: requestId is not matched").arg(TIPS_NAME));
        return;
    }
    if (!isSuccess) {
        tipsLog(QStringLiteral("%1: network error").arg(TIPS_NAME));
        m_protocolStatus = 1;
        m_isAcceptedProtocol = false;
        return;
    }
    m_protocolStatus = 2;
    m_isAcceptedProtocol = isAccepted;
    tipsLog(QStringLiteral("%1: user:%2 requestId:%3 ok:%4 isAccepted:%5")
                .arg(TIPS_NAME, m_userId, requestId, KSartoEntryUtil::flagText(isSuccess),
                     KSartoEntryUtil::flagText(isAccepted)));
    emit sigHandleUserAitrigger();
}

// Chooses the window from the two finished answers and shows it. It returns without a dialog if
// either query is unfinished or failed, or if the configuration has no entry for the chosen type.
void KSartoEntryAiTips::onHandleUserAitrigger()
{
    if (m_certificationStatus != 2 || m_protocolStatus != 2) {
        tipsLog(QStringLiteral("%1: certification status %2, protocol status %3")
                    .arg(TIPS_NAME)
                    .arg(m_certificationStatus)
                    .arg(m_protocolStatus));
        return;
    }
    // Certification comes first: an uncertified user gets "realname" even with the agreement
    // accepted. Certified but not accepted gives "agreement"; certified and accepted gives
    // "no_agreement".
    const QString winType = QString::fromLatin1(!m_isCertified          ? kWinRealName
                                                : !m_isAcceptedProtocol ? kWinAgreement
                                                                        : kWinNoAgreement);
    const QJsonObject winConfig = m_winConfigs.value(winType);
    if (winConfig.isEmpty()) {
        tipsLog(QStringLiteral("%1: vesper config miss wintype %2").arg(TIPS_NAME, winType));
        return;
    }
    tipsLog(QStringLiteral("%1 showDialog wintype:%2 ").arg(TIPS_NAME, winType));
    PrivacyDialogInfo info;
    KVesperConfigToDialogInfo::convert(winConfig, info);
    info.isAgreementCase = winType == QLatin1String(kWinAgreement);

    const bool realName = winType == QLatin1String(kWinRealName);
    // The switch counts for the real-name window only: certification then opens directly, with no
    // consent dialog before it.
    if (realName && info.originalSwitch) {
        showCertificationWidget();
        return;
    }
    showConsentDialog(winConfig, info, realName);
}

// Opens a dialog and makes it the current one. m_consentDialogs may hold several that have not
// gone yet, while only the one in m_consentDialog may have its answer acted on.
void KSartoEntryAiTips::showConsentDialog(const QJsonObject &winConfig, const PrivacyDialogInfo &info,
                                          bool realName)
{
    HostApplication *app = HostApplication::instance();
    auto *dialog = new KPrivilegePrivacyWidget(winConfig, m_runParams, app ? app->mainWindow() : nullptr);
    if (!realName)
        dialog->setVesperResource(m_positionCode, m_mkKey);
    // Kept until it has gone, answered or not: the unload takes whatever is still there.
    m_consentDialogs.removeAll(nullptr);
    m_consentDialogs.append(dialog);
    m_consentDialog = dialog;
    // Shown to this user: a confirmation is theirs only.
    const QString shownTo = signedInUserId();
    // Connected before opening, so that no answer is missed. The ids and the configuration are
    // captured by value, as the references passed in end with this call.
    connect(dialog, &KPrivilegePrivacyWidget::sigAnswered, this,
            [this, dialog, shownTo, realName, privacyIds = info.privacyIds, winConfig](bool confirmed) {
                onConsentAnswered(dialog, confirmed, shownTo, realName, privacyIds, winConfig);
            });
    dialog->openWithInfo(info);
}

void KSartoEntryAiTips::onConsentAnswered(KPrivilegePrivacyWidget *dialog, bool confirmed,
                                          const QString &shownTo, bool realName, const QString &privacyIds,
                                          const QJsonObject &winConfig)
{
    // A dialog that was closed or replaced by a later trigger is no longer the current one, and
    // its answer is ignored.
    if (dialog != m_consentDialog)
        return;
    m_consentDialog.clear();
    if (!confirmed)
        return;
    if (signedInUserId() != shownTo) {
        tipsLog(QStringLiteral("%1 the account changed while the dialog was open: nothing signed, no action")
                    .arg(TIPS_NAME));
        return;
    }
    if (realName)
        showCertificationWidget();
    else
        showAiPrivilegeWidget(privacyIds, winConfig);
}

void KSartoEntryAiTips::closeConsentDialog()
{
    // Its flow has ended: it goes as closed, and its answer counts for nothing.
    if (KPrivilegePrivacyWidget *dialog = m_consentDialog.data()) {
        // Cleared before reject(), so that an answer sent from within it fails the comparison in
        // onConsentAnswered.
        m_consentDialog.clear();
        dialog->reject();
    }
}

void KSartoEntryAiTips::showCertificationWidget()
{
    tipsLog(TIPS_NAME);
    // Kept for onCertificationFinish, which drops the result if another user is signed in by then.
    m_certificationUserId = signedInUserId();
    QString requestId;
    if (!parent() ||
        !QMetaObject::invokeMethod(
            parent(), "showCertificationWidget", Qt::DirectConnection, Q_RETURN_ARG(QString, requestId),
            Q_ARG(QString, m_runParams.value(QStringLiteral("entryId")).toString()), Q_ARG(QObject *, this),
            Q_ARG(QString, QStringLiteral("onCertificationFinish"))))
        tipsLog(QStringLiteral("%1: no gate to ask").arg(TIPS_NAME));
}

void KSartoEntryAiTips::onCertificationFinish(bool result)
{
    tipsLog(QStringLiteral("%1 success certification:%2").arg(TIPS_NAME, KSartoEntryUtil::flagText(result)));
    if (signedInUserId() != m_certificationUserId)
        return;
    // Finished with either result: 2 says that the answer is known, and m_isCertified carries what
    // it was.
    m_certificationStatus = 2;
    m_isCertified = result;
}

// Runs after a confirmation in a window other than the real-name one. The ids only go into the
// log; what gets signed is decided in requestAgreePrivacy. The button's action follows without
// waiting for the signing's answer.
void KSartoEntryAiTips::showAiPrivilegeWidget(const QString &privacyIds, const QJsonObject &winConfig)
{
    if (!m_isAcceptedProtocol) {
        tipsLog(
            QStringLiteral("%1 user:%2 request agree privacy id %3").arg(TIPS_NAME, m_userId, privacyIds));
        requestAgreePrivacy();
    }
    HostPrivilegeResource::afterClickVesperInfo(winConfig.value(QStringLiteral("button_config")).toObject());
    tipsLog(QStringLiteral("%1 user:%2 afterClickVesperInfo success").arg(TIPS_NAME, m_userId));
}

// Answers the waiting page once: the receiver is cleared afterwards, so a further call returns at
// the first check until a new trigger stores another.
void KSartoEntryAiTips::notifyAiTipsResult(bool ok)
{
    if (!m_tipsReceiver)
        return;
    const bool invoked = KAnswerChannel(m_tipsReceiver, m_tipsSlotName).answer(ok);
    tipsLog(QStringLiteral("%1 user:%2 invokeMethod slotName: %3 result:%4 status:%5")
                .arg(TIPS_NAME, m_userId, m_tipsSlotName, KSartoEntryUtil::flagText(ok),
                     KSartoEntryUtil::flagText(invoked)));
    m_tipsReceiver = nullptr;
    m_tipsSlotName.clear();
}
