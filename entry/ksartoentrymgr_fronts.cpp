// The manager's fronts for the gate, the access checks, the AI settings window, the reasoning display and
// the brand configuration.
#include "ksartoentrymgr.h"
#include "access/ksartoentryaitips.h"
#include "gate/kusercertificationproxy.h"
#include "host/hostapplication.h"
#include "ksartoentrymgr_p.h"
#include "module/kanswerchannel.h"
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
    const QPointer<KSartoEntryMgr> mgr(manager);
    const KAnswerChannel channel(receiver, slotName);
    const bool agreement = agreementSource != nullptr;
    const QString source = agreement ? *agreementSource : QString();
    return [mgr, front, channel, agreement, source](bool result) {
        if (agreement)
            sartoLog(front, KLogLevel::Info,
                     QStringLiteral("callback, slotName: %1").arg(channel.slotName()));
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
    HostApplication *app = HostApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

} // namespace

void KSartoEntryMgr::emitCertificationFinish(bool result)
{
    Q_UNUSED(result)
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::onQuitAISetting()
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::retriveAiTipsData(const QString &component)
{
    KSartoEntryAiTips *aiTips = ensureAiTips();
    if (m_entries->aiTipsSwitchOn)
        aiTips->retriveAiTipsData(component);
}

void KSartoEntryMgr::triggerAiFunc(const QString &, const QString &)
{
    SARTO_NOT_AVAILABLE();
}

QString KSartoEntryMgr::queryIsAcceptedProtocol(const QString &protocolName, QObject *receiver,
                                                const QString &slotName, bool showToast)
{
    sartoLogPlain(QString::fromLatin1(kModuleName),
                  QStringLiteral("%1 : protocolName: %2, slotName: %3")
                      .arg(sartoQualifiedName(__PRETTY_FUNCTION__), protocolName, slotName));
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
    return m_fronts->certProxy->queryUserCertification(receiver, slotName, showToast);
}

void KSartoEntryMgr::setIntranetDeepseekConfig(int displayType)
{
    Q_UNUSED(displayType)
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::getIntranetDeepseekConfig(int &out)
{
    Q_UNUSED(out)
    SARTO_NOT_AVAILABLE();
}

bool KSartoEntryMgr::handleUserAitrigger(const QVariantMap &params, QObject *receiver,
                                         const QString &slotName)
{
    sartoLogPlain(QString::fromLatin1(kModuleName), sartoQualifiedName(__PRETTY_FUNCTION__));
    bool result = true;
    // Never made here: without a loaded reminder the caller goes on.
    if (m_entries->aiTipsSwitchOn && m_fronts->aiTips) {
        installTranslationOnce();
        result = m_fronts->aiTips->handleUserAitrigger(params, receiver, slotName);
    }
    SARTO_INFO(QStringLiteral("%1 return value %2")
                   .arg(sartoQualifiedName(__PRETTY_FUNCTION__), KSartoEntryUtil::flagText(result)));
    return result;
}

KSartoEntryAiTips *KSartoEntryMgr::ensureAiTips()
{
    if (!m_fronts->aiTips)
        m_fronts->aiTips = new KSartoEntryAiTips(this);
    return m_fronts->aiTips;
}

bool KSartoEntryMgr::checkAIAccess(const QVariantMap &params, QObject *receiver, const QString &slotName)
{
    sartoLogPlain(QString::fromLatin1(kModuleName), sartoQualifiedName(__PRETTY_FUNCTION__));
    KSartoEntryAiTips *aiTips = ensureAiTips();
    installTranslationOnce();
    const bool result = aiTips->checkAIAccess(params, receiver, slotName);
    SARTO_INFO(QStringLiteral("%1 return value %2")
                   .arg(sartoQualifiedName(__PRETTY_FUNCTION__), KSartoEntryUtil::flagText(result)));
    return result;
}

void KSartoEntryMgr::checkAIServerAccess(const QVariantMap &, QObject *, const QString &)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::notifyCheckAIAccessResult(bool ok, const QVariantMap &result)
{
    if (m_fronts->aiTips)
        m_fronts->aiTips->notifyCheckAIAccessResult(ok, result);
}

void KSartoEntryMgr::notifyCheckAIServerAccessResult(bool, const QVariantMap &)
{
    SARTO_NOT_AVAILABLE();
}

QString KSartoEntryMgr::showCertificationWidget(const QString &source, QObject *receiver,
                                                const QString &slotName)
{
    SARTO_INFO(QStringLiteral("source: %1, slotName: %2").arg(source, slotName));
    if (!m_fronts->certProxy)
        m_fronts->certProxy = new KUserCertificationProxy;
    return m_fronts->certProxy->showUserCertificationWidget(
        gateDialogParent(), source,
        forwardCertificationResult(this, __PRETTY_FUNCTION__, receiver, slotName, nullptr));
}

QString KSartoEntryMgr::showAuthPrivilegeWebWidget(const QString &, const QVariantMap &, QObject *,
                                                   const QString &)
{
    SARTO_NOT_AVAILABLE();
    return {};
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

bool KSartoEntryMgr::showAISettingWidget(const QVariantMap &)
{
    SARTO_NOT_AVAILABLE();
    return false;
}

QVariantMap KSartoEntryMgr::getFirstValidTaskPanelFuncEntryInfo()
{
    SARTO_NOT_AVAILABLE();
    return {};
}

void KSartoEntryMgr::showZELSartoAI(const QVariantMap &)
{
    SARTO_NOT_AVAILABLE();
}

QVariantMap KSartoEntryMgr::queryFunctionInfo(const QString &)
{
    SARTO_NOT_AVAILABLE();
    return {};
}

void KSartoEntryMgr::signPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                          const QString &slotName)
{
    KSartoEntryAiTips *aiTips = ensureAiTips();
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

bool KSartoEntryMgr::revokeUserAgreements(const QVariantMap &, QObject *, const QString &)
{
    SARTO_NOT_AVAILABLE();
    return false;
}

bool KSartoEntryMgr::hasEverRevokedAgreement()
{
    SARTO_NOT_AVAILABLE();
    return false;
}

bool KSartoEntryMgr::setHasEverRevokedAgreement(bool)
{
    SARTO_NOT_AVAILABLE();
    return false;
}

void KSartoEntryMgr::notifyPrivilegeAuthDlgShow()
{
    emit sigNotifyPrivilegeAuthDlgShow();
}

// Reasoning-display status

bool KSartoEntryMgr::getCotStatus(const QString &, const QString &)
{
    SARTO_NOT_AVAILABLE();
    return false;
}

void KSartoEntryMgr::setCotStatus(const QString &, const QString &, bool)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::insertCotStatusMgrKeys(const QString &, const QString &, const QString &)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::getCotVisible(const QString &, const QString &, const QString &)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::getGlobalCotSwitchVisibleAsync()
{
    SARTO_NOT_AVAILABLE();
}

// Brand configuration

void KSartoEntryMgr::onDownloadTaskFinished()
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::onOnlineCfgChanged()
{
    SARTO_NOT_AVAILABLE();
}

QVariantMap KSartoEntryMgr::getAIBrandCfgMap()
{
    SARTO_NOT_AVAILABLE();
    return {};
}
