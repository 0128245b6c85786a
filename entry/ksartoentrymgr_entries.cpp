// The manager's entry configuration and visibility: the watches, the full load, the one gate, the cache
// replays and the query.
#include "ksartoentrymgr.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostentrycontrol.h"
#include "host/hostfunctions.h"
#include "host/hostpluginmanager.h"
#include "host/kdyxcomb.h"
#include "kentrycache.h"
#include "kentrydecision.h"
#include "kmembershiptable.h"
#include "ksartoentryconfig.h"
#include "ksartoentrymgr_p.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QJsonObject>
#include <algorithm>

using KSartoEntryUtil::flagText;

namespace
{

// The detailed decision lines, written only while the log switch is on.
#define SARTO_SWITCHED_INFO(msg)                                                                             \
    do {                                                                                                     \
        if (isLogSwitchOn())                                                                                 \
            SARTO_INFO(msg);                                                                                 \
    } while (false)

// The caller builds the text even when the switch is off, unlike with the macro above, which
// evaluates its message after the test.
void switchedPlainLog(const QString &text)
{
    if (isLogSwitchOn())
        sartoLogPlain(QString::fromLatin1(kModuleName), text);
}

// With their lengths, so that telling a primary entry from another one is mostly a length test.
const QLatin1String kPrimaryEntries[] = {
    QLatin1String("zel_tabbarAIEntry_visible"), QLatin1String("rhe_tabbarAIEntry_visible"),
    QLatin1String("tix_tabbarAIEntry_visible"), QLatin1String("qor_tabbarAIEntry_visible"),
    QLatin1String("zel_atTypeTriggerAIEntry_visible")};

// Once per process, the first load that finds entries already stored starts from an empty map.
bool s_entryMapCleared = false;

bool isPrimaryEntry(const QString &entryId)
{
    for (const QLatin1String &id : kPrimaryEntries) {
        if (entryId == id)
            return true;
    }
    return false;
}

// The log line of each step of the decision rule: %1 the entry id, %2 the flag as it stood then.
const char *const kDecisionStepLogs[] = {
    "entry:[%1] dyx visible is on. visible: [%2]",      "entry:[%1] dyx visible is off. visible: [%2]",
    "entry:[%1] match public test list. visible: [%2]", "entry:[%1] match no login list. visible: [%2]",
    "entry:[%1] not in no login list. visible: [%2]",   "entry:[%1] match special entry list. visible: [%2]",
    "entry:[%1] is in embeded list. visible: [%2]"};

// "<label> : [<ids joined by ;>]", built once into its final line: the lines are as long as the lists. The
// ids are joined again only for a list other than the one joined last.
void logListLine(const char *prettyFunction, QLatin1String label, const QStringList &ids,
                 KSartoEntryMgrEntries::JoinedIds &joined)
{
    if (!joined.made || ids != joined.ids) {
        int size = 0;
        for (const QString &id : ids)
            size += id.size() + 1;
        QString text;
        text.reserve(size);
        for (int i = 0; i < ids.size(); ++i) {
            if (i > 0)
                text.append(QLatin1Char(';'));
            text.append(ids.at(i));
        }
        joined.ids = ids;
        joined.text = text;
        joined.made = true;
    }
    QString line = sartoLogLineHead(prettyFunction, KLogLevel::Info, label.size() + 5 + joined.text.size());
    line.append(label).append(QLatin1String(" : [")).append(joined.text).append(QLatin1Char(']'));
    sartoLogWriteLine(KLogLevel::Info, line);
}

// Every entry's decision from the load's lists.
std::vector<KEntryDecision::Result> decideAll(const KSartoEntryMgrEntries::DecidedLists &lists)
{
    const std::vector<KSartoEntryConfig::EntrySwitch> &switches = lists.switches->switches;
    // Every membership of an entry in one lookup.
    KMembershipTable memberships(int(switches.size()) + lists.embedded.size() + lists.publicTest.size() +
                                 lists.noLogin.size() + lists.special.size());
    for (const KSartoEntryConfig::EntrySwitch &entrySwitch : switches) {
        if (entrySwitch.on)
            memberships.add(entrySwitch.entry, KEntryDecision::SwitchedOn);
    }
    for (const QString &id : lists.embedded)
        memberships.add(id, KEntryDecision::InEmbedded);
    for (const QString &id : lists.publicTest)
        memberships.add(id, KEntryDecision::InPublicTest);
    for (const QString &id : lists.noLogin)
        memberships.add(id, KEntryDecision::InNoLogin);
    for (const QString &id : lists.special)
        memberships.add(id, KEntryDecision::InSpecial);
    std::vector<KEntryDecision::Result> results;
    results.reserve(size_t(lists.allEntries.size()));
    for (const QString &entryId : lists.allEntries)
        results.push_back(KEntryDecision::decide(entryId, memberships.flags(entryId)));
    return results;
}

bool sameLists(const KSartoEntryMgrEntries::DecidedLists &a, const KSartoEntryMgrEntries::DecidedLists &b)
{
    return a.switches == b.switches && a.allEntries == b.allEntries && a.embedded == b.embedded &&
           a.publicTest == b.publicTest && a.noLogin == b.noLogin && a.special == b.special;
}

} // namespace

// True means that a load has already run. On false the constructor replays the cache, and the live
// load comes later through onDyxCfgInited if there is a centre.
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
    // Watched before the test for readiness, so a change that follows the first load finds the
    // watch in place.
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
    // Disconnected first, so that a later loadFinished does not start another load. If the manager
    // is still not ready, loadDyxCfgData connects again.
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
    // A missing or invalid node means on: the tips are turned off by an explicit setting, not by a
    // failed read.
    if (!node || !node->isValid())
        return true;
    const QList<KDyxcombDataPtr> children = node->children();
    for (const KDyxcombDataPtr &child : children) {
        if (!child || !child->isValid())
            continue;
        const KDyxcombValueMap properties = child->properties();
        const auto it = properties.constFind(QStringLiteral("isAiTipsSwitchOn"));
        // The first valid child that has the property decides, and a null value there counts as
        // off. If child A lacks the property and child B holds a null value, the result is false
        // and later children are not read.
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
    if (!s_entryMapCleared && !m_entries->map.isEmpty()) {
        for (auto it = m_entries->map.cbegin(); it != m_entries->map.cend(); ++it) {
            if (it.value())
                clearedVisible.append(it.key());
        }
        std::sort(clearedVisible.begin(), clearedVisible.end());
        m_entries->map.clear();
        m_entries->cacheText.clear();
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
        const QStringList allEntries = KSartoEntryConfig::readDyxEntryList(KSartoEntryConfig::kAllEntryListId,
                                                                           m_entries->allEntriesParse);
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
    const QStringList allEntries =
        KSartoEntryConfig::readDyxEntryList(KSartoEntryConfig::kAllEntryListId, m_entries->allEntriesParse);
    logListLine(__PRETTY_FUNCTION__, QLatin1String("all entry list"), allEntries, m_entries->allEntriesLog);
    const QStringList embeddedList = KSartoEntryConfig::readEmbeddedEntryList();
    logListLine(__PRETTY_FUNCTION__, QLatin1String("embedded list"), embeddedList, m_entries->embeddedLog);
    KSartoEntryConfig::SwitchListPtr switchList;
    bool pluginMapChanged = false;
    KSartoEntryConfig::readDyxSwitches(switchList, m_entries->dependPlugins, m_entries->switchTreeRead,
                                       &pluginMapChanged);
    {
        const QLatin1String head("dyx visible list : [");
        QString line = sartoLogLineHead(__PRETTY_FUNCTION__, KLogLevel::Info,
                                        head.size() + switchList->logText.size() + 1);
        line.append(head).append(switchList->logText).append(QLatin1Char(']'));
        sartoLogWriteLine(KLogLevel::Info, line);
    }
    // The map seldom changes between loads; its text is made again only when it does.
    if (pluginMapChanged || m_entries->dependPluginsText.isNull())
        m_entries->dependPluginsText =
            KSartoEntryConfig::pluginHashToLogText(m_entries->dependPlugins, sep, switchList->switches);
    {
        const QLatin1String head("dyx plugin list : [");
        QString line = sartoLogLineHead(__PRETTY_FUNCTION__, KLogLevel::Info,
                                        head.size() + m_entries->dependPluginsText.size() + 1);
        line.append(head).append(m_entries->dependPluginsText).append(QLatin1Char(']'));
        sartoLogWriteLine(KLogLevel::Info, line);
    }
    const QStringList publicTestList =
        KSartoEntryConfig::readDyxEntryList(KSartoEntryConfig::kPublicTestListId, m_entries->publicTestParse);
    logListLine(__PRETTY_FUNCTION__, QLatin1String("public test list"), publicTestList,
                m_entries->publicTestLog);
    const QSet<QString> specialEntries = KSartoEntryConfig::readSpecialEntryList(m_entries->specialParse);
    const QStringList noLoginList =
        KSartoEntryConfig::readDyxEntryList(KSartoEntryConfig::kNoLoginListId, m_entries->noLoginParse);
    logListLine(__PRETTY_FUNCTION__, QLatin1String("no login list"), noLoginList, m_entries->noLoginLog);

    KSartoEntryConfig::loadSartoMap(m_entries->aiSartoMap);
    if (!m_entries->aiSartoMap.isEmpty())
        emit sigNotifySartoMap(m_entries->aiSartoMap);
    KSartoEntryConfig::loadBetaLabelConfig(m_entries->betaMap, m_entries->betaLabelLoaded);

    KSartoEntryMgrEntries::DecidedLists lists{allEntries,     embeddedList, publicTestList, noLoginList,
                                              specialEntries, switchList,   nullptr};
    if (!m_entries->decided.results || !sameLists(lists, m_entries->decided)) {
        lists.results = std::make_shared<const std::vector<KEntryDecision::Result>>(decideAll(lists));
        m_entries->decided = lists;
    }
    // Its own hold on them: a load run from inside this one may replace the kept ones.
    const std::shared_ptr<const std::vector<KEntryDecision::Result>> decisions = m_entries->decided.results;

    const KAddonPresence::Scope addonPresence(m_entries->addonPresence);
    if (m_entries->map.isEmpty())
        m_entries->map.reserve(allEntries.size());
    for (int i = 0; i < allEntries.size(); ++i) {
        const QString &entryId = allEntries.at(i);
        const KEntryDecision::Result &decision = (*decisions)[size_t(i)];
        if (isLogSwitchOn()) {
            for (int s = 0; s < decision.stepCount; ++s) {
                const KEntryDecision::Step &step = decision.steps[s];
                SARTO_INFO(QString::fromLatin1(kDecisionStepLogs[int(step.reason)])
                               .arg(entryId, flagText(step.visible)));
            }
        }
        decideEntryVisible(entryId, decision.visible, decision.forceSendSig, decision.needLogin);
    }

    m_entries->aiTipsSwitchOn = getAiTipsSwitchOn();

    turnOffUndecidedEntries(clearedVisible);
    if (HostAccount *account = KSartoEntryUtil::sartoAccount()) {
        // The text changes only with the map.
        if (m_entries->cacheText.isEmpty())
            m_entries->cacheText = KEntryCache::encode(m_entries->map);
        KEntryCache::write(KEntryCache::group(account), m_entries->cacheText);
    }
}

void KSartoEntryMgr::decideEntryVisible(const QString &entryId, bool visible, bool forceSendSig,
                                        bool needLogin)
{
    // Only the primary entries are refreshed from their decision.
    if (isPrimaryEntry(entryId))
        m_entries->decisions.insert(entryId, {visible, needLogin});
    // The gate may still reduce the flag to false for a missing login or plug-in. The decision
    // kept above is unaffected, so a later refresh can turn the entry on.
    updateEntryVisible(entryId, visible, forceSendSig, needLogin);
}

void KSartoEntryMgr::turnOffUndecidedEntries(const QStringList &clearedVisibleIds)
{
    for (const QString &entryId : clearedVisibleIds) {
        // Being in the map means that this load or its cache replay has dealt with the entry. The
        // others go through the gate so that the false is both stored and signalled.
        if (!m_entries->map.contains(entryId))
            decideEntryVisible(entryId, false, false, false);
    }
}

// Combines the wanted flag with the login and plug-in tests, stores the result and signals it.
// With visible and needLogin true and nobody logged in, the value is false: a stored true becomes
// false with one signal, and a second identical call returns early unless forced.
void KSartoEntryMgr::updateEntryVisible(const QString &entryId, bool visible, bool forceSendSig,
                                        bool needLogin)
{
    const bool loginOk = !needLogin || m_entries->loggedIn;
    if (!loginOk)
        SARTO_SWITCHED_INFO(
            QStringLiteral("entry:[%1] not match user login. visible: [%2]").arg(entryId, flagText(false)));
    bool value = visible && loginOk;
    // This iterator is used again below, so nothing may insert into the map until the comparison
    // before the store.
    const auto stored = m_entries->map.constFind(entryId);
    // Compares before the plug-ins are tested. A stored true that is wanted again returns here
    // without a new test; a stored false that is wanted true goes on, and is signalled as false
    // again if a plug-in is still missing.
    if (stored != m_entries->map.cend() && stored.value() == value && !forceSendSig)
        return;
    if (value) {
        // A copy: the host's checks below may start a load that rewrites the map.
        const QStringList plugins = m_entries->dependPlugins.value(entryId);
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
    if (stored == m_entries->map.cend() || stored.value() != value) {
        // Emptied together with the change, so the next complete load encodes the map again
        // instead of writing the old text.
        m_entries->cacheText.clear();
        m_entries->map.insert(entryId, value);
    }
    // Comes last, so a receiver that asks for the stored flag from its slot already finds the new
    // one.
    emit sigEntryVisibleChanged(entryId, value);
}

bool KSartoEntryMgr::isPluginCfgOrAvailable(const QString &entryId, const QString &plugin)
{
    if (m_entries->addonPresence.isPresent(plugin))
        return true;
    HostPluginManager *pluginMgr = HostPluginManager::getInstance();
    if (!pluginMgr || !pluginMgr->isLoadFinished()) {
        SARTO_INFO(QStringLiteral("HostPluginManager fail to load"));
        return false;
    }
    // Copies: the host's check below may start a load that changes the kept prefixes.
    const QString entryApp = loweredAppPrefix(entryId);
    if (HostApplication::instance() && entryApp.compare(loweredAppName(), Qt::CaseInsensitive) != 0) {
        const bool configed = m_entries->addonPresence.isConfiguredFor(plugin, entryApp);
        if (!configed)
            SARTO_SWITCHED_INFO(QStringLiteral("%1 %2 cross host plugin is not config").arg(entryId, plugin));
        return configed;
    }
    const bool exists = pluginMgr->getPlugin(plugin) != nullptr;
    if (!exists)
        SARTO_SWITCHED_INFO(QStringLiteral("%1 %2 plugin is not config").arg(entryId, plugin));
    return exists;
}

QString KSartoEntryMgr::loweredAppPrefix(const QString &entryId)
{
    // A handful of applications name the entries; a hostile list of prefixes is lowered each time.
    constexpr size_t kMaxPrefixes = 16;
    // Up to the first "_", the whole id without one. Compared by hand: this runs for every dependency of
    // every entry.
    const QChar *id = entryId.constData();
    const QChar *end = id + entryId.size();
    const int n = int(std::find(id, end, QLatin1Char('_')) - id);
    auto &known = m_entries->loweredPrefixes;
    for (const auto &entry : known) {
        if (entry.first.size() == n && std::equal(id, id + n, entry.first.constData()))
            return entry.second;
    }
    if (known.size() == kMaxPrefixes)
        known.pop_back();
    const QString prefix(id, n);
    known.emplace_back(prefix, prefix.toLower());
    return known.back().second;
}

QString KSartoEntryMgr::loweredAppName()
{
    const QString name = QCoreApplication::applicationName();
    if (m_entries->appNameLower.isNull() || name != m_entries->appName) {
        m_entries->appName = name;
        m_entries->appNameLower = name.toLower();
    }
    return m_entries->appNameLower;
}

// The id matters for the first test alone. The second asks about the current application as a
// whole, so when it answers true all entries are hidden.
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
    // Tested at each query and before the map, so hiding by the host overrides a stored true
    // without changing it.
    if (isEntryHiddenByHost(entryId))
        return false;
    const auto stored = m_entries->map.constFind(entryId);
    if (stored != m_entries->map.cend())
        return stored.value();
    switchedPlainLog(QStringLiteral("%1, id[%2] not in the list")
                         .arg(QStringLiteral("KSartoEntryMgr::getEntryVisible"), entryId));
    return false;
}

// Touches just the ids found in the cache; flags of other entries stay as they are.
void KSartoEntryMgr::loadEntryVisibleFromCache()
{
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    if (!account)
        return;
    const QString group = KEntryCache::group(account);
    const QString text = KEntryCache::read(group);
    SARTO_SWITCHED_INFO(QStringLiteral("use user cache %1, %2").arg(group, text));
    const QJsonObject cached = KEntryCache::decode(text);
    // A value that is not a JSON boolean reads as false: with {"a": true, "b": 1}, b is hidden.
    // Login is required for all cached entries, because the cache does not record which ones were
    // exempt.
    for (auto it = cached.begin(); it != cached.end(); ++it)
        decideEntryVisible(it.key(), it.value().toBool(false), false, true);
}

void KSartoEntryMgr::hideCachedEntries()
{
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    if (!account)
        return;
    // Only the ids are used. The cached flags are ignored, as each entry is decided as hidden.
    const QJsonObject cached = KEntryCache::decode(KEntryCache::read(KEntryCache::group(account)));
    for (auto it = cached.begin(); it != cached.end(); ++it)
        decideEntryVisible(it.key(), false, false, true);
}

// Repeats the login test for the primary entries without reading the configuration again, which is
// enough when just the login state or the host's hiding may have changed.
void KSartoEntryMgr::refreshPrimaryEntries()
{
    for (const QLatin1String &id : kPrimaryEntries) {
        const QString entryId = id;
        // From the last decision, not from the stored flag: that one has been through the login test.
        const auto decided = m_entries->decisions.constFind(entryId);
        // With no decision yet, the stored flag is the only source. With one, logging out and in
        // works: a wanted true with login required is stored as false on logout, and the next
        // login starts again from the kept true. Hiding by the host is added in both cases and,
        // unlike in a load, ends up in the stored flag.
        if (decided == m_entries->decisions.cend())
            updateEntryVisible(entryId, getEntryVisible(entryId), false, true);
        else
            updateEntryVisible(entryId, decided->visible && !isEntryHiddenByHost(entryId), false,
                               decided->needLogin);
    }
}

void KSartoEntryMgr::updateIntranetAIEntryInfo(const QStringList &entries)
{
    m_entries->intranetAIEntryList = entries;
    refreshPrimaryEntries();
}

// Replaces the caller's map completely, so anything it held before the call is lost.
void KSartoEntryMgr::getAiSartoMap(QVariantMap &out)
{
    out = m_entries->aiSartoMap;
}

// Returns a copy by value, which a later load does not change.
QVariantMap KSartoEntryMgr::getSartoBetaMap()
{
    return m_entries->betaMap;
}
