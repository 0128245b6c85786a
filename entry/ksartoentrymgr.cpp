#include "ksartoentrymgr.h"
#include "../host/hostaccountsdk.h"
#include "../host/hostapplication.h"
#include "../host/hostfunctions.h"
#include "../host/hostplugindependloader.h"
#include "../host/hostpluginmanager.h"
#include "../host/hostservices.h"
#include "../module/kanswerchannel.h"
#include "../module/ksartoentrylog.h"
#include "../module/ksartoentryutil.h"
#include "../gate/kusercertificationproxy.h"
#include "kplugnloadwidget.h"
#include <utility>

namespace
{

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
        sdk->connectToLoginInfoChanged(QStringLiteral("plugin_ksartoentry"), this,
                                       SLOT(onLoginStatusChanged()));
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

namespace
{
const char kTaskPanelSartoPlugin[] = "ktaskpanelsarto";
const char kDefaultTriggerPlugin[] = "kwebzelsarto";
const char kTixResourcePlugin[] = "ktixsartoresource";
} // namespace

void KSartoEntryMgr::triggerSarto(QWidget *parent, const QString &entryId, const QVariantMap &params)
{
    Q_UNUSED(parent)
    if (!QCoreApplication::instance())
        return;
    const QString runningEntry =
        params.value(QStringLiteral("RunningParams")).toMap().value(QStringLiteral("entry")).toString();
    SARTO_INFO(QStringLiteral("entry:%1,appName:%2, visible:%3")
                   .arg(runningEntry, entryId, QString::number(getEntryVisible(entryId) ? 1 : 0)));

    const QString appName = QCoreApplication::applicationName();
    const QString sartoPlugin = QStringLiteral("k") + appName + QStringLiteral("sarto");
    HostPluginManager *pluginMgr = HostPluginManager::getInstance();
    if (!pluginMgr || !pluginMgr->getPlugin(sartoPlugin)) {
        SARTO_ERROR(QStringLiteral("The sarto plugin: %1 is not configured!").arg(sartoPlugin));
        return;
    }
    const bool isTix = appName.compare(QLatin1String("tix"), Qt::CaseInsensitive) == 0;
    if (isTix && corvo::features::support(QStringLiteral("TixSartoResource")) &&
        !pluginMgr->getPlugin(QString::fromLatin1(kTixResourcePlugin))) {
        SARTO_ERROR(QStringLiteral("The %1 is not configured!").arg(QString::fromLatin1(kTixResourcePlugin)));
        return;
    }

    const QString pluginName = params.value(QStringLiteral("plugin_name")).toString();
    const QString aiFuncKey = params.value(QStringLiteral("ai_func_key")).toString();
    const QVariantMap customParams = params.value(QStringLiteral("custom_params")).toMap();
    if (customParams.contains(QStringLiteral("skip_download_plugin")) &&
        customParams.value(QStringLiteral("skip_download_plugin")).toBool()) {
        SARTO_INFO(QStringLiteral("skipDownload and emit sigShowZELSartoAI"));
        emit sigShowZELSartoAI(params);
        return;
    }
    if (appName.compare(QLatin1String("qor"), Qt::CaseInsensitive) == 0) {
        SARTO_INFO(QStringLiteral("emit sigShowQORSartoAI"));
        emit sigShowZELSartoAI(params);
        return;
    }
    if (isTix) {
        HostApplication *app = HostApplication::instance();
        HostAppObject *appObject = app ? app->appObject(QStringLiteral("tix")) : nullptr;
        if (appObject && appObject->isPluginReady(pluginName)) {
            SARTO_INFO(QStringLiteral("emit sigShowQORSartoAI"));
            emit sigShowZELSartoAI(params);
            return;
        }
    }

    const QString loadPlugin = !pluginName.isEmpty() && !aiFuncKey.isEmpty()
                                   ? pluginName
                                   : QString::fromLatin1(kDefaultTriggerPlugin);
    HostPluginDependLoader *loader = switchDependLoader(loadPlugin);
    if (loader->loadByIgnoreFlowControl(1) == kHostPluginLoaded) {
        SARTO_INFO(QStringLiteral("emit sigShowZELSartoAI"));
        emit sigShowZELSartoAI(params);
        return;
    }
    loader->loadByIgnoreFlowControl(0);
    if (loader->isLoaded()) {
        SARTO_INFO(QStringLiteral("emit sigShowZELSartoAI"));
        emit sigShowZELSartoAI(params);
        return;
    }

    m_pendingTriggerParams = params;
    m_pendingTriggerPlugin = loadPlugin;
    if (!m_loadWidget) {
        HostApplication *app = HostApplication::instance();
        KPlugnLoadWidget *dialog = createLoadDialog(loader, loadPlugin, app ? app->mainWindow() : nullptr);
        dialog->setWindowModality(Qt::ApplicationModal);
    }
    // Also when the dialog on screen was opened for the task-pane download of this same plug-in.
    connect(m_loadWidget.data(), &KPlugnLoadWidget::downloadSuccess, this,
            &KSartoEntryMgr::onPluginDownloadSuccess, Qt::UniqueConnection);
    raiseLoadDialog();
}

bool KSartoEntryMgr::downloadSartoPlugin(QObject *receiver, const QString &slotName)
{
    const QString plugin = QString::fromLatin1(kTaskPanelSartoPlugin);
    HostPluginDependLoader *loader = ensureDependLoader(plugin);
    if (loader->loadByIgnoreFlowControl(1) == kHostPluginLoaded) {
        SARTO_INFO(QStringLiteral("isLoadLocalPlugin"));
        return true;
    }
    loader->loadByIgnoreFlowControl(0);
    if (loader->isLoaded()) {
        SARTO_INFO(QStringLiteral("load emit sigShowZELSartoAI"));
        return true;
    }

    // The single dialog follows the latest request: one shown for another plug-in gives way.
    if (m_loadWidget && m_loadWidgetPlugin.compare(plugin, Qt::CaseInsensitive) != 0)
        dropLoadDialog();
    if (!m_loadWidget)
        createLoadDialog(loader, plugin, nullptr);
    // Every caller that waits is answered, also one that finds the dialog on screen already.
    const KAnswerChannel channel(receiver, slotName);
    connect(m_loadWidget.data(), &KPlugnLoadWidget::downloadSuccess, this,
            [this, channel] { notifyDownloadReceiver(channel); });
    raiseLoadDialog();
    return false;
}

bool KSartoEntryMgr::isSartoPluginExist()
{
    return ensureDependLoader(QString::fromLatin1(kTaskPanelSartoPlugin))->isLoaded();
}

void KSartoEntryMgr::onPluginDownloadSuccess()
{
    sartoLogPlain(QString::fromLatin1(kModuleName),
                  QStringLiteral("KSartoEntryMgr::onPluginDownloadSuccess"));
    HostPluginManager *pluginMgr = HostPluginManager::getInstance();
    if (!pluginMgr)
        return;
    // The plug-in that the waiting trigger's loader serves; its "plugin_name" names it only when
    // "ai_func_key" is set too.
    const HostPluginDependLoader *loader = m_dependLoaders.value(m_pendingTriggerPlugin.toLower()).data();
    HostPlugin *plugin = pluginMgr->getPlugin(loader ? loader->pluginName() : m_pendingTriggerPlugin);
    if (!plugin || plugin->state() != kHostPluginLoaded) {
        sartoLogPlain(QString::fromLatin1(kModuleName),
                      QStringLiteral("%1 plugin state error")
                          .arg(QStringLiteral("KSartoEntryMgr::onPluginDownloadSuccess")));
        return;
    }
    SARTO_INFO(QStringLiteral("emit sigShowZELSartoAI"));
    // Taken before emitting: a receiver may trigger again and leave new parameters waiting.
    const QVariantMap params = std::exchange(m_pendingTriggerParams, QVariantMap());
    m_pendingTriggerPlugin.clear();
    emit sigShowZELSartoAI(params);
    emit sigPluginLoaded();
}

HostPluginDependLoader *KSartoEntryMgr::ensureDependLoader(const QString &pluginName)
{
    QPointer<HostPluginDependLoader> &loader = m_dependLoaders[pluginName.toLower()];
    if (!loader)
        loader = new HostPluginDependLoader(this, pluginName);
    return loader.data();
}

HostPluginDependLoader *KSartoEntryMgr::switchDependLoader(const QString &pluginName)
{
    if (m_loadWidget && m_loadWidgetPlugin.compare(pluginName, Qt::CaseInsensitive) != 0)
        dropLoadDialog();
    return ensureDependLoader(pluginName);
}

void KSartoEntryMgr::dropLoadDialog()
{
    KPlugnLoadWidget *dialog = m_loadWidget.data();
    m_loadWidget = nullptr;
    m_loadWidgetObject = nullptr;
    m_loadWidgetPlugin.clear();
    if (!dialog)
        return;
    // Never deleted at once: this may run inside the dialog's own retry dialog.
    dialog->close();
    dialog->deleteLater();
}

void KSartoEntryMgr::clearLoadDialog(QObject *dialog)
{
    // A dropped dialog goes later than its successor is made: only the current one clears the pointer.
    if (dialog != m_loadWidgetObject)
        return;
    m_loadWidget = nullptr;
    m_loadWidgetObject = nullptr;
    m_loadWidgetPlugin.clear();
}

KPlugnLoadWidget *KSartoEntryMgr::createLoadDialog(HostPluginDependLoader *loader, const QString &pluginName,
                                                   QWidget *parent)
{
    installTranslationOnce();
    auto *dialog = new KPlugnLoadWidget(parent, loader);
    connect(dialog, &QObject::destroyed, this, [this](QObject *gone) { clearLoadDialog(gone); });
    m_loadWidget = dialog;
    m_loadWidgetObject = dialog;
    m_loadWidgetPlugin = pluginName;
    return dialog;
}

void KSartoEntryMgr::raiseLoadDialog()
{
    m_loadWidget->show();
    m_loadWidget->activateWindow();
}

void KSartoEntryMgr::notifyDownloadReceiver(const KAnswerChannel &channel)
{
    if (!channel.isAlive())
        return;
    if (!channel.answer())
        SARTO_INFO(QStringLiteral("invokeMethod slotName: %1 error").arg(channel.slotName()));
}

void KSartoEntryMgr::installTranslationOnce()
{
    if (m_translationInstalled)
        return;
    HostApplication *app = HostApplication::instance();
    HostTranslators *translators = app ? app->translator() : nullptr;
    if (!translators)
        return;
    m_translationInstalled = true;
    const QString module = QString::fromLatin1(kModuleName);
    translators->installPluginTranslation(module, {module}, KSartoEntryUtil::moduleAddress());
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
