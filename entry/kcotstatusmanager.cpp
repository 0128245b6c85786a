/*
 * Routes reasoning-display switch calls to one store per application id, made on first use, and
 * passes the stores' signals on as its own. Host broadcasts enter through onBroadCastEx, the text
 * form being parsed into the same kind of map first, and reach only stores that already exist. A
 * change of a linked key in one store is copied to the linked applications by updateLinkedKeys.
 * Both paths hold m_propagating while they run, so that a received or copied change does not start
 * another round of copying.
 */
#include "kcotstatusmanager.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "ksartoentryconfig.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QCoreApplication>

bool isCotFeatureEnabled()
{
    if (ambrel::isSupported(kHostIntranetEdition))
        return true;
    // Any null along this chain counts as nobody signed in.
    HostApplication *app = HostApplication::instance();
    HostAccountSdk *sdk = app ? app->getAccountSDK() : nullptr;
    HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
    return account && account->isLoggedIn();
}

KCotStatusManager::KCotStatusManager(QObject *parent) : QObject(parent)
{
    if (HostApplication *app = HostApplication::instance()) {
        if (ambrel::isSupported(kHostIntranetEdition)) {
            HostLocalMessageCenter *center = app->localMessageCenter();
            if (QObject *emitter = center ? center->emitter() : nullptr) {
                m_broadcastSource = emitter;
                // SIGNAL and SLOT are matched as text at run time: renaming the slot or changing
                // its parameter still compiles but leaves the broadcast unconnected.
                connect(emitter, SIGNAL(signal_notifyLocalMsg(QString)), this,
                        SLOT(onBroadCastExV7(QString)));
            }
        } else if (HostCloudSvrProxy *proxy = app->cloudSvrProxy()) {
            if (QObject *events = proxy->tarnEventObject()) {
                m_broadcastSource = events;
                // Queued, so the slot runs from this object's event loop after the emitter has
                // returned; a call may still be waiting when the destructor starts.
                connect(events, SIGNAL(signal_broadcastEx(QVariant)), this, SLOT(onBroadCastEx(QVariant)),
                        Qt::QueuedConnection);
            }
        }
    }
    m_linkedKeys.insert(QStringLiteral("ai_insight"), {QStringLiteral("zel"), QStringLiteral("rhe")});
    // A host that exits without unloading the module frees the assistant client's state before the
    // module's: its channels end while both are still there.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            for (KAppCotStatusManager *store : qAsConst(m_appManagers))
                store->releaseRequestProxy();
        });
}

KCotStatusManager::~KCotStatusManager()
{
    // The host's objects outlive the module: nothing of theirs may still lead here.
    if (m_broadcastSource)
        disconnect(m_broadcastSource, nullptr, this, nullptr);
    // The stores are children of this object and are deleted by the QObject base destructor, after
    // this body, so the pointers are still valid here.
    for (KAppCotStatusManager *store : qAsConst(m_appManagers)) {
        store->releaseRequestProxy();
        QCoreApplication::removePostedEvents(store);
    }
    QCoreApplication::removePostedEvents(this);
}

bool KCotStatusManager::isStoreAppId(const QString &app)
{
    // The process's own name is accepted even when the list lacks it;
    // getGlobalCotSwitchVisibleAsync asks for a store under that name.
    return KSartoEntryConfig::knownAppIds().contains(app) || app == QLatin1String("dependApp") ||
           app == corvo::appName();
}

// The id is checked only when a store is about to be made, as the map holds accepted ids alone.
// The result is null for a refused id, or for a missing store when create is false.
KAppCotStatusManager *KCotStatusManager::appManager(const QString &app, bool create)
{
    if (KAppCotStatusManager *store = m_appManagers.value(app))
        return store;
    if (!create)
        return nullptr;
    if (!isStoreAppId(app)) {
        SARTO_WARNING(QStringLiteral("no store for application id %1").arg(app));
        return nullptr;
    }
    auto *store = new KAppCotStatusManager(app, this);
    connect(store, &KAppCotStatusManager::sigHasCotFunction, this, &KCotStatusManager::sigHasCotFunction);
    // Its flags travel by reference: every connection of it is direct.
    connect(store, &KAppCotStatusManager::sigCotVisible, this, &KCotStatusManager::sigCotVisible,
            Qt::DirectConnection);
    // Connected before updateLinkedKeys: direct slots run in connection order, so listeners hear
    // of the original change before those it causes in linked applications.
    connect(store, &KAppCotStatusManager::sigCotStatusChanged, this, &KCotStatusManager::sigCotStatusChanged);
    connect(store, &KAppCotStatusManager::sigCotStatusChanged, this, &KCotStatusManager::updateLinkedKeys);
    m_appManagers.insert(app, store);
    return store;
}

bool KCotStatusManager::getCotStatus(const QString &app, const QString &key)
{
    KAppCotStatusManager *store = appManager(app, true);
    return store && store->cotStatus(key);
}

void KCotStatusManager::setCotStatus(const QString &app, const QString &key, bool on)
{
    if (KAppCotStatusManager *store = appManager(app, true))
        store->setCotStatus(key, on);
}

void KCotStatusManager::insertCotStatusMgrKeys(const QString &app, const QString &key,
                                               const QString &intentionCode)
{
    if (KAppCotStatusManager *store = appManager(app, true))
        store->insertKeys(key, intentionCode);
}

// True means there is nothing to wait for: modelFlags was filled from the store, or stays as the
// caller passed it when the feature is off or the id has no store. False means a request went out
// and the answer comes through sigCotVisible.
bool KCotStatusManager::getCotVisible(const QString &app, const QString &productName,
                                      const QString &intentionCode, std::pair<bool, bool> &modelFlags)
{
    if (!isCotFeatureEnabled())
        return true;
    KAppCotStatusManager *store = appManager(app, true);
    // No store for the id: answered as without the feature.
    if (!store)
        return true;
    if (store->modelFlags(intentionCode, modelFlags))
        return true;
    // While the store has no flags at all, its registered codes are requested together as well.
    // With A and B registered, asking for A sends {A, B} and then {A}; once any flags are held, an
    // unknown code sends just its own request.
    if (!store->hasModelFlags() && !store->intentionCodes().isEmpty())
        store->getAIAvailableModels(productName, store->intentionCodes(), true);
    store->getAIAvailableModels(productName, {intentionCode}, false);
    return false;
}

void KCotStatusManager::getGlobalCotSwitchVisibleAsync()
{
    if (!isCotFeatureEnabled()) {
        emit sigHasCotFunction(true, false);
        return;
    }
    KAppCotStatusManager *store = appManager(corvo::appName(), true);
    if (!store)
        return;
    bool anyReasoningModel = false;
    bool anyModel = false;
    // Emitted on the store, so that its own listeners hear it too; the connection made in
    // appManager forwards it from this object.
    if (store->collectCotFunctionFlags(anyReasoningModel, anyModel))
        emit store->sigHasCotFunction(anyReasoningModel, anyModel);
    else
        store->getAIAvailableModels(QStringLiteral("zel-%1-pc").arg(store->appId()), store->intentionCodes(),
                                    true);
}

void KCotStatusManager::resetAppModels(const QString &app)
{
    if (KAppCotStatusManager *store = appManager(app, true))
        store->resetModels();
}

void KCotStatusManager::resetUserState(const QString &currentApp)
{
    appManager(currentApp, true);
    for (KAppCotStatusManager *store : qAsConst(m_appManagers))
        store->resetModels();
}

QVariantMap KCotStatusManager::parseLocalMsg(const QString &text)
{
    QVariantMap map;
    // A part without exactly one "=" is dropped: "keys=a,b&x=1=2&value=" gives keys "a,b" and an
    // empty value, but no x. A repeated name keeps its last value.
    for (const QString &part : text.split(QLatin1Char('&'))) {
        const QStringList pieces = part.split(QLatin1Char('='));
        if (pieces.size() == 2)
            map.insert(pieces.at(0), pieces.at(1));
    }
    return map;
}

void KCotStatusManager::onBroadCastEx(const QVariant &variant)
{
    if (variant.type() != QVariant::Map)
        return;
    const QVariantMap map = variant.toMap();
    if (map.value(QStringLiteral("action")).toString() != QLatin1String("update_cot_status"))
        return;
    // Not created here: a broadcast for an application without a store is ignored.
    KAppCotStatusManager *store = appManager(map.value(QStringLiteral("appName")).toString(), false);
    if (!store)
        return;
    const quint64 version = map.value(QStringLiteral("version")).toULongLong();
    // An empty text names no key; "a,,b" still names an empty one between.
    const QString keysText = map.value(QStringLiteral("keys")).toString();
    const QStringList keys = keysText.isEmpty() ? QStringList() : keysText.split(QLatin1Char(','));
    // The text form delivers strings, which QVariant reads as false when empty, "0" or "false" and
    // as true otherwise.
    const bool value = map.value(QStringLiteral("value")).toBool();
    m_propagating = true;
    store->applyRemoteStatus(version, keys, value);
    m_propagating = false;
}

void KCotStatusManager::onBroadCastExV7(const QString &text)
{
    onBroadCastEx(parseLocalMsg(text));
}

void KCotStatusManager::updateLinkedKeys(const QString &app, const QString &key, bool on)
{
    if (m_propagating || !m_linkedKeys.contains(key))
        return;
    m_propagating = true;
    // The changed application need not be in the list itself. A change of "ai_insight" in "zel" is
    // set in "rhe" alone; one in "dependApp" is set in both. The signals those stores emit come
    // back to this slot and stop at the flag.
    for (const QString &linked : m_linkedKeys.value(key)) {
        if (linked == app)
            continue;
        if (KAppCotStatusManager *store = appManager(linked, true))
            store->setCotStatus(key, on);
    }
    m_propagating = false;
}
