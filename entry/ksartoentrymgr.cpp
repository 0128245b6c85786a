#include "ksartoentrymgr.h"
#include "../host/hostaccountsdk.h"
#include "../host/hostapplication.h"
#include "../host/hostfunctions.h"
#include "../host/hostpluginmanager.h"
#include "../host/hostservices.h"
#include "../module/ksartoentrylog.h"
#include "../module/ksartoentryutil.h"
#include "../gate/kusercertificationproxy.h"

namespace {

void logNotAvailable(const char *prettyFunction)
{
    sartoLog(prettyFunction, KLogLevel::Warning, QStringLiteral("not available in this build"));
}
#define SARTO_NOT_AVAILABLE() logNotAvailable(__PRETTY_FUNCTION__)
} // namespace

KSartoEntryMgr::KSartoEntryMgr(QObject *parent) : QObject(parent)
{
    // The reasoning-display status store is created here once that subsystem exists.
    setProperty("isEntryEnabled", false);
    connectAccountSignals();

    if (corvo::features::support(QStringLiteral("Dyxcomb"))) {
        // The feature-configuration watch starts here (entry configuration).
    } else {
        m_entryMap.insert(QStringLiteral("zel_instructionOptimizationAIEntry_visible"), true);
    }

    // The AI-tips object is created and asked for its reminder configuration here.

    if (HostPluginManager *pluginMgr = HostPluginManager::getInstance())
        pluginMgr->registerPluginInstanceObject(QString::fromLatin1(kModuleName), this);

    // The brand configuration starts here, and the status store's signals are relayed.

    if (HostApplication *app = HostApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &KSartoEntryMgr::onQuitAISetting);
}

KSartoEntryMgr::~KSartoEntryMgr()
{
    if (HostPluginManager *pluginMgr = HostPluginManager::getInstance())
        pluginMgr->unRegisterPluginInstanceObject(QString::fromLatin1(kModuleName));
    delete m_certProxy;
}

void KSartoEntryMgr::connectAccountSignals()
{
    HostApplication *app = HostApplication::instance();
    if (ambrel::isSupported(kHostIntranetEdition) && app) {
        HostLocalMessageCenter *center = app->localMessageCenter();
        QObject *emitter = center ? center->emitter() : nullptr;
        if (emitter)
            connect(emitter, SIGNAL(signalLoginStatusChanged()), this, SLOT(onLoginStatusChanged()));
    }
    if (HostAccountSdk *sdk = KSartoEntryUtil::accountSdk())
        sdk->connectToLoginInfoChanged(QStringLiteral("plugin_ksartoentry"), this, SLOT(onLoginStatusChanged()));
    applyLoginState(false);
}

void KSartoEntryMgr::onLoginStatusChanged()
{
    applyLoginState(sender() != nullptr);
}

void KSartoEntryMgr::applyLoginState(bool throughSignal)
{
    Q_UNUSED(throughSignal)
    if (HostAccount *account = KSartoEntryUtil::sartoAccount()) {
        const bool loggedIn = account->isLoggedIn();
        if (loggedIn != m_loggedIn) {
            m_loggedIn = loggedIn;
            setProperty("isEntryEnabled", loggedIn);
            emit sigEntryEnabledChanged(loggedIn);
        }
        // Entry re-evaluation follows here (entry visibility).
    }
    // Steps 2 and 3 (AI tips, reasoning-display state) follow with their subsystems.
}

// ---- Entry configuration and visibility

void KSartoEntryMgr::onDyxCfgInited()
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::onDyxCfgChange(qlonglong, qlonglong childId)
{
    Q_UNUSED(childId)
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::onPluginManagerLoadFinished()
{
    SARTO_NOT_AVAILABLE();
}

bool KSartoEntryMgr::getEntryVisible(const QString &entryId)
{
    return m_entryMap.value(entryId).toBool(false);
}

void KSartoEntryMgr::updateIntranetAIEntryInfo(const QStringList &)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::getAiSartoMap(QVariantMap &out)
{
    Q_UNUSED(out)
    SARTO_NOT_AVAILABLE();
}

QVariantMap KSartoEntryMgr::getSartoBetaMap()
{
    SARTO_NOT_AVAILABLE();
    return {};
}

// ---- Assistant trigger and plug-in loading

void KSartoEntryMgr::triggerSarto(QWidget *parent, const QString &entryId, const QVariantMap &params)
{
    Q_UNUSED(parent)
    Q_UNUSED(entryId)
    Q_UNUSED(params)
    SARTO_NOT_AVAILABLE();
}

bool KSartoEntryMgr::downloadSartoPlugin(QObject *receiver, const QString &slotName)
{
    Q_UNUSED(receiver)
    Q_UNUSED(slotName)
    SARTO_NOT_AVAILABLE();
    return false;
}

bool KSartoEntryMgr::isSartoPluginExist()
{
    SARTO_NOT_AVAILABLE();
    return false;
}

void KSartoEntryMgr::onPluginDownloadSuccess()
{
    SARTO_NOT_AVAILABLE();
}

// ---- Fronts for the gate, the access checks and the AI settings window

void KSartoEntryMgr::emitCertificationFinish(bool result)
{
    Q_UNUSED(result)
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::onQuitAISetting()
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::retriveAiTipsData(const QString &)
{
    SARTO_NOT_AVAILABLE();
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
    if (!m_certProxy)
        m_certProxy = new KUserCertificationProxy;
    // The name is only logged: the query always covers the two AI agreements.
    return m_certProxy->isAcceptedProtocol(receiver, slotName, showToast);
}

QString KSartoEntryMgr::showProtocolWidget(QWidget *parent, const QString &source, QObject *receiver,
                                           const QString &slotName, bool useParent)
{
    Q_UNUSED(parent)
    Q_UNUSED(source)
    Q_UNUSED(receiver)
    Q_UNUSED(slotName)
    Q_UNUSED(useParent)
    SARTO_NOT_AVAILABLE();
    return {};
}

QString KSartoEntryMgr::queryUserCertification(QObject *receiver, const QString &slotName, bool showToast)
{
    sartoLogPlain(QString::fromLatin1(kModuleName),
                  QStringLiteral("%1 : slotName: %2").arg(sartoQualifiedName(__PRETTY_FUNCTION__), slotName));
    if (!m_certProxy)
        m_certProxy = new KUserCertificationProxy;
    return m_certProxy->queryUserCertification(receiver, slotName, showToast);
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

bool KSartoEntryMgr::handleUserAitrigger(const QVariantMap &, QObject *, const QString &)
{
    SARTO_NOT_AVAILABLE();
    return false;
}

bool KSartoEntryMgr::checkAIAccess(const QVariantMap &, QObject *, const QString &)
{
    SARTO_NOT_AVAILABLE();
    return false;
}

void KSartoEntryMgr::checkAIServerAccess(const QVariantMap &, QObject *, const QString &)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::notifyCheckAIAccessResult(bool, const QVariantMap &)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::notifyCheckAIServerAccessResult(bool, const QVariantMap &)
{
    SARTO_NOT_AVAILABLE();
}

QString KSartoEntryMgr::showCertificationWidget(const QString &, QObject *, const QString &)
{
    SARTO_NOT_AVAILABLE();
    return {};
}

QString KSartoEntryMgr::showAuthPrivilegeWebWidget(const QString &, const QVariantMap &, QObject *,
                                                   const QString &)
{
    SARTO_NOT_AVAILABLE();
    return {};
}

void KSartoEntryMgr::retriveAiTips(const QString &)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::notifyAiTipsResult(bool)
{
    SARTO_NOT_AVAILABLE();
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

void KSartoEntryMgr::signPrivacyAgreement(const QStringList &, QObject *, const QString &)
{
    SARTO_NOT_AVAILABLE();
}

void KSartoEntryMgr::getPrivacyAgreement(const QStringList &, QObject *, const QString &)
{
    SARTO_NOT_AVAILABLE();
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
    SARTO_NOT_AVAILABLE();
}

// ---- Reasoning-display status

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

// ---- Brand configuration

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
