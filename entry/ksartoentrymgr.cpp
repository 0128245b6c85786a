// The manager's life cycle and login handling.
#include "ksartoentrymgr.h"
#include "gate/kusercertificationproxy.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostpluginmanager.h"
#include "host/hostservices.h"
#include "kcotstatusmanager.h"
#include "kplugnloadwidget.h"
#include "ksartoentryconfig.h"
#include "ksartoentrymgr_p.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <utility>

KSartoEntryMgr::KSartoEntryMgr(QObject *parent)
    : QObject(parent), m_entries(std::make_unique<KSartoEntryMgrEntries>()),
      m_trigger(std::make_unique<KSartoEntryMgrTrigger>()),
      m_fronts(std::make_unique<KSartoEntryMgrFronts>()), m_brand(std::make_unique<KSartoEntryMgrBrand>()),
      m_cot(std::make_unique<KSartoEntryMgrCot>())
{
    m_cot->store = new KCotStatusManager;
    setProperty("isEntryEnabled", false);
    connectAccountSignals();

    if (corvo::features::support(QStringLiteral("Dyxcomb"))) {
        // Until the centre can be read, the entries take the last state stored for this user.
        if (!initDyxcom())
            loadEntryVisibleFromCache();
    } else {
        m_entries->map.insert(QStringLiteral("zel_instructionOptimizationAIEntry_visible"), true);
    }
    retriveAiTipsData();

    if (HostPluginManager *pluginMgr = HostPluginManager::getInstance())
        pluginMgr->registerPluginInstanceObject(QString::fromLatin1(kModuleName), this);

    watchOnlineConfig();
    relayCotStatusSignals();

    if (HostApplication *app = HostApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &KSartoEntryMgr::onQuitAISetting);
}

KSartoEntryMgr::~KSartoEntryMgr()
{
    if (HostPluginManager *pluginMgr = HostPluginManager::getInstance())
        pluginMgr->unRegisterPluginInstanceObject(QString::fromLatin1(kModuleName));
    // The manager goes when the library is unloaded, and the dialogs' code with it: a dialog left on screen
    // or waiting for its deferred delete would run unmapped code. Deleted at once, since no event loop runs
    // before the unmap.
    if (QCoreApplication::instance()) {
        for (const QPointer<KPlugnLoadWidget> &dialog : std::exchange(m_trigger->loadDialogs, {})) {
            if (dialog) {
                disconnect(dialog, nullptr, this, nullptr);
                delete dialog.data();
            }
        }
    }
    delete m_fronts->certProxy;
    releaseCotStatus();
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
    if (HostAccount *account = KSartoEntryUtil::sartoAccount()) {
        const bool loggedIn = account->isLoggedIn();
        if (loggedIn != m_entries->loggedIn) {
            m_entries->loggedIn = loggedIn;
            setProperty("isEntryEnabled", loggedIn);
            emit sigEntryEnabledChanged(loggedIn);
        }
        // Without the configuration centre there is nothing to re-read: a load would only clear the entry
        // that the constructor made visible for such a host.
        if (ambrel::isSupported(kHostIntranetEdition))
            refreshPrimaryEntries();
        else if (throughSignal && corvo::features::support(QStringLiteral("Dyxcomb")))
            loadDyxCfgData();
    }
    retriveAiTipsData();
    m_cot->store->resetUserState(KSartoEntryConfig::currentAppId());
}
