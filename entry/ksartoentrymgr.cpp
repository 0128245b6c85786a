#include "ksartoentrymgr.h"
#include "gate/kusercertificationproxy.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostentrycontrol.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include "host/hostplugindependloader.h"
#include "host/hostpluginmanager.h"
#include "host/hostservices.h"
#include "host/hostsettings.h"
#include "host/kdyxcomb.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrycontext.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include "kplugnloadwidget.h"
#include "ksartoentryconfig.h"
#include <QJsonObject>
#include <algorithm>
#include <utility>
#include <vector>

namespace
{

void logNotAvailable(const char *prettyFunction)
{
    sartoLog(prettyFunction, KLogLevel::Warning, QStringLiteral("not available in this build"));
}
#define SARTO_NOT_AVAILABLE() logNotAvailable(__PRETTY_FUNCTION__)

// The detailed decision lines, written only while the log switch is on.
#define SARTO_SWITCHED_INFO(msg)                                                                             \
    do {                                                                                                     \
        if (isLogSwitchOn())                                                                                 \
            SARTO_INFO(msg);                                                                                 \
    } while (false)

void switchedPlainLog(const QString &text)
{
    if (isLogSwitchOn())
        sartoLogPlain(QString::fromLatin1(kModuleName), text);
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// With their lengths, so that telling a primary entry from another one is mostly a length test.
const QLatin1String kPrimaryEntries[] = {
    QLatin1String("zel_tabbarAIEntry_visible"), QLatin1String("rhe_tabbarAIEntry_visible"),
    QLatin1String("tix_tabbarAIEntry_visible"), QLatin1String("qor_tabbarAIEntry_visible"),
    QLatin1String("zel_atTypeTriggerAIEntry_visible")};

// Once per process, the first load that finds entries already stored starts from an empty map.
bool s_entryMapCleared = false;

bool isTabbarEntry(const QString &entryId)
{
    const int first = entryId.indexOf(QLatin1Char('_'));
    if (first < 0)
        return false;
    const int second = entryId.indexOf(QLatin1Char('_'), first + 1);
    const QStringRef segment = entryId.midRef(first + 1, second < 0 ? -1 : second - first - 1);
    return segment == QLatin1String("tabbarAIEntry");
}

QString entryCacheGroup(const HostAccount *account)
{
    const QString userId = account->userId();
    return userId.isEmpty() ? QStringLiteral("default") : userId;
}

QString readEntryCache(const QString &group)
{
    HostPluginsSettings settings(false);
    settings.beginGroup(QString::fromLatin1(kModuleName));
    settings.beginGroup(group);
    const QString text = settings.value(QStringLiteral("entryInfoMap"), QVariant(), false).toString();
    settings.endGroup();
    settings.endGroup();
    return text;
}

void writeEntryCache(const QString &group, const QString &text)
{
    HostPluginsSettings settings(false);
    settings.beginGroup(QString::fromLatin1(kModuleName));
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("entryInfoMap"), text, true);
    settings.endGroup();
    settings.endGroup();
}

QString entryMapToJsonText(const QHash<QString, bool> &entryMap)
{
    QStringList ids = entryMap.keys();
    std::sort(ids.begin(), ids.end());
    return KSartoEntryConfig::boolMapToJsonText(ids, entryMap);
}

bool isPrimaryEntry(const QString &entryId)
{
    for (const QLatin1String &id : kPrimaryEntries) {
        if (entryId == id)
            return true;
    }
    return false;
}

// The list memberships of the ids of one load, in one open-addressed table over the lists' own strings:
// no allocation per id. The lists must outlive the table and stay unchanged.
class KMembershipTable
{
public:
    explicit KMembershipTable(int expected)
    {
        size_t capacity = 16;
        while (capacity < size_t(expected) * 2)
            capacity <<= 1;
        m_slots.resize(capacity);
        m_mask = capacity - 1;
    }
    void add(const QString &id, quint8 flag)
    {
        const uint hash = qHash(id);
        Slot &slot = slotFor(id, hash);
        if (!slot.id) {
            slot.id = &id;
            slot.hash = hash;
        }
        slot.flags |= flag;
    }
    quint8 flags(const QString &id) const { return slotFor(id, qHash(id)).flags; }

private:
    struct Slot {
        const QString *id = nullptr;
        uint hash = 0;
        quint8 flags = 0;
    };
    // At most half the slots are used, so the probe always ends at a free slot.
    Slot &slotFor(const QString &id, uint hash) const
    {
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot &slot = m_slots[i];
            if (!slot.id || (slot.hash == hash && *slot.id == id))
                return slot;
        }
    }
    mutable std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

enum : quint8 { kSwitchedOn = 1, kInEmbedded = 2, kInPublicTest = 4, kInNoLogin = 8, kInSpecial = 16 };

// While a load runs, the add-ons folder is looked at once per plug-in.
QHash<QString, bool> *s_addonPresence = nullptr;

struct AddonPresenceScope {
    AddonPresenceScope() : outer(s_addonPresence) { s_addonPresence = &seen; }
    ~AddonPresenceScope() { s_addonPresence = outer; }
    QHash<QString, bool> seen;
    QHash<QString, bool> *outer;
};

bool isAddonPresent(const QString &plugin)
{
    if (!s_addonPresence)
        return !KSartoEntryUtil::addonLibraryPath(plugin, QString()).isEmpty();
    auto it = s_addonPresence->find(plugin);
    if (it == s_addonPresence->end())
        it = s_addonPresence->insert(plugin, !KSartoEntryUtil::addonLibraryPath(plugin, QString()).isEmpty());
    return it.value();
}
} // namespace

KSartoEntryMgr::KSartoEntryMgr(QObject *parent) : QObject(parent)
{
    // The reasoning-display status store is created here once that subsystem exists.
    setProperty("isEntryEnabled", false);
    connectAccountSignals();

    if (corvo::features::support(QStringLiteral("Dyxcomb"))) {
        // Until the centre can be read, the entries take the last state stored for this user.
        if (!initDyxcom())
            loadEntryVisibleFromCache();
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
    // The manager goes when the library is unloaded, and the dialogs' code with it: a dialog left on screen
    // or waiting for its deferred delete would run unmapped code. Deleted at once, since no event loop runs
    // before the unmap.
    if (QCoreApplication::instance()) {
        for (const QPointer<KPlugnLoadWidget> &dialog : std::exchange(m_loadDialogs, {})) {
            if (dialog) {
                disconnect(dialog, nullptr, this, nullptr);
                delete dialog.data();
            }
        }
    }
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
    if (HostAccount *account = KSartoEntryUtil::sartoAccount()) {
        const bool loggedIn = account->isLoggedIn();
        if (loggedIn != m_loggedIn) {
            m_loggedIn = loggedIn;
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
    // Steps 2 and 3 (AI tips, reasoning-display state) follow with their subsystems.
}

// ---- Entry configuration and visibility

bool KSartoEntryMgr::initDyxcom()
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    if (!centre) {
        sartoLogPlain(
            QString::fromLatin1(kModuleName),
            QStringLiteral("%1 : get instance false").arg(QStringLiteral("KSartoEntryMgr::initDyxcom")));
        return false;
    }
    const QMap<QString, int> childIds = KSartoEntryConfig::dyxChildIds();
    for (const int childId : childIds)
        centre->addWatch(KSartoEntryConfig::kEntryGroup, childId, this, SLOT(onDyxCfgChange(qint64, qint64)));
    if (centre->hasInitFinished(KSartoEntryConfig::kEntryGroup)) {
        loadDyxCfgData();
        return true;
    }
    centre->addInitFinishedWatch(KSartoEntryConfig::kEntryGroup, this, SLOT(onDyxCfgInited()));
    return false;
}

void KSartoEntryMgr::onDyxCfgInited()
{
    switchedPlainLog(
        QStringLiteral("%1 : dyxcomb notify inited").arg(QStringLiteral("KSartoEntryMgr::onDyxCfgInited")));
    loadDyxCfgData();
}

void KSartoEntryMgr::onDyxCfgChange(qlonglong, qlonglong childId)
{
    SARTO_SWITCHED_INFO(QStringLiteral("childId %1 changed").arg(childId));
    loadDyxCfgData();
}

void KSartoEntryMgr::onPluginManagerLoadFinished()
{
    if (HostPluginManager *pluginMgr = HostPluginManager::getInstance())
        disconnect(pluginMgr, &HostPluginManager::loadFinished, this,
                   &KSartoEntryMgr::onPluginManagerLoadFinished);
    SARTO_INFO(QStringLiteral("%1 reloadDyxCfgData")
                   .arg(QStringLiteral("KSartoEntryMgr::onPluginManagerLoadFinished")));
    loadDyxCfgData();
}

bool KSartoEntryMgr::getAiTipsSwitchOn()
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node =
        centre ? centre->getData(KSartoEntryConfig::kEntryGroup, KSartoEntryConfig::kAiTipsSwitchId)
               : KDyxcombDataPtr();
    if (!node || !node->isValid())
        return true;
    for (const KDyxcombDataPtr &child : node->children()) {
        if (!child || !child->isValid())
            continue;
        const KDyxcombValueMap properties = child->properties();
        const auto it = properties.constFind(QStringLiteral("isAiTipsSwitchOn"));
        if (it != properties.cend())
            return it.value() && it.value()->boolValue;
    }
    SARTO_INFO(QStringLiteral("%1 : ai tips config pull was failed")
                   .arg(QStringLiteral("KSartoEntryMgr::getAiTipsSwitchOn")));
    return true;
}

void KSartoEntryMgr::loadDyxCfgData()
{
    HostPluginManager *pluginMgr = HostPluginManager::getInstance();
    if (!pluginMgr) {
        SARTO_SWITCHED_INFO(QStringLiteral("HostPluginManager::getInstance() is null"));
        loadEntryVisibleFromCache();
        return;
    }
    if (!pluginMgr->isLoadFinished()) {
        SARTO_SWITCHED_INFO(QStringLiteral("HostPluginManager::getInstance() fail to load"));
        connect(pluginMgr, &HostPluginManager::loadFinished, this,
                &KSartoEntryMgr::onPluginManagerLoadFinished, Qt::UniqueConnection);
        loadEntryVisibleFromCache();
        return;
    }

    // The host may still show entries that were visible before the clearing; whatever this load leaves
    // undecided is turned off through the gate at every exit below.
    QStringList clearedVisible;
    if (!s_entryMapCleared && !m_entryMap.isEmpty()) {
        for (auto it = m_entryMap.cbegin(); it != m_entryMap.cend(); ++it) {
            if (it.value())
                clearedVisible.append(it.key());
        }
        std::sort(clearedVisible.begin(), clearedVisible.end());
        m_entryMap.clear();
        m_entryCacheText.clear();
        s_entryMapCleared = true;
    }

    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr mainSwitch =
        centre ? centre->getData(KSartoEntryConfig::kEntryGroup, KSartoEntryConfig::kMainSwitchId)
               : KDyxcombDataPtr();
    if (!mainSwitch || !mainSwitch->isValid()) {
        SARTO_INFO(QStringLiteral("main switch config pull was failed."));
        loadEntryVisibleFromCache();
        turnOffUndecidedEntries(clearedVisible);
        return;
    }
    bool switchOn = false;
    const QList<KDyxcombDataPtr> switchChildren = mainSwitch->children();
    if (switchChildren.isEmpty()) {
        SARTO_INFO(QStringLiteral("main switch's child module not found."));
    } else if (switchChildren.first()) {
        const KDyxcombValuePtr value =
            switchChildren.first()->properties().value(QStringLiteral("isMainSwitchOn"));
        switchOn = value && value->boolValue;
    }

    if (!switchOn) {
        SARTO_INFO(QStringLiteral("main switch is off."));
        const QStringList allEntries =
            KSartoEntryConfig::readDyxEntryList(KSartoEntryConfig::kAllEntryListId);
        if (allEntries.isEmpty()) {
            hideCachedEntries();
        } else {
            for (const QString &entryId : allEntries)
                decideEntryVisible(entryId, false, false, true);
        }
        turnOffUndecidedEntries(clearedVisible);
        return;
    }

    SARTO_INFO(QStringLiteral("main switch is on."));
    const QChar sep(QLatin1Char(';'));
    const QStringList allEntries = KSartoEntryConfig::readDyxEntryList(KSartoEntryConfig::kAllEntryListId);
    SARTO_INFO(QStringLiteral("all entry list : [%1]").arg(allEntries.join(sep)));
    const QStringList embeddedList = KSartoEntryConfig::readEmbeddedEntryList();
    SARTO_INFO(QStringLiteral("embedded list : [%1]").arg(embeddedList.join(sep)));
    QMap<QString, bool> switchMap;
    bool pluginMapChanged = false;
    KSartoEntryConfig::readDyxSwitchLists(switchMap, m_entryDependPlugins, &pluginMapChanged);
    SARTO_INFO(
        QStringLiteral("dyx visible list : [%1]").arg(KSartoEntryConfig::switchMapToLogText(switchMap, sep)));
    // The map seldom changes between loads; its text is made again only when it does.
    if (pluginMapChanged || m_entryDependPluginsText.isNull())
        m_entryDependPluginsText = KSartoEntryConfig::pluginMapToLogText(m_entryDependPlugins, sep);
    SARTO_INFO(QStringLiteral("dyx plugin list : [%1]").arg(m_entryDependPluginsText));
    const QStringList publicTestList =
        KSartoEntryConfig::readDyxEntryList(KSartoEntryConfig::kPublicTestListId);
    SARTO_INFO(QStringLiteral("public test list : [%1]").arg(publicTestList.join(sep)));
    const QSet<QString> specialEntries = KSartoEntryConfig::readSpecialEntryList();
    const QStringList noLoginList = KSartoEntryConfig::readDyxEntryList(KSartoEntryConfig::kNoLoginListId);
    SARTO_INFO(QStringLiteral("no login list : [%1]").arg(noLoginList.join(sep)));

    KSartoEntryConfig::loadSartoMap(m_aiSartoMap);
    if (!m_aiSartoMap.isEmpty())
        emit sigNotifySartoMap(m_aiSartoMap);
    KSartoEntryConfig::loadBetaLabelConfig(m_betaMap, m_betaLabelLoaded);

    // Every membership of an entry in one lookup.
    KMembershipTable memberships(switchMap.size() + embeddedList.size() + publicTestList.size() +
                                 noLoginList.size() + specialEntries.size());
    for (auto it = switchMap.cbegin(); it != switchMap.cend(); ++it) {
        if (it.value())
            memberships.add(it.key(), kSwitchedOn);
    }
    for (const QString &id : embeddedList)
        memberships.add(id, kInEmbedded);
    for (const QString &id : publicTestList)
        memberships.add(id, kInPublicTest);
    for (const QString &id : noLoginList)
        memberships.add(id, kInNoLogin);
    for (const QString &id : specialEntries)
        memberships.add(id, kInSpecial);

    AddonPresenceScope addonPresence;
    for (const QString &entryId : allEntries) {
        const quint8 member = memberships.flags(entryId);
        bool visible = false;
        const bool needLogin = !(member & kInNoLogin);
        if (member & kSwitchedOn) {
            visible = true;
            SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] dyx visible is on. visible: [%2]")
                                    .arg(entryId, flagText(visible)));
        } else {
            SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] dyx visible is off. visible: [%2]")
                                    .arg(entryId, flagText(visible)));
            if (member & kInPublicTest) {
                visible = true;
                SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] match public test list. visible: [%2]")
                                        .arg(entryId, flagText(visible)));
            } else if (!needLogin) {
                visible = true;
                SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] match no login list. visible: [%2]")
                                        .arg(entryId, flagText(visible)));
            } else {
                SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] not in no login list. visible: [%2]")
                                        .arg(entryId, flagText(visible)));
                if (member & kInSpecial) {
                    visible = true;
                    SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] match special entry list. visible: [%2]")
                                            .arg(entryId, flagText(visible)));
                }
            }
        }
        bool forceSendSig = false;
        if (visible && isTabbarEntry(entryId)) {
            forceSendSig = true;
        } else {
            const bool isEmbedded = member & kInEmbedded;
            visible = !isEmbedded;
            if (isEmbedded)
                SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] is in embeded list. visible: [%2]")
                                        .arg(entryId, flagText(visible)));
        }
        decideEntryVisible(entryId, visible, forceSendSig, needLogin);
    }

    m_aiTipsSwitchOn = getAiTipsSwitchOn();

    turnOffUndecidedEntries(clearedVisible);
    if (HostAccount *account = KSartoEntryUtil::sartoAccount()) {
        // The text changes only with the map.
        if (m_entryCacheText.isEmpty())
            m_entryCacheText = entryMapToJsonText(m_entryMap);
        writeEntryCache(entryCacheGroup(account), m_entryCacheText);
    }
}

void KSartoEntryMgr::decideEntryVisible(const QString &entryId, bool visible, bool forceSendSig,
                                        bool needLogin)
{
    // Only the primary entries are refreshed from their decision.
    if (isPrimaryEntry(entryId))
        m_entryDecisions.insert(entryId, {visible, needLogin});
    updateEntryVisible(entryId, visible, forceSendSig, needLogin);
}

void KSartoEntryMgr::turnOffUndecidedEntries(const QStringList &clearedVisibleIds)
{
    for (const QString &entryId : clearedVisibleIds) {
        if (!m_entryMap.contains(entryId))
            decideEntryVisible(entryId, false, false, false);
    }
}

void KSartoEntryMgr::updateEntryVisible(const QString &entryId, bool visible, bool forceSendSig,
                                        bool needLogin)
{
    const bool loginOk = !needLogin || m_loggedIn;
    if (!loginOk)
        SARTO_SWITCHED_INFO(
            QStringLiteral("entry:[%1] not match user login. visible: [%2]").arg(entryId, flagText(false)));
    bool value = visible && loginOk;
    const auto stored = m_entryMap.constFind(entryId);
    if (stored != m_entryMap.cend() && stored.value() == value && !forceSendSig)
        return;
    if (value) {
        const QStringList plugins = m_entryDependPlugins.value(entryId);
        for (const QString &plugin : plugins) {
            if (!isPluginCfgOrAvailable(entryId, plugin)) {
                value = false;
                SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] depends plugin [%2] not exist. visible: [%3]")
                                        .arg(entryId, plugin, flagText(value)));
                break;
            }
        }
    }
    SARTO_SWITCHED_INFO(QStringLiteral("entry:[%1] visible:[%2] forceSendSig:[%3]")
                            .arg(entryId, flagText(value), flagText(forceSendSig)));
    // A forced store of an unchanged flag leaves the map as it is.
    if (stored == m_entryMap.cend() || stored.value() != value) {
        m_entryCacheText.clear();
        m_entryMap.insert(entryId, value);
    }
    emit sigEntryVisibleChanged(entryId, value);
}

bool KSartoEntryMgr::isPluginCfgOrAvailable(const QString &entryId, const QString &plugin)
{
    if (isAddonPresent(plugin))
        return true;
    HostPluginManager *pluginMgr = HostPluginManager::getInstance();
    if (!pluginMgr || !pluginMgr->isLoadFinished()) {
        SARTO_INFO(QStringLiteral("HostPluginManager fail to load"));
        return false;
    }
    const QString entryApp = entryId.left(entryId.indexOf(QLatin1Char('_'))).toLower();
    if (HostApplication::instance() &&
        entryApp.compare(QCoreApplication::applicationName().toLower(), Qt::CaseInsensitive) != 0) {
        const bool configed = ambrel::pluginconfig::isPluginConfiged(plugin, entryApp);
        if (!configed)
            SARTO_SWITCHED_INFO(QStringLiteral("%1 %2 cross host plugin is not config").arg(entryId, plugin));
        return configed;
    }
    const bool exists = pluginMgr->getPlugin(plugin) != nullptr;
    if (!exists)
        SARTO_SWITCHED_INFO(QStringLiteral("%1 %2 plugin is not config").arg(entryId, plugin));
    return exists;
}

bool KSartoEntryMgr::isEntryHiddenByHost(const QString &entryId) const
{
    if (corvo::features::support(QStringLiteral("IsEulerOSInHwpad")) &&
        entryId == QLatin1String("zel_kmintpageJumpAIGC_visible"))
        return true;
    return corvo::entrycontrol::isEntryNeedHide(
        QStringLiteral("cmd/%1/KSarto").arg(KSartoEntryConfig::currentAppId()));
}

bool KSartoEntryMgr::getEntryVisible(const QString &entryId)
{
    if (isEntryHiddenByHost(entryId))
        return false;
    const auto stored = m_entryMap.constFind(entryId);
    if (stored != m_entryMap.cend())
        return stored.value();
    switchedPlainLog(QStringLiteral("%1, id[%2] not in the list")
                         .arg(QStringLiteral("KSartoEntryMgr::getEntryVisible"), entryId));
    return false;
}

void KSartoEntryMgr::loadEntryVisibleFromCache()
{
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    if (!account)
        return;
    const QString group = entryCacheGroup(account);
    const QString text = readEntryCache(group);
    SARTO_SWITCHED_INFO(QStringLiteral("use user cache %1, %2").arg(group, text));
    const QJsonObject cached = HostJsonHelper::convertStringToQJson(text);
    for (auto it = cached.begin(); it != cached.end(); ++it)
        decideEntryVisible(it.key(), it.value().toBool(false), false, true);
}

void KSartoEntryMgr::hideCachedEntries()
{
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    if (!account)
        return;
    const QJsonObject cached = HostJsonHelper::convertStringToQJson(readEntryCache(entryCacheGroup(account)));
    for (auto it = cached.begin(); it != cached.end(); ++it)
        decideEntryVisible(it.key(), false, false, true);
}

void KSartoEntryMgr::refreshPrimaryEntries()
{
    for (const QLatin1String &id : kPrimaryEntries) {
        const QString entryId = id;
        // From the last decision, not from the stored flag: that one has been through the login test.
        const auto decided = m_entryDecisions.constFind(entryId);
        if (decided == m_entryDecisions.cend())
            updateEntryVisible(entryId, getEntryVisible(entryId), false, true);
        else
            updateEntryVisible(entryId, decided->visible && !isEntryHiddenByHost(entryId), false,
                               decided->needLogin);
    }
}

void KSartoEntryMgr::updateIntranetAIEntryInfo(const QStringList &entries)
{
    m_intranetAIEntryList = entries;
    refreshPrimaryEntries();
}

void KSartoEntryMgr::getAiSartoMap(QVariantMap &out)
{
    out = m_aiSartoMap;
}

QVariantMap KSartoEntryMgr::getSartoBetaMap()
{
    return m_betaMap;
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
    if (loader->loadByIgnoreFlowControl(HostPluginDependLoader::ProbeLocal) == kHostPluginLoaded || startDependLoad(loader)) {
        releaseIdleLoaders();
        SARTO_INFO(QStringLiteral("emit sigShowZELSartoAI"));
        emit sigShowZELSartoAI(params);
        return;
    }

    m_pendingTriggerParams = params;
    m_pendingTriggerPlugin = loadPlugin;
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

// What waits for the task-pane plug-in: answered on its own loader's success, unless the user closed the
// dialog of that loader that it waited with.
struct KSartoEntryMgr::DownloadWaiter {
    KAnswerChannel channel;
    QPointer<KPlugnLoadWidget> dialog;
    const QObject *dialogObject; // null: it waits without a dialog of its own loader
    const char *madeBy;

    bool isAbandoned() const
    {
        return !channel.isAlive() || (dialogObject && (!dialog || dialog->isClosed()));
    }
};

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
    KPlugnLoadWidget *own = m_loadWidgetPlugin.compare(plugin, Qt::CaseInsensitive) == 0 ? dialog : nullptr;
    m_downloadWaiters.push_back({KAnswerChannel(receiver, slotName), own, own, __PRETTY_FUNCTION__});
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
    if (currentLoadDialog() && m_loadWidgetPlugin.compare(pluginName, Qt::CaseInsensitive) != 0)
        dropLoadDialog();
    return ensureDependLoader(pluginName);
}

// True when the plug-in is loaded at once; else its load runs on, whoever follows it.
bool KSartoEntryMgr::startDependLoad(HostPluginDependLoader *loader)
{
    loader->loadByIgnoreFlowControl(HostPluginDependLoader::StartLoad);
    if (loader->isLoaded())
        return true;
    m_loadingPlugins.insert(loader->pluginName().toLower());
    return false;
}

void KSartoEntryMgr::onDependLoadEnded(HostPluginDependLoader *loader, bool success)
{
    const QString key = loader->pluginName().toLower();
    // A released loader that still waits for its deferred delete.
    if (m_dependLoaders.value(key) != loader)
        return;
    // After a failure its dialog may retry: until then the load counts as running.
    if (success || !currentLoadDialog() || m_loadWidgetPlugin.compare(key, Qt::CaseInsensitive) != 0)
        m_loadingPlugins.remove(key);
    if (success && key == QLatin1String(kTaskPanelSartoPlugin)) {
        for (const DownloadWaiter &waiter : std::exchange(m_downloadWaiters, {})) {
            if (!waiter.isAbandoned())
                notifyDownloadReceiver(waiter.channel, waiter.madeBy);
        }
    }
    releaseIdleLoaders();
}

void KSartoEntryMgr::releaseIdleLoaders()
{
    m_downloadWaiters.erase(std::remove_if(m_downloadWaiters.begin(), m_downloadWaiters.end(),
                                           [](const DownloadWaiter &w) { return w.isAbandoned(); }),
                            m_downloadWaiters.end());
    QSet<QString> followed = m_loadingPlugins;
    if (currentLoadDialog())
        followed.insert(m_loadWidgetPlugin.toLower());
    if (!m_downloadWaiters.empty())
        followed.insert(QString::fromLatin1(kTaskPanelSartoPlugin));
    for (auto it = m_dependLoaders.begin(); it != m_dependLoaders.end();) {
        if (it.value() && followed.contains(it.key())) {
            ++it;
            continue;
        }
        // Later: this may run inside the loader's own signal.
        if (it.value())
            it.value()->deleteLater();
        m_loadingPlugins.remove(it.key());
        it = m_dependLoaders.erase(it);
    }
}

KPlugnLoadWidget *KSartoEntryMgr::currentLoadDialog()
{
    // A dialog stops being current when it closes, not when its deferred delete runs.
    if (m_loadWidget && m_loadWidget->isClosed())
        forgetLoadDialog();
    return m_loadWidget.data();
}

void KSartoEntryMgr::forgetLoadDialog()
{
    m_loadWidget = nullptr;
    m_loadWidgetObject = nullptr;
    m_loadWidgetPlugin.clear();
}

void KSartoEntryMgr::dropLoadDialog()
{
    KPlugnLoadWidget *dialog = m_loadWidget.data();
    forgetLoadDialog();
    if (!dialog)
        return;
    // Replaced, not closed by the user: its waiters wait on for their loader.
    for (DownloadWaiter &waiter : m_downloadWaiters) {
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
    if (dialog == m_loadWidgetObject)
        forgetLoadDialog();
    // Those that waited with it stop waiting; a success has answered them already.
    m_downloadWaiters.erase(
        std::remove_if(m_downloadWaiters.begin(), m_downloadWaiters.end(),
                       [dialog](const DownloadWaiter &w) { return w.dialogObject == dialog; }),
        m_downloadWaiters.end());
    releaseIdleLoaders();
}

KPlugnLoadWidget *KSartoEntryMgr::createLoadDialog(HostPluginDependLoader *loader, const QString &pluginName,
                                                   QWidget *parent)
{
    installTranslationOnce();
    auto *dialog = new KPlugnLoadWidget(parent, loader);
    connect(dialog, &QObject::destroyed, this, [this](QObject *gone) { clearLoadDialog(gone); });
    m_loadDialogs.removeAll(nullptr);
    m_loadDialogs.append(dialog);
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
    if (m_translationInstalled)
        return;
    m_translationInstalled = KSartoEntryContext::instance()->installTranslation();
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
