// The manager's assistant trigger and plug-in loading: the dependency loaders, the loading dialog and the
// download waiters.
#include "ksartoentrymgr.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostplugindependloader.h"
#include "host/hostpluginmanager.h"
#include "host/hostservices.h"
#include "kplugnloadwidget.h"
#include "ksartoentrymgr_p.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrycontext.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <algorithm>
#include <utility>

namespace
{
// The task-pane assistant plug-in; its name is the assistant's client id.
constexpr const char *kTaskPanelSartoPlugin = KSartoEntryUtil::kSartoClientId;
const char kDefaultTriggerPlugin[] = "kwebzelsarto";
const char kTixResourcePlugin[] = "ktixsartoresource";
using DownloadWaiter = KSartoEntryMgrTrigger::DownloadWaiter;
} // namespace

void KSartoEntryMgr::triggerSarto(QWidget *parent, const QString &entryId, const QVariantMap &params)
{
    Q_UNUSED(parent)
    if (!QCoreApplication::instance())
        return;
    const QString runningEntry =
        params.value(QStringLiteral("RunningParams")).toMap().value(QStringLiteral("entry")).toString();
    SARTO_INFO(QStringLiteral("entry:%1,appName:%2, visible:%3")
                   .arg(runningEntry, entryId, KSartoEntryUtil::flagText(getEntryVisible(entryId))));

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
    if (loader->loadByIgnoreFlowControl(HostPluginDependLoader::ProbeLocal) == kHostPluginLoaded ||
        startDependLoad(loader)) {
        releaseIdleLoaders();
        SARTO_INFO(QStringLiteral("emit sigShowZELSartoAI"));
        emit sigShowZELSartoAI(params);
        return;
    }

    m_trigger->pendingTriggerParams = params;
    m_trigger->pendingTriggerPlugin = loadPlugin;
    KPlugnLoadWidget *dialog = currentLoadDialog();
    if (!dialog) {
        HostApplication *app = HostApplication::instance();
        dialog = createLoadDialog(loader, loadPlugin, app ? app->mainWindow() : nullptr);
        dialog->setWindowModality(Qt::ApplicationModal);
    }
    // The dialog on screen follows this trigger's loader (switchDependLoader dropped any other), also when
    // the task-pane download of this same plug-in opened it.
    connect(dialog, &KPlugnLoadWidget::downloadSuccess, this, &KSartoEntryMgr::onPluginDownloadSuccess,
            Qt::UniqueConnection);
    raiseLoadDialog();
}

bool KSartoEntryMgrTrigger::DownloadWaiter::isAbandoned() const
{
    return !channel.isAlive() || (dialogObject && (!dialog || dialog->isClosed()));
}

bool KSartoEntryMgr::downloadSartoPlugin(QObject *receiver, const QString &slotName)
{
    const QString plugin = QString::fromLatin1(kTaskPanelSartoPlugin);
    HostPluginDependLoader *loader = ensureDependLoader(plugin);
    if (loader->loadByIgnoreFlowControl(HostPluginDependLoader::ProbeLocal) == kHostPluginLoaded) {
        releaseIdleLoaders();
        SARTO_INFO(QStringLiteral("isLoadLocalPlugin"));
        return true;
    }
    if (startDependLoad(loader)) {
        releaseIdleLoaders();
        SARTO_INFO(QStringLiteral("load emit sigShowZELSartoAI"));
        return true;
    }

    // A dialog on screen, for whichever plug-in, is only brought to the front: taking it away would leave
    // its own waiter unanswered.
    KPlugnLoadWidget *dialog = currentLoadDialog();
    if (!dialog)
        dialog = createLoadDialog(loader, plugin, nullptr);
    KPlugnLoadWidget *own =
        m_trigger->loadWidgetPlugin.compare(plugin, Qt::CaseInsensitive) == 0 ? dialog : nullptr;
    m_trigger->downloadWaiters.push_back({KAnswerChannel(receiver, slotName), own, own, __PRETTY_FUNCTION__});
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
    const HostPluginDependLoader *loader =
        m_trigger->dependLoaders.value(m_trigger->pendingTriggerPlugin.toLower()).data();
    HostPlugin *plugin =
        pluginMgr->getPlugin(loader ? loader->pluginName() : m_trigger->pendingTriggerPlugin);
    if (!plugin || plugin->state() != kHostPluginLoaded) {
        sartoLogPlain(QString::fromLatin1(kModuleName),
                      QStringLiteral("%1 plugin state error")
                          .arg(QStringLiteral("KSartoEntryMgr::onPluginDownloadSuccess")));
        return;
    }
    SARTO_INFO(QStringLiteral("emit sigShowZELSartoAI"));
    // Taken before emitting: a receiver may trigger again and leave new parameters waiting.
    const QVariantMap params = std::exchange(m_trigger->pendingTriggerParams, QVariantMap());
    m_trigger->pendingTriggerPlugin.clear();
    emit sigShowZELSartoAI(params);
    emit sigPluginLoaded();
}

HostPluginDependLoader *KSartoEntryMgr::ensureDependLoader(const QString &pluginName)
{
    QPointer<HostPluginDependLoader> &loader = m_trigger->dependLoaders[pluginName.toLower()];
    if (!loader) {
        loader = new HostPluginDependLoader(this, pluginName);
        // Made before any dialog follows it: the waiters are answered before a dialog closes on success.
        HostPluginDependLoader *made = loader.data();
        connect(made, &HostPluginDependLoader::dependLoadSuccess, this,
                [this, made] { onDependLoadEnded(made, true); });
        connect(made, &HostPluginDependLoader::dependLoadFailed, this,
                [this, made] { onDependLoadEnded(made, false); });
    }
    return loader.data();
}

HostPluginDependLoader *KSartoEntryMgr::switchDependLoader(const QString &pluginName)
{
    if (currentLoadDialog() && m_trigger->loadWidgetPlugin.compare(pluginName, Qt::CaseInsensitive) != 0)
        dropLoadDialog();
    return ensureDependLoader(pluginName);
}

// True when the plug-in is loaded at once; else its load runs on, whoever follows it.
bool KSartoEntryMgr::startDependLoad(HostPluginDependLoader *loader)
{
    loader->loadByIgnoreFlowControl(HostPluginDependLoader::StartLoad);
    if (loader->isLoaded())
        return true;
    m_trigger->loadingPlugins.insert(loader->pluginName().toLower());
    return false;
}

void KSartoEntryMgr::onDependLoadEnded(HostPluginDependLoader *loader, bool success)
{
    const QString key = loader->pluginName().toLower();
    // A released loader that still waits for its deferred delete.
    if (m_trigger->dependLoaders.value(key) != loader)
        return;
    // A failed load runs no more: its dialog follows the loader while it may retry, and a retry marks the
    // load as running again.
    m_trigger->loadingPlugins.remove(key);
    if (success && key == QLatin1String(kTaskPanelSartoPlugin)) {
        for (const DownloadWaiter &waiter : std::exchange(m_trigger->downloadWaiters, {})) {
            if (!waiter.isAbandoned())
                notifyDownloadReceiver(waiter.channel, waiter.madeBy);
        }
    }
    releaseIdleLoaders();
}

void KSartoEntryMgr::releaseIdleLoaders()
{
    m_trigger->downloadWaiters.erase(std::remove_if(m_trigger->downloadWaiters.begin(),
                                                    m_trigger->downloadWaiters.end(),
                                                    [](const DownloadWaiter &w) { return w.isAbandoned(); }),
                                     m_trigger->downloadWaiters.end());
    QSet<QString> followed = m_trigger->loadingPlugins;
    if (currentLoadDialog())
        followed.insert(m_trigger->loadWidgetPlugin.toLower());
    if (!m_trigger->downloadWaiters.empty())
        followed.insert(QString::fromLatin1(kTaskPanelSartoPlugin));
    for (auto it = m_trigger->dependLoaders.begin(); it != m_trigger->dependLoaders.end();) {
        if (it.value() && followed.contains(it.key())) {
            ++it;
            continue;
        }
        // Later: this may run inside the loader's own signal.
        if (it.value())
            it.value()->deleteLater();
        m_trigger->loadingPlugins.remove(it.key());
        it = m_trigger->dependLoaders.erase(it);
    }
}

KPlugnLoadWidget *KSartoEntryMgr::currentLoadDialog()
{
    // A dialog stops being current when it closes, not when its deferred delete runs.
    if (m_trigger->loadWidget && m_trigger->loadWidget->isClosed())
        forgetLoadDialog();
    return m_trigger->loadWidget.data();
}

void KSartoEntryMgr::forgetLoadDialog()
{
    m_trigger->loadWidget = nullptr;
    m_trigger->loadWidgetObject = nullptr;
    m_trigger->loadWidgetPlugin.clear();
}

void KSartoEntryMgr::dropLoadDialog()
{
    KPlugnLoadWidget *dialog = m_trigger->loadWidget.data();
    forgetLoadDialog();
    if (!dialog)
        return;
    // Replaced, not closed by the user: its waiters wait on for their loader.
    for (DownloadWaiter &waiter : m_trigger->downloadWaiters) {
        if (waiter.dialogObject == dialog) {
            waiter.dialog = nullptr;
            waiter.dialogObject = nullptr;
        }
    }
    // Never deleted at once: this may run inside the dialog's own retry dialog.
    dialog->close();
    dialog->deleteLater();
}

void KSartoEntryMgr::clearLoadDialog(QObject *dialog)
{
    // A dropped dialog goes later than its successor is made: only the current one clears the pointer.
    if (dialog == m_trigger->loadWidgetObject)
        forgetLoadDialog();
    // Those that waited with it stop waiting; a success has answered them already.
    m_trigger->downloadWaiters.erase(
        std::remove_if(m_trigger->downloadWaiters.begin(), m_trigger->downloadWaiters.end(),
                       [dialog](const DownloadWaiter &w) { return w.dialogObject == dialog; }),
        m_trigger->downloadWaiters.end());
    releaseIdleLoaders();
}

KPlugnLoadWidget *KSartoEntryMgr::createLoadDialog(HostPluginDependLoader *loader, const QString &pluginName,
                                                   QWidget *parent)
{
    installTranslationOnce();
    auto *dialog = new KPlugnLoadWidget(parent, loader);
    connect(dialog, &QObject::destroyed, this, [this](QObject *gone) { clearLoadDialog(gone); });
    const QString key = pluginName.toLower();
    connect(dialog, &KPlugnLoadWidget::sigLoadRestarted, this, [this, key] {
        if (m_trigger->dependLoaders.value(key))
            m_trigger->loadingPlugins.insert(key);
    });
    m_trigger->loadDialogs.removeAll(nullptr);
    m_trigger->loadDialogs.append(dialog);
    m_trigger->loadWidget = dialog;
    m_trigger->loadWidgetObject = dialog;
    m_trigger->loadWidgetPlugin = pluginName;
    return dialog;
}

void KSartoEntryMgr::raiseLoadDialog()
{
    m_trigger->loadWidget->show();
    m_trigger->loadWidget->activateWindow();
}

// A callback logs under the name of the method that made it.
void KSartoEntryMgr::notifyDownloadReceiver(const KAnswerChannel &channel, const char *madeBy)
{
    if (!channel.isAlive())
        return;
    if (!channel.answer())
        sartoLog(madeBy, KLogLevel::Info,
                 QStringLiteral("invokeMethod slotName: %1 error").arg(channel.slotName()));
}

void KSartoEntryMgr::installTranslationOnce()
{
    if (m_trigger->translationInstalled)
        return;
    m_trigger->translationInstalled = KSartoEntryContext::instance()->installTranslation();
}
