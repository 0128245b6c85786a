// The manager's fronts for the gate, the access checks, the AI settings window and the brand
// configuration.
#include "ksartoentrymgr.h"
#include "access/ksartoentryaitips.h"
#include "access/kusercheckaiserver.h"
#include "gate/kuseragreementmanager.h"
#include "gate/kusercertificationproxy.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "ipc/wire/nimbekwiretypes.h"
#include "ksartoentrymgr_p.h"
#include "module/kanswerchannel.h"
#include "module/kboundedjson.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QApplication>
#include <QPointer>
#include <functional>

namespace
{

// The gate dialogs' result callback of the fronts: the manager's signal, then the caller's slot, queued.
// agreementSource is set for the agreement dialog, whose lines carry it.
std::function<void(bool)> forwardCertificationResult(KSartoEntryMgr *manager, const char *front,
                                                     QObject *receiver, const QString &slotName,
                                                     const QString *agreementSource)
{
    // The dialog may outlive the manager. The guarded pointer then reads null and only the signal
    // is skipped, while the receiver still gets its answer.
    const QPointer<KSartoEntryMgr> mgr(manager);
    const KAnswerChannel channel(receiver, slotName);
    const bool agreement = agreementSource != nullptr;
    // Copied by value because agreementSource points at the caller's argument, which may be gone
    // when the dialog answers. The pointer itself is read only during this call.
    const QString source = agreement ? *agreementSource : QString();
    // front is captured as a bare pointer, so it must outlive the dialog. The callers pass
    // __PRETTY_FUNCTION__, which has static storage; the characters of a temporary string would
    // dangle here.
    return [mgr, front, channel, agreement, source](bool result) {
        if (agreement)
            sartoLog(front, KLogLevel::Info,
                     QStringLiteral("callback, slotName: %1").arg(channel.slotName()));
        // Emitted whether or not the receiver still lives, so listeners to the signal learn the
        // result either way. A slot run by this emit could delete the receiver, which is why the
        // channel is tested after it and not before.
        if (mgr)
            emit mgr->sigCertificationFinish(result);
        if (!channel.isAlive()) {
            sartoLog(front, KLogLevel::Info,
                     agreement ? QStringLiteral("receiver is nullptr, slotName: %1, source: %2")
                                     .arg(channel.slotName(), source)
                               : QStringLiteral("receiver is nullptr"));
            return;
        }
        if (!channel.answer(result))
            sartoLog(front, KLogLevel::Info,
                     QStringLiteral("invokeMethod slotName: %1 error").arg(channel.slotName()));
    };
}

// A window-modal or application-modal host dialog blocks every other window: a gate dialog opened while
// one is up must be its child to take input.
QWidget *gateDialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // Without a modal widget the main window is the parent. The result is null when there is no
    // application object, and the dialog then opens without a parent.
    HostApplication *app = HostApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

// The message for the suite's cloud service that shows or closes the AI settings window.
zel::tarn::TarnIpcArg buildTarnIpcArg(const QVariantMap &params)
{
    zel::tarn::TarnIpcArg arg;
    // A key that is absent from params gives an empty string here, not an error, so an incomplete
    // map still produces a message.
    arg.nameSpace = params.value(QStringLiteral("nameSpace")).toString().toStdString();
    arg.method = params.value(QStringLiteral("method")).toString().toStdString();
    const QVariant extra = params.value(QStringLiteral("extraArg"));
    // An absent, null or non-map extraArg leaves argMap empty. The message is built all the same.
    if (extra.isValid() && !extra.isNull() && extra.canConvert<QVariantMap>()) {
        const QVariantMap extraMap = extra.toMap();
        // Values travel as text only: a number 2 arrives as "2" and true as "true". A nested map
        // has no string form in QVariant and arrives as an empty string, so extraArg has to be
        // flat.
        for (auto it = extraMap.cbegin(); it != extraMap.cend(); ++it)
            arg.argMap[it.key().toStdString()] = it.value().toString().toStdString();
    }
    return arg;
}

// The proxy copies the argument through the host's meta-type of that name before it returns; the module
// registers no meta-type of its own for it.
KUserAgreementManager *agreementManager(KSartoEntryMgrFronts &fronts, KSartoEntryMgr *manager)
{
    // Made on first use with the manager as its argument, then shared by the revoke call and both
    // hasEverRevoked accessors. Callers can use the returned pointer without a null test.
    if (!fronts.agreementMgr)
        fronts.agreementMgr = new KUserAgreementManager(manager);
    return fronts.agreementMgr;
}

// A caller's map is turned into JSON further on (a request body, a page's address): one the bounded
// conversion would refuse enters no queue and opens nothing. The warning names the front.
bool refuseUnboundedParams(const char *front, const QVariantMap &params, QString *error)
{
    if (KBoundedJson::withinLimits(params, error))
        return false;
    sartoLog(front, KLogLevel::Warning, QStringLiteral("refused: %1").arg(*error));
    return true;
}

// The check's caller is answered at once (queued) with the access result of a failed request.
bool refuseUnboundedCheck(const char *front, const QVariantMap &params, QObject *receiver,
                          const QString &slotName)
{
    QString error;
    if (!refuseUnboundedParams(front, params, &error))
        return false;
    KAnswerChannel(receiver, slotName)
        .answer(false, KUserCheckAIServer::makeCheckResult(0, error, false, false, false));
    return true;
}

void sendTarnIpcCall(HostCloudSvrProxy *proxy, const zel::tarn::TarnIpcArg &arg)
{
    // QGenericArgument holds just the type name and the address of arg, without a copy, so arg has
    // to live until invokeService returns. A local or a temporary in the calling expression does.
    // The name must be spelled as the host registered it, since nothing checks it at compile time.
    proxy->invokeService(QStringLiteral("tarnIpcCall"), QGenericArgument("TarnIpcArg", &arg), 0, QString());
}

} // namespace

void KSartoEntryMgr::emitCertificationFinish(bool result)
{
    emit sigCertificationFinish(result);
}

void KSartoEntryMgr::onQuitAISetting()
{
    HostApplication *app = HostApplication::instance();
    HostCloudSvrProxy *proxy = app ? app->cloudSvrProxy() : nullptr;
    // Closing stops here unless the proxy reports the service as running. showAISettingWidget
    // sends its message without this test.
    if (!proxy || !proxy->checkTarnRunning())
        return;
    SARTO_INFO(QStringLiteral("close ai settingWidget"));
    zel::tarn::TarnIpcArg arg;
    arg.method = "closeAISettingWidget";
    arg.argMap["component"] = corvo::appName().toStdString();
    // The argument map holds strings, so the flag is sent as the text "1".
    arg.argMap["isQuit"] = "1";
    sendTarnIpcCall(proxy, arg);
}

void KSartoEntryMgr::retriveAiTipsData(const QString &component)
{
    // Made before the switch is tested, so the object exists even with tips switched off. That
    // matters to handleUserAitrigger and the notify methods, which do nothing with it until some
    // call has made it.
    KSartoEntryAiTips *aiTips = ensureAiTips();
    if (m_entries->aiTipsSwitchOn)
        aiTips->retriveAiTipsData(component);
}

void KSartoEntryMgr::triggerAiFunc(const QString &first, const QString &second)
{
    emit sigTriggerAiFunc(first, second);
}

QString KSartoEntryMgr::queryIsAcceptedProtocol(const QString &protocolName, QObject *receiver,
                                                const QString &slotName, bool showToast)
{
    sartoLogPlain(QString::fromLatin1(kModuleName),
                  QStringLiteral("%1 : protocolName: %2, slotName: %3")
                      .arg(sartoQualifiedName(__PRETTY_FUNCTION__), protocolName, slotName));
    // Whichever gate front is called first makes the proxy, and the others reuse it. It is given
    // no parent, unlike the tips object, so no QObject parent deletes it.
    if (!m_fronts->certProxy)
        m_fronts->certProxy = new KUserCertificationProxy;
    // The name is only logged: the query always covers the two AI agreements.
    return m_fronts->certProxy->isAcceptedProtocol(receiver, slotName, showToast);
}

QString KSartoEntryMgr::showProtocolWidget(QWidget *parent, const QString &source, QObject *receiver,
                                           const QString &slotName, bool useParent)
{
    sartoLogPlain(QString::fromLatin1(kModuleName),
                  QStringLiteral("%1 : source: %2, slotName: %3")
                      .arg(sartoQualifiedName(__PRETTY_FUNCTION__), source, slotName));
    if (!m_fronts->certProxy)
        m_fronts->certProxy = new KUserCertificationProxy;
    // The caller's parent and useParent go through unchanged; gateDialogParent is not consulted
    // here. Passing the address of source marks this as the agreement dialog for the callback's
    // log lines.
    return m_fronts->certProxy->showProtocolWidget(
        parent, source, forwardCertificationResult(this, __PRETTY_FUNCTION__, receiver, slotName, &source),
        useParent);
}

QString KSartoEntryMgr::queryUserCertification(QObject *receiver, const QString &slotName, bool showToast)
{
    sartoLogPlain(QString::fromLatin1(kModuleName),
                  QStringLiteral("%1 : slotName: %2").arg(sartoQualifiedName(__PRETTY_FUNCTION__), slotName));
    if (!m_fronts->certProxy)
        m_fronts->certProxy = new KUserCertificationProxy;
    // Receiver and slot go straight to the proxy. No forwardCertificationResult callback is
    // involved, so this front does not itself raise sigCertificationFinish.
    return m_fronts->certProxy->queryUserCertification(receiver, slotName, showToast);
}

void KSartoEntryMgr::setIntranetDeepseekConfig(int displayType)
{
    // Stored as given, without a range check; the latest call wins and getIntranetDeepseekConfig
    // hands back the same number.
    m_fronts->intranetDeepseekConfig = displayType;
}

void KSartoEntryMgr::getIntranetDeepseekConfig(int &out)
{
    out = m_fronts->intranetDeepseekConfig;
}

bool KSartoEntryMgr::handleUserAitrigger(const QVariantMap &params, QObject *receiver,
                                         const QString &slotName)
{
    sartoLogPlain(QString::fromLatin1(kModuleName), sartoQualifiedName(__PRETTY_FUNCTION__));
    // True is also the answer when the switch is off or no tips object exists yet. In those cases
    // the receiver's slot is not handed on, so a caller must act on the return value and not wait
    // for the slot.
    bool result = true;
    // Never made here: without a loaded reminder the caller goes on.
    if (m_entries->aiTipsSwitchOn && m_fronts->aiTips) {
        // Comes before the tips call so that text it shows can be translated. If the installation
        // reports failure, the flag stays false and the next call tries again.
        installTranslationOnce();
        result = m_fronts->aiTips->handleUserAitrigger(params, receiver, slotName);
    }
    SARTO_INFO(QStringLiteral("%1 return value %2")
                   .arg(sartoQualifiedName(__PRETTY_FUNCTION__), KSartoEntryUtil::flagText(result)));
    return result;
}

KSartoEntryAiTips *KSartoEntryMgr::ensureAiTips()
{
    // The manager is passed as parent, so the object must not be deleted separately. The result is
    // never null, and callers use it untested.
    if (!m_fronts->aiTips)
        m_fronts->aiTips = new KSartoEntryAiTips(this);
    return m_fronts->aiTips;
}

bool KSartoEntryMgr::checkAIAccess(const QVariantMap &params, QObject *receiver, const QString &slotName)
{
    sartoLogPlain(QString::fromLatin1(kModuleName), sartoQualifiedName(__PRETTY_FUNCTION__));
    if (refuseUnboundedCheck(__PRETTY_FUNCTION__, params, receiver, slotName))
        return true;
    KSartoEntryAiTips *aiTips = ensureAiTips();
    installTranslationOnce();
    const bool result = aiTips->checkAIAccess(params, receiver, slotName);
    SARTO_INFO(QStringLiteral("%1 return value %2")
                   .arg(sartoQualifiedName(__PRETTY_FUNCTION__), KSartoEntryUtil::flagText(result)));
    return result;
}

void KSartoEntryMgr::checkAIServerAccess(const QVariantMap &params, QObject *receiver,
                                         const QString &slotName)
{
    if (refuseUnboundedCheck(__PRETTY_FUNCTION__, params, receiver, slotName))
        return;
    if (ambrel::isSupported(kHostIntranetEdition)) {
        checkAIAccess(params, receiver, slotName);
        return;
    }
    SARTO_INFO(QString());
    if (!m_fronts->serverCheck)
        m_fronts->serverCheck = new KUserCheckAIServer(this);
    m_fronts->serverCheck->addCheckRequest({receiver, slotName, params});
}

void KSartoEntryMgr::notifyCheckAIAccessResult(bool ok, const QVariantMap &result)
{
    // A result that arrives before any tips object was made is dropped, as there is no check it
    // could belong to.
    if (m_fronts->aiTips)
        m_fronts->aiTips->notifyCheckAIAccessResult(ok, result);
}

void KSartoEntryMgr::notifyCheckAIServerAccessResult(bool ok, const QVariantMap &result)
{
    // checkAIServerAccess makes this object only on its non-intranet path. Checks sent down the
    // intranet path go to the tips object, whose results come in through
    // notifyCheckAIAccessResult.
    if (m_fronts->serverCheck)
        m_fronts->serverCheck->notifyCheckAIServerAccessResult(ok, result);
}

QString KSartoEntryMgr::showCertificationWidget(const QString &source, QObject *receiver,
                                                const QString &slotName)
{
    SARTO_INFO(QStringLiteral("source: %1, slotName: %2").arg(source, slotName));
    if (!m_fronts->certProxy)
        m_fronts->certProxy = new KUserCertificationProxy;
    // The null source marks a dialog other than the agreement one: its callback does not log the
    // slot name on arrival, and a lost receiver is logged without a source.
    return m_fronts->certProxy->showUserCertificationWidget(
        gateDialogParent(), source,
        forwardCertificationResult(this, __PRETTY_FUNCTION__, receiver, slotName, nullptr));
}

QString KSartoEntryMgr::showAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params,
                                                   QObject *receiver, const QString &slotName)
{
    SARTO_INFO(QStringLiteral("showAuthPrivilegeWebWidget source: %1, slotName: %2").arg(url, slotName));
    QString error;
    if (refuseUnboundedParams(__PRETTY_FUNCTION__, params, &error)) {
        KAnswerChannel(receiver, slotName).answer(false);
        return QString();
    }
    if (!m_fronts->certProxy)
        m_fronts->certProxy = new KUserCertificationProxy;
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent) {
        HostApplication *app = HostApplication::instance();
        parent = app ? app->mainWindow() : nullptr;
    }
    return m_fronts->certProxy->showAuthPrivilegeWebWidget(
        parent, url, params,
        forwardCertificationResult(this, __PRETTY_FUNCTION__, receiver, slotName, nullptr));
}

void KSartoEntryMgr::retriveAiTips(const QString &component)
{
    retriveAiTipsData(component);
}

void KSartoEntryMgr::notifyAiTipsResult(bool ok)
{
    if (m_fronts->aiTips)
        m_fronts->aiTips->notifyAiTipsResult(ok);
}

// True means that the signal was emitted or the message handed to the proxy, not that a window
// opened. False is returned only when there is no application object or no cloud proxy.
bool KSartoEntryMgr::showAISettingWidget(const QVariantMap &params)
{
    if (ambrel::isSupported(kHostIntranetEdition)) {
        // The intranet suite shows its own settings.
        emit sigShowAISettingsOnIntranet();
        return true;
    }
    HostApplication *app = HostApplication::instance();
    HostCloudSvrProxy *proxy = app ? app->cloudSvrProxy() : nullptr;
    if (!proxy)
        return false;
    SARTO_INFO(QStringLiteral("show ai settingWidget"));
    sendTarnIpcCall(proxy, buildTarnIpcArg(params));
    return true;
}

QVariantMap KSartoEntryMgr::getFirstValidTaskPanelFuncEntryInfo()
{
    QVariantMap info;
    // The connected slots fill info while the emit runs, so they have to be connected directly; a
    // queued slot would run after the return. With no slot connected the caller gets an empty map.
    emit sigGetFirstValidTaskPanelFuncEntryInfo(info);
    return info;
}

void KSartoEntryMgr::showZELSartoAI(const QVariantMap &params)
{
    emit sigShowZELSartoAI(params);
}

QVariantMap KSartoEntryMgr::queryFunctionInfo(const QString &name)
{
    QVariantMap info;
    // Works like getFirstValidTaskPanelFuncEntryInfo: the answer must be in info when the emit
    // returns, and an empty map means that nobody answered.
    emit sigQueryFunctionInfo(name, info);
    return info;
}

void KSartoEntryMgr::signPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                          const QString &slotName)
{
    KSartoEntryAiTips *aiTips = ensureAiTips();
    // Called after ensureAiTips and before the request, as in the other tips fronts.
    // aiTipsSwitchOn is not tested, so agreements can be signed with tips switched off.
    installTranslationOnce();
    aiTips->signPrivacyAgreement(protocols, receiver, slotName);
}

void KSartoEntryMgr::getPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                         const QString &slotName)
{
    KSartoEntryAiTips *aiTips = ensureAiTips();
    installTranslationOnce();
    aiTips->getPrivacyAgreement(protocols, receiver, slotName);
}

bool KSartoEntryMgr::revokeUserAgreements(const QVariantMap &params, QObject *receiver,
                                          const QString &slotName)
{
    // Read before the branch because both outcomes carry it: it lets the receiver match an answer
    // to its request. An absent id becomes an empty string.
    const QString requestId = params.value(QStringLiteral("requestId")).toString();
    // Both conditions must hold: the feature is supported and this is not the intranet edition.
    // With the feature on in an intranet suite, the call still takes the refusal below.
    if (corvo::features::support(QStringLiteral("RevokeUserAIAgreements")) &&
        !ambrel::isSupported(kHostIntranetEdition)) {
        // Absent agreementIds or names reach the agreement manager as empty lists; they are not
        // rejected here.
        return agreementManager(*m_fronts, this)
            ->revokeUserAgreements(params.value(QStringLiteral("agreementIds")).toStringList(),
                                   params.value(QStringLiteral("names")).toStringList(), requestId, receiver,
                                   slotName);
    }
    const QString message = QStringLiteral("revokeUserAgreements not support current version");
    SARTO_INFO(message);
    // Queued, so the slot runs after this method has returned false, and needs an event loop in
    // the receiver's thread. The slot must take one QVariantMap. The extra parentheses around the
    // map keep the preprocessor from splitting Q_ARG at the commas inside the braces.
    QMetaObject::invokeMethod(receiver, slotName.toUtf8().constData(), Qt::QueuedConnection,
                              Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("isSuccess"), false},
                                                              {QStringLiteral("requestId"), requestId},
                                                              {QStringLiteral("msg"), message}})));
    return false;
}

bool KSartoEntryMgr::hasEverRevokedAgreement()
{
    return agreementManager(*m_fronts, this)->hasEverRevokedAgreement();
}

bool KSartoEntryMgr::setHasEverRevokedAgreement(bool value)
{
    return agreementManager(*m_fronts, this)->setHasEverRevokedAgreement(value);
}

void KSartoEntryMgr::notifyPrivilegeAuthDlgShow()
{
    emit sigNotifyPrivilegeAuthDlgShow();
}
