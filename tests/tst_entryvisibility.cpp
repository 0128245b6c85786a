// Deciding, storing, signalling and caching the visibility of the AI entries, with the decision logs on.
// The one-time clearing of the entry map is used up in initTestCase; tst_entryclearing covers it.
#include "entry/ksartoentryconfig.h"
#include "host/hostfunctions.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/localmessages.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "tests/support/entrytesthelpers.h"
#include "tests/support/ksartoentrymgrtestaccess.h"
#include "tests/support/loglines.h"
#include "tests/support/rowbuilder.h"
#include <QDir>
#include <QFile>

namespace
{
// kTab and kCrossTab share the second segment that makes a tab-bar entry; kCrossTab begins with
// another application's prefix, which changes how its dependency is looked up. kOther and kAtType
// are not tab-bar entries.
const QString kTab = QStringLiteral("zel_tabbarAIEntry_visible");
const QString kOther = QStringLiteral("zel_contextMenuAIEntry_visible");
const QString kCrossTab = QStringLiteral("tix_tabbarAIEntry_visible");
const QString kAtType = QStringLiteral("zel_atTypeTriggerAIEntry_visible");

// A failing QVERIFY returns from this helper but not from the test that called it: the test is
// marked failed and runs on with whatever configuration was there before.
void loadConfig(const EntryConfigFixture &cfg)
{
    QVERIFY(hostsim::loadDyxcombJson(cfg.toJson()));
}

// Gives an empty string when nothing is stored for the group, which the tests use to tell that no
// cache was written.
QString cachedText(const QString &group)
{
    return hostsim::settingValue(QStringLiteral("plugins"), entryCacheKey(group)).toString();
}

// A row of decisions(): one entry, where the configuration puts it, the user and its dependency plug-in,
// then the decision. A row names what differs from an entry in no switch map and no list, for a signed-in
// user, without a dependency, decided hidden and not forced.
class DecisionRow : public RowBuilder<DecisionRow>
{
public:
    DecisionRow(const char *name, const QString &entryId) : RowBuilder(name), m_entryId(entryId) {}
    // The row is added when the temporary dies at the end of its statement, after the chained
    // calls have set their fields. A named DecisionRow would add its row only at the end of its
    // scope.
    ~DecisionRow()
    {
        // The values must be streamed in the order and with the types of addColumns(); QTest
        // matches them by position, not by name.
        QTest::newRow(name()) << m_entryId << m_switchValue << m_lists << m_signedIn << m_plugin
                              << m_expectVisible << m_expectForced;
    }
    // Has to run before the first row is built, since the destructor's newRow() needs the columns
    // to exist.
    static void addColumns()
    {
        QTest::addColumn<QString>("entryId");
        QTest::addColumn<int>("switchValue"); // -1: not in the switch map
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<bool>("expectVisible");
        QTest::addColumn<bool>("expectForced");
    }

    DecisionRow &switchedOn() { return set(m_switchValue, 1); }
    DecisionRow &switchedOff() { return set(m_switchValue, 0); }
    DecisionRow &inLists(const QStringList &lists) { return set(m_lists, lists); }
    DecisionRow &signedOut() { return set(m_signedIn, false); }
    // The plug-in is attached to the entry's switch node, so a row that names a dependency must
    // also be switched on or off. Without a switch value decisions() builds no node and the
    // dependency is dropped.
    DecisionRow &dependency(const QString &plugin) { return set(m_plugin, plugin); }
    DecisionRow &shown() { return set(m_expectVisible, true); }
    DecisionRow &forced() { return set(m_expectForced, true); }

private:
    QString m_entryId;
    int m_switchValue = -1;
    QStringList m_lists;
    bool m_signedIn = true;
    QString m_plugin;
    bool m_expectVisible = false;
    bool m_expectForced = false;
};

// A row of gate(): the stored flag, the call, the user and the dependency, then what is stored and whether
// it is signalled. A row names what differs from a call without force or login need, for a signed-in user
// whose dependency is there, on an entry not stored yet.
class GateRow : public RowBuilder<GateRow>
{
public:
    using RowBuilder::RowBuilder;
    // As with DecisionRow, the finished temporary adds its row here, in the column order of
    // addColumns().
    ~GateRow()
    {
        QTest::newRow(name()) << m_preset << m_visible << m_force << m_needLogin << m_signedIn << m_pluginGone
                              << m_expectStored << m_expectSignal;
    }
    static void addColumns()
    {
        QTest::addColumn<int>("preset"); // -1: not stored
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("needLogin");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("pluginGone");
        QTest::addColumn<bool>("expectStored");
        QTest::addColumn<bool>("expectSignal");
    }

    // Turns the flag into 1 or 0, which keeps -1 free for an entry that has never been stored.
    // gate() needs that third state, because a first store is signalled even when the flag is
    // false.
    GateRow &presetTo(bool visible) { return set(m_preset, visible ? 1 : 0); }
    GateRow &asking(bool visible) { return set(m_visible, visible); }
    GateRow &forced() { return set(m_force, true); }
    GateRow &needingLogin() { return set(m_needLogin, true); }
    GateRow &signedOut() { return set(m_signedIn, false); }
    GateRow &pluginGone() { return set(m_pluginGone, true); }
    // Names the flag held after the call, which can differ from the one asked for: a missing login
    // or dependency turns a requested true into false.
    GateRow &stores(bool visible) { return set(m_expectStored, visible); }
    GateRow &signalled() { return set(m_expectSignal, true); }

private:
    int m_preset = -1;
    bool m_visible = false;
    bool m_force = false;
    bool m_needLogin = false;
    bool m_signedIn = true;
    bool m_pluginGone = false;
    bool m_expectStored = false;
    bool m_expectSignal = false;
};
} // namespace

class TestEntryVisibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void decisions_data();
    void decisions();
    void decisionLogs();
    void pluginListLogFollowsChanges();
    void gate_data();
    void gate();
    void mainSwitchDataMissing_data();
    void mainSwitchDataMissing();
    void mainSwitchOff_data();
    void mainSwitchOff();
    void mainSwitchOffWithoutEntryList();
    void withoutPluginManager();
    void pluginManagerStillLoading();
    void cacheRoundTrip_data();
    void cacheRoundTrip();
    void cacheWithoutAccount();
    void cacheReplaySignedOut();
    void unreadableCache();
    void watchesAndInitialisation();
    void centreWithoutInstance();
    void childChangeReloads();
    void loginThroughSignalReloads();
    void hostWithoutCentreKeepsItsEntry();
    void intranetSignOutAndIn();
    void hostHides_data();
    void hostHides();
    void assistantAndBetaMaps();
};

// Runs once, before init() and the tests. init() resets the host without setting the log switch
// again, so the log counts in later tests rely on the switch staying on across that reset. A
// failed check here makes QTest skip the tests.
void TestEntryVisibility::initTestCase()
{
    hostsim::reset();
    hostsim::setSettingValue(QStringLiteral("plugins"), QStringLiteral("ksartoentrylite/logswitch"), true);
    QVERIFY(isLogSwitchOn());
    // A load that finds the map filled empties it once per process; use that up here.
    KSartoEntryMgr mgr;
    // Turned on after the manager is built. With the feature already on, the constructor would try
    // a load itself, and the explicit load below would no longer be the first.
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    KSartoEntryMgrTestAccess::loadDyxCfgData(mgr);
}

// QTest calls this before each row of a data-driven test, so settings, accounts and plug-ins set
// for one row do not reach the next. Files on disk are a different matter, as decisions() notes
// for the add-ons folder.
void TestEntryVisibility::init()
{
    hostsim::reset();
}

// A row's outcome joins two stages: the decision rule picks a flag and whether to force it, then
// the gate may hide the entry for want of a login or a dependency. The gate leaves the forcing
// alone, so a row can be hidden and still forced.
void TestEntryVisibility::decisions_data()
{
    DecisionRow::addColumns();

    const QStringList embedded{"embedded"};
    DecisionRow("tab-bar switched on", kTab).switchedOn().shown().forced();
    // The switch shows the entry and the missing login hides it. Forcing comes from the rule, so
    // it stays on.
    DecisionRow("tab-bar switched on, signed out", kTab).switchedOn().signedOut().forced();
    // Switched off and in no list, the entry ends at the embedded rule. It is not embedded, so it
    // is shown, and it is not forced because neither the switch nor a list put it there.
    DecisionRow("tab-bar switched off falls back to the embedded rule", kTab).switchedOff().shown();
    DecisionRow("tab-bar switched off, embedded", kTab).switchedOff().inLists(embedded);
    DecisionRow("tab-bar in public test list", kTab).inLists({"public", "embedded"}).shown().forced();
    // The no-login list shows the entry and also lifts the login need, so it stays visible signed
    // out. Its place in the embedded list has no effect, because a forced tab-bar result skips
    // that rule.
    DecisionRow("tab-bar in no-login list, signed out", kTab)
        .inLists({"nologin", "embedded"})
        .signedOut()
        .shown()
        .forced();
    DecisionRow("tab-bar special entry", kTab).inLists({"special", "embedded"}).shown().forced();
    DecisionRow("tab-bar special entry, signed out", kTab).inLists({"special"}).signedOut().forced();
    DecisionRow("tab-bar in no list, embedded", kTab).inLists(embedded);
    DecisionRow("other entry switched off, not embedded", kOther).switchedOff().shown();
    DecisionRow("other entry switched on, embedded", kOther).switchedOn().inLists(embedded);
    // The counterpart of the tab-bar public test row: for another entry the list match is followed
    // by the embedded rule, which hides it.
    DecisionRow("other entry in public test list, embedded", kOther).inLists({"public", "embedded"});
    // By the rule alone this entry would be shown, since it is not embedded. It is the login test
    // in the gate that hides it.
    DecisionRow("other entry, signed out", kOther).signedOut();
    DecisionRow("other entry in no-login list, signed out", kOther).inLists({"nologin"}).signedOut().shown();
    DecisionRow("dependency missing", kTab).switchedOn().dependency("missing").forced();
    DecisionRow("dependency loaded", kTab).switchedOn().dependency("loaded").shown().forced();
    DecisionRow("dependency in the add-ons folder", kTab).switchedOn().dependency("addon").shown().forced();
    // The id begins with tix while the host runs as another application, so the plug-in counts
    // when it is configured for tix. The next row has the plug-in loaded here but not configured
    // there, and stays hidden.
    DecisionRow("other application's dependency configured", kCrossTab)
        .switchedOn()
        .dependency("cross configured")
        .shown()
        .forced();
    DecisionRow("other application's dependency not configured", kCrossTab)
        .switchedOn()
        .dependency("cross missing")
        .forced();
}

void TestEntryVisibility::decisions()
{
    QFETCH(QString, entryId);
    QFETCH(int, switchValue);
    QFETCH(QStringList, lists);
    QFETCH(bool, signedIn);
    QFETCH(QString, plugin);
    QFETCH(bool, expectVisible);
    QFETCH(bool, expectForced);

    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{entryId};
    // The add-ons folder outlives the row: that row's plug-in has a name of its own.
    const QString pluginName = plugin == "addon" ? "kdepaddon" : "kdep";
    // A value of -1 adds no node at all, 0 adds the entry as false and 1 as true. The node also
    // carries the plug-in list, which is empty when the row names no dependency.
    if (switchValue >= 0)
        cfg.switchNodes.append(
            {{{entryId, switchValue == 1}}, plugin.isEmpty() ? QStringList() : QStringList{pluginName}});
    if (lists.contains("public"))
        cfg.publicTest = QStringList{entryId};
    if (lists.contains("nologin"))
        cfg.noLogin = QStringList{entryId};
    if (lists.contains("special"))
        cfg.special = QStringList{entryId};
    if (lists.contains("embedded"))
        cfg.embedded = QStringList{entryId};
    loadConfig(cfg);
    // The cross missing row gets a loaded plug-in on purpose: it proves that the load state in
    // this process does not satisfy another application's dependency.
    if (plugin == "loaded" || plugin == "cross missing")
        hostsim::setPluginState("kdep", 3);
    if (plugin == "cross configured")
        hostsim::setPluginConfiged("kdep", "tix", true);
    if (plugin == "addon") {
        // For this row the file is addons/kdepaddon/libkdepaddon.so under the frameworks folder.
        // It is created empty, so its presence is what makes the dependency count.
        const QString dir = hostsim::frameworksDir() + "/addons/" + pluginName;
        QVERIFY(QDir().mkpath(dir));
        QFile lib(dir + "/lib" + pluginName + ".so");
        QVERIFY(lib.open(QIODevice::WriteOnly));
    }
    // Has to come before the load, because the gate uses the login state when it stores the flag.
    if (signedIn)
        signInAssistant("u1");

    auto mgr = newEntryManager();
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QCOMPARE(mgr->getEntryVisible(entryId), expectVisible);
    const QString signalled = entryId + (expectVisible ? ":1" : ":0");
    // One signal is expected even for a hidden entry: the entry was not stored before, and a first
    // store is signalled whatever its flag.
    QCOMPARE(emittedEntries(spy), QStringList{signalled});

    // An unchanged flag is signalled again only when forced.
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    // The spy keeps the signal of the first load, so 2 means that the second load signalled once
    // more and 1 that it stayed silent.
    QCOMPARE(emittedEntries(spy).size(), expectForced ? 2 : 1);
    QCOMPARE(mgr->getEntryVisible(entryId), expectVisible);
}

// Four entries take four paths through the rule, with nobody signed in. The complete list of lines
// is compared, so an added, dropped or reordered log line fails the test.
void TestEntryVisibility::decisionLogs()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kTab, kOther, "zel_x_visible", "qor_tabbarAIEntry_visible"};
    cfg.switchNodes.append({{{kTab, true}}, {"kdep"}});
    cfg.publicTest = QStringList{kOther};
    cfg.embedded = QStringList{kOther};
    cfg.noLogin = QStringList{"zel_x_visible"};
    cfg.special = QStringList{"qor_tabbarAIEntry_visible"};
    loadConfig(cfg);
    auto mgr = newEntryManager();
    // Drops what the construction logged, so that the list below starts with the first line of the
    // load.
    hostsim::clearLogs();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);

    const QStringList lines = logTexts();
    const QString prefix = "func: KSartoEntryMgr::loadDyxCfgData, info: ";
    const QString gate = "func: KSartoEntryMgr::updateEntryVisible, info: ";
    // The configuration lists come first, then the entries in the order of the all entry list,
    // each with its rule steps followed by the gate's lines. For kTab the switch gives 1, the
    // missing login makes it 0, and the last line still carries forceSendSig 1. Its plug-in is not
    // mentioned, because the login test has already hidden the entry.
    const QStringList expected{
        prefix + "main switch is on.",
        prefix + "all entry list : [zel_tabbarAIEntry_visible;zel_contextMenuAIEntry_visible;zel_x_visible;"
                 "qor_tabbarAIEntry_visible]",
        prefix + "embedded list : [zel_contextMenuAIEntry_visible]",
        prefix + R"(dyx visible list : [{"zel_tabbarAIEntry_visible":true}])",
        prefix + R"(dyx plugin list : [{"zel_tabbarAIEntry_visible":["kdep"]}])",
        prefix + "public test list : [zel_contextMenuAIEntry_visible]",
        prefix + "no login list : [zel_x_visible]",
        prefix + "entry:[zel_tabbarAIEntry_visible] dyx visible is on. visible: [1]",
        gate + "entry:[zel_tabbarAIEntry_visible] not match user login. visible: [0]",
        gate + "entry:[zel_tabbarAIEntry_visible] visible:[0] forceSendSig:[1]",
        prefix + "entry:[zel_contextMenuAIEntry_visible] dyx visible is off. visible: [0]",
        prefix + "entry:[zel_contextMenuAIEntry_visible] match public test list. visible: [1]",
        prefix + "entry:[zel_contextMenuAIEntry_visible] is in embeded list. visible: [0]",
        gate + "entry:[zel_contextMenuAIEntry_visible] not match user login. visible: [0]",
        gate + "entry:[zel_contextMenuAIEntry_visible] visible:[0] forceSendSig:[0]",
        prefix + "entry:[zel_x_visible] dyx visible is off. visible: [0]",
        prefix + "entry:[zel_x_visible] match no login list. visible: [1]",
        gate + "entry:[zel_x_visible] visible:[1] forceSendSig:[0]",
        prefix + "entry:[qor_tabbarAIEntry_visible] dyx visible is off. visible: [0]",
        prefix + "entry:[qor_tabbarAIEntry_visible] not in no login list. visible: [0]",
        prefix + "entry:[qor_tabbarAIEntry_visible] match special entry list. visible: [1]",
        gate + "entry:[qor_tabbarAIEntry_visible] not match user login. visible: [0]",
        gate + "entry:[qor_tabbarAIEntry_visible] visible:[0] forceSendSig:[1]",
    };
    QCOMPARE(lines, expected);

    // Signed in, the missing dependency is named.
    signInAssistant("u1");
    // Brings the manager's login state up to date without loading the configuration. The load
    // after clearLogs() then passes the login test and gets as far as the dependency.
    QVERIFY(QMetaObject::invokeMethod(mgr.get(), "onLoginStatusChanged"));
    hostsim::clearLogs();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QCOMPARE(
        hostsim::countLogs("entry:[zel_tabbarAIEntry_visible] depends plugin [kdep] not exist. visible: [0]"),
        1);
    QCOMPARE(hostsim::countLogs("zel_tabbarAIEntry_visible kdep plugin is not config"), 1);
}

// The plug-in list's log line at each load names the dependency map as it is then; the map is never
// cleared, so an entry a later load leaves out keeps its plug-ins.
void TestEntryVisibility::pluginListLogFollowsChanges()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kTab, kOther};
    cfg.switchNodes.append({{{kTab, true}}, {"kdep"}});
    loadConfig(cfg);
    auto mgr = newEntryManager();
    const QString line = "func: KSartoEntryMgr::loadDyxCfgData, info: dyx plugin list : [%1]";
    // Clears the log before loading, so each count belongs to one load and not to the earlier
    // ones. It reads the configuration as last passed to loadConfig().
    auto loadLogs = [&mgr, &line](const QString &list) {
        hostsim::clearLogs();
        KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
        return hostsim::countLogs(line.arg(list));
    };
    QCOMPARE(loadLogs(R"({"zel_tabbarAIEntry_visible":["kdep"]})"), 1);
    // The line is written again although nothing has changed since the load before.
    QCOMPARE(loadLogs(R"({"zel_tabbarAIEntry_visible":["kdep"]})"), 1);

    cfg.switchNodes[0].plugins = QStringList{"kdep", "kother"};
    loadConfig(cfg);
    QCOMPARE(loadLogs(R"({"zel_tabbarAIEntry_visible":["kdep","kother"]})"), 1);

    // An entry that is switched off and needs no plug-in still enters the map, with an empty list.
    // It is printed first because the map is in key order and zel_context sorts before zel_tabbar.
    cfg.switchNodes.append({{{kOther, false}}, {}});
    loadConfig(cfg);
    QCOMPARE(
        loadLogs(R"({"zel_contextMenuAIEntry_visible":[]};{"zel_tabbarAIEntry_visible":["kdep","kother"]})"),
        1);

    cfg.switchNodes.removeFirst();
    loadConfig(cfg);
    QCOMPARE(
        loadLogs(R"({"zel_contextMenuAIEntry_visible":[]};{"zel_tabbarAIEntry_visible":["kdep","kother"]})"),
        1);
}

// Together the rows pin the order of the gate: the login test comes first, then the comparison
// with the stored flag, which ends an unforced call when they are equal, then the dependency, and
// last the store and the signal.
void TestEntryVisibility::gate_data()
{
    GateRow::addColumns();

    // Reading an unknown entry also gives false, yet storing false for the first time counts as a
    // change and is signalled.
    GateRow("new entry").asking(false).stores(false).signalled();
    GateRow("unchanged").presetTo(true).asking(true).stores(true);
    GateRow("unchanged, forced").presetTo(true).asking(true).forced().stores(true).signalled();
    GateRow("changed").presetTo(false).asking(true).stores(true).signalled();
    GateRow("needs login, signed out").asking(true).needingLogin().signedOut().stores(false).signalled();
    GateRow("needs login, signed in").asking(true).needingLogin().stores(true).signalled();
    GateRow("needs no login, signed out").asking(true).signedOut().stores(true).signalled();
    // The request is true, but the login test lowers it to false before the comparison. The stored
    // flag is false too, so nothing changes and nothing is signalled. Comparing before the login
    // test would signal here.
    GateRow("login-gated flag equals the stored one")
        .presetTo(false)
        .asking(true)
        .needingLogin()
        .signedOut()
        .stores(false);
    GateRow("dependency gone").asking(true).pluginGone().stores(false).signalled();
    // The request equals the stored true, so the call ends before the dependency is looked at and
    // the entry stays visible. The next row forces its way past the comparison, finds the plug-in
    // gone and stores false.
    GateRow("dependency gone, flag unchanged: not noticed")
        .presetTo(true)
        .asking(true)
        .pluginGone()
        .stores(true);
    GateRow("dependency gone, forced")
        .presetTo(true)
        .asking(true)
        .forced()
        .pluginGone()
        .stores(false)
        .signalled();
    GateRow("invisible entry: dependency not looked at")
        .presetTo(true)
        .asking(false)
        .pluginGone()
        .stores(false)
        .signalled();
}

void TestEntryVisibility::gate()
{
    QFETCH(int, preset);
    QFETCH(bool, visible);
    QFETCH(bool, force);
    QFETCH(bool, needLogin);
    QFETCH(bool, signedIn);
    QFETCH(bool, pluginGone);
    QFETCH(bool, expectStored);
    QFETCH(bool, expectSignal);

    // The load fills only the dependency map: its entry list is empty.
    EntryConfigFixture cfg;
    cfg.switchNodes.append({{{kOther, true}}, {"kdep"}});
    loadConfig(cfg);
    // The plug-in has to be there while the preset is stored, otherwise the dependency test would
    // turn a preset of true into false.
    hostsim::setPluginState("kdep", 3);
    if (signedIn)
        signInAssistant("u1");
    auto mgr = newEntryManager();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    // The preset goes through the gate itself, without force or login need, so it is stored as
    // given whether or not the row is signed in.
    if (preset >= 0)
        KSartoEntryMgrTestAccess::updateEntryVisible(*mgr, kOther, preset == 1, false, false);
    // With a preset of -1 the comparison gives false, which is also what an entry that is not
    // stored reads as.
    QCOMPARE(mgr->getEntryVisible(kOther), preset == 1);
    // Removed between the preset and the call under test, so the stored flag dates from a time
    // when the dependency was met.
    if (pluginGone)
        hostsim::removePlugin("kdep");

    // Made after the preset, whose own signal would otherwise be counted.
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::updateEntryVisible(*mgr, kOther, visible, force, needLogin);
    QCOMPARE(mgr->getEntryVisible(kOther), expectStored);
    QCOMPARE(emittedEntries(spy),
             expectSignal ? QStringList{kOther + (expectStored ? ":1" : ":0")} : QStringList());
}

// Three ways to have no usable main switch. All must lead to the user's cache and not be taken for
// a switch that is off.
void TestEntryVisibility::mainSwitchDataMissing_data()
{
    QTest::addColumn<QJsonValue>("mainSwitch"); // undefined: no centre at all
    QTest::newRow("no centre instance") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("no main switch data") << QJsonValue(QJsonValue::Null);
    // The property says on, but the node is marked invalid, and that is enough to treat the whole
    // node as missing.
    QTest::newRow("invalid main switch data") << QJsonValue(QJsonObject{
        {"valid", false},
        {"children", QJsonArray{QJsonObject{{"properties", QJsonObject{{"isMainSwitchOn", true}}}}}}});
}

void TestEntryVisibility::mainSwitchDataMissing()
{
    QFETCH(QJsonValue, mainSwitch);
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kOther};
    loadConfig(cfg);
    // Comes after loadConfig() so that it replaces the main switch the fixture has just loaded.
    hostsim::setDyxcombChild(60, 40956, mainSwitch, false);
    signInAssistant("u1");
    const QString cache = R"({"zel_cached_visible":true})";
    hostsim::setSettingValue("plugins", entryCacheKey("u1"), cache);
    auto mgr = newEntryManager();
    // Building the manager has already replayed the cached true. Storing false here makes the next
    // replay a change, so the spy can see it; otherwise the unchanged flag would be silent.
    KSartoEntryMgrTestAccess::updateEntryVisible(*mgr, "zel_cached_visible", false, false, false);
    // Taken away after the manager is built, so construction is the same for the three rows and
    // only the load meets the missing centre.
    if (mainSwitch.isUndefined())
        hostsim::setDyxcombAvailable(false);

    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    hostsim::clearLogs();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QCOMPARE(hostsim::countLogs("main switch config pull was failed."), 1);
    QCOMPARE(emittedEntries(spy), QStringList{"zel_cached_visible:1"});
    // The entry is in the configured list but not in the cache, so it would be visible if the load
    // had gone on to the decisions.
    QVERIFY(!mgr->getEntryVisible(kOther));
    QCOMPARE(cachedText("u1"), cache);
}

// Anything short of a property that says on counts as off. A missing child gets a log line of its
// own before the common one; a missing property does not.
void TestEntryVisibility::mainSwitchOff_data()
{
    QTest::addColumn<QJsonObject>("mainSwitch");
    QTest::addColumn<QString>("expectLog");
    // Wraps the properties the way the main switch node holds them, as the first element of its
    // children array.
    auto withChild = [](const QJsonObject &properties) {
        return QJsonObject{{"children", QJsonArray{QJsonObject{{"properties", properties}}}}};
    };
    QTest::newRow("switched off") << withChild({{"isMainSwitchOn", false}}) << "";
    QTest::newRow("no child") << QJsonObject() << "main switch's child module not found.";
    QTest::newRow("property missing") << withChild({{"other", true}}) << "";
}

void TestEntryVisibility::mainSwitchOff()
{
    QFETCH(QJsonObject, mainSwitch);
    QFETCH(QString, expectLog);
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kTab, kOther};
    cfg.switchNodes.append({{{kTab, true}}, {}});
    cfg.aiTipsSwitch = false;
    loadConfig(cfg);
    signInAssistant("u1");
    auto mgr = newEntryManager();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    // The off path must have something to hide: both entries have to be visible first, or the
    // signals below would not show a change from true to false.
    QVERIFY(mgr->getEntryVisible(kTab) && mgr->getEntryVisible(kOther));
    const QString cache = cachedText("u1");
    QVERIFY(!cache.isEmpty());

    hostsim::setDyxcombChild(60, 40956, mainSwitch, false);
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    hostsim::clearLogs();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    if (!expectLog.isEmpty())
        QCOMPARE(hostsim::countLogs(expectLog), 1);
    QCOMPARE(hostsim::countLogs("main switch is off."), 1);
    // The entries are hidden in the order of the configured list, kTab before kOther, with one
    // signal for each.
    QCOMPARE(emittedEntries(spy), (QStringList{kTab + ":0", kOther + ":0"}));
    QCOMPARE(cachedText("u1"), cache); // the off path writes no cache
}

// With the main switch off and no entry list configured, the ids to hide come from the user's
// cache. An entry that was stored in the map but is not cached is left as it was.
void TestEntryVisibility::mainSwitchOffWithoutEntryList()
{
    signInAssistant("u1");
    hostsim::setSettingValue("plugins", entryCacheKey("u1"), R"({"a_x_visible":true,"b_x_visible":true})");
    auto mgr = newEntryManager();
    QVERIFY(mgr->getEntryVisible("a_x_visible"));
    // Goes straight to the map. Storing one flag this way does not write the cache, which is why
    // the load does not find this id.
    KSartoEntryMgrTestAccess::updateEntryVisible(*mgr, "c_only_in_map_visible", true, false, false);

    EntryConfigFixture cfg;
    cfg.mainSwitchOn = false;
    loadConfig(cfg);
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QCOMPARE(emittedEntries(spy), (QStringList{"a_x_visible:0", "b_x_visible:0"}));
    QVERIFY(mgr->getEntryVisible("c_only_in_map_visible"));
}

void TestEntryVisibility::withoutPluginManager()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kOther};
    loadConfig(cfg);
    signInAssistant("u1");
    hostsim::setSettingValue("plugins", entryCacheKey("u1"), R"({"zel_cached_visible":true})");
    hostsim::setServiceAvailable(hostsim::Service::PluginMgrInstance, false);
    auto mgr = newEntryManager();
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    hostsim::clearLogs();
    // Lowers the replayed flag, so the fallback to the cache has a change to signal. The spy
    // therefore holds :0 from this call and :1 from the replay during the load.
    KSartoEntryMgrTestAccess::updateEntryVisible(*mgr, "zel_cached_visible", false, false, false);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QCOMPARE(hostsim::countLogs("HostPluginManager::getInstance() is null"), 1);
    QCOMPARE(emittedEntries(spy), (QStringList{"zel_cached_visible:0", "zel_cached_visible:1"}));
    QVERIFY(!mgr->getEntryVisible(kOther));
}

// A load that comes too early gives up and waits for the plug-in manager to finish. Several such
// loads must still lead to a single reload.
void TestEntryVisibility::pluginManagerStillLoading()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kOther};
    loadConfig(cfg);
    signInAssistant("u1");
    hostsim::setPluginManagerLoadFinished(false, false);
    hostsim::setFeature("Dyxcomb", true);
    KSartoEntryMgr mgr; // the centre is initialised: the constructor tries a load
    KSartoEntryMgrTestAccess::loadDyxCfgData(mgr);
    KSartoEntryMgrTestAccess::loadDyxCfgData(mgr);
    // One line from the constructor's load and one from each of the two explicit loads.
    QCOMPARE(hostsim::countLogs("HostPluginManager::getInstance() fail to load"), 3);
    QVERIFY(!mgr.getEntryVisible(kOther));

    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryVisibleChanged);
    hostsim::setPluginManagerLoadFinished(true);
    // Three loads were turned away, but the finish notification leads to one reload. A connection
    // made for each failed load would give three.
    QCOMPARE(hostsim::countLogs("func: KSartoEntryMgr::onPluginManagerLoadFinished, info: "
                                "KSartoEntryMgr::onPluginManagerLoadFinished reloadDyxCfgData"),
             1);
    QCOMPARE(emittedEntries(spy), QStringList{kOther + ":1"});

    // The connection is gone once it has served.
    hostsim::setPluginManagerLoadFinished(true);
    QCOMPARE(hostsim::countLogs("reloadDyxCfgData"), 1);
}

// The cache group is the assistant account's user id. The second row gives the suite account
// another id to show that it is not used, and an account with an empty user id falls back to the
// group named default.
void TestEntryVisibility::cacheRoundTrip_data()
{
    QTest::addColumn<QString>("assistantUser");
    QTest::addColumn<QString>("suiteUser");
    QTest::addColumn<QString>("expectGroup");
    QTest::newRow("signed-in user") << "u1"
                                    << "u1"
                                    << "u1";
    QTest::newRow("assistant account and suite account differ") << "u-assistant"
                                                                << "u-suite"
                                                                << "u-assistant";
    QTest::newRow("account without user") << ""
                                          << ""
                                          << "default";
}

void TestEntryVisibility::cacheRoundTrip()
{
    QFETCH(QString, assistantUser);
    QFETCH(QString, suiteUser);
    QFETCH(QString, expectGroup);
    const bool signedIn = !assistantUser.isEmpty();
    hostsim::setAccount("ktaskpanelsarto", signedIn, assistantUser);
    hostsim::setAccount("", signedIn, suiteUser);

    EntryConfigFixture cfg;
    // The tab-bar entry is listed first but cached last, since the JSON text has its keys in
    // order. Signed in, a, b and the tab-bar entry are visible and c is hidden by the embedded
    // list. Signed out, a alone remains, because it is in the no-login list and not embedded.
    cfg.allEntries = QStringList{kTab, "zel_b_visible", "zel_a_visible", "zel_c_visible"};
    cfg.switchNodes.append({{{kTab, true}}, {}});
    cfg.embedded = QStringList{"zel_c_visible"};
    cfg.noLogin = QStringList{"zel_a_visible", "zel_c_visible"};
    loadConfig(cfg);
    auto mgr = newEntryManager();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    const QString expected = signedIn
                                 ? R"({"zel_a_visible":true,"zel_b_visible":true,"zel_c_visible":false,)"
                                   R"("zel_tabbarAIEntry_visible":true})"
                                 : R"({"zel_a_visible":true,"zel_b_visible":false,"zel_c_visible":false,)"
                                   R"("zel_tabbarAIEntry_visible":false})";
    QCOMPARE(cachedText(expectGroup), expected);
    if (expectGroup != suiteUser && !suiteUser.isEmpty())
        QVERIFY(cachedText(suiteUser).isEmpty());

    // A later start replays it before the centre can be read.
    mgr.reset();
    hostsim::clearLogs();
    auto replayed = newEntryManager();
    QCOMPARE(hostsim::countLogs(QStringLiteral("use user cache %1, %2").arg(expectGroup, expected)), 1);
    QCOMPARE(replayed->getEntryVisible("zel_b_visible"), signedIn);
    QCOMPARE(replayed->getEntryVisible(kTab), signedIn);
    QVERIFY(!replayed->getEntryVisible("zel_c_visible"));
    replayed.reset();

    // Every cached member goes through the gate, in key order, with the login test.
    hostsim::setFeature("Dyxcomb", false);
    KSartoEntryMgr plain;
    QSignalSpy spy(&plain, &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadEntryVisibleFromCache(plain);
    // The cache holds flags but not which entries need no login. The replay therefore applies the
    // login test to zel_a_visible as well, and signed out it turns the cached true into false.
    QCOMPARE(emittedEntries(spy), signedIn ? (QStringList{"zel_a_visible:1", "zel_b_visible:1",
                                                          "zel_c_visible:0", "zel_tabbarAIEntry_visible:1"})
                                           : (QStringList{"zel_a_visible:0", "zel_b_visible:0",
                                                          "zel_c_visible:0", "zel_tabbarAIEntry_visible:0"}));
}

// Having no account object differs from having an account without a user. The default group is
// then neither replayed nor written, although the load still decides the entries and shows the one
// in the no-login list.
void TestEntryVisibility::cacheWithoutAccount()
{
    hostsim::removeAccount("ktaskpanelsarto");
    hostsim::setSettingValue("plugins", entryCacheKey("default"), R"({"zel_a_visible":true})");
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{"zel_b_visible"};
    cfg.noLogin = QStringList{"zel_b_visible"};
    loadConfig(cfg);
    auto mgr = newEntryManager();
    QVERIFY(!mgr->getEntryVisible("zel_a_visible"));
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QVERIFY(mgr->getEntryVisible("zel_b_visible"));
    // Still the text from the start of the test: zel_b_visible was stored in the map but not
    // saved.
    QCOMPARE(cachedText("default"), QString(R"({"zel_a_visible":true})"));
}

void TestEntryVisibility::cacheReplaySignedOut()
{
    hostsim::setAccount("ktaskpanelsarto", false, "u1");
    hostsim::setSettingValue("plugins", entryCacheKey("u1"),
                             R"({"zel_a_visible":true,"zel_b_visible":false})");
    hostsim::setFeature("Dyxcomb", true);
    // Keeps the constructor from loading the configuration, so what the map holds comes from the
    // cache replay.
    hostsim::setDyxcombInitFinished(60, false);
    KSartoEntryMgr mgr;
    QVERIFY(!mgr.getEntryVisible("zel_a_visible"));
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadEntryVisibleFromCache(mgr);
    QVERIFY(spy.isEmpty()); // stored false already: nothing changes
}

// Text that cannot be parsed yields no entries. Neither the replay at construction nor the
// explicit one may fail or signal.
void TestEntryVisibility::unreadableCache()
{
    signInAssistant("u1");
    hostsim::setSettingValue("plugins", entryCacheKey("u1"), "not json");
    auto mgr = newEntryManager();
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadEntryVisibleFromCache(*mgr);
    QVERIFY(spy.isEmpty());
}

void TestEntryVisibility::watchesAndInitialisation()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kOther};
    cfg.noLogin = QStringList{kOther};
    loadConfig(cfg);
    hostsim::setFeature("Dyxcomb", true);
    // Holds back the load at construction. The manager then has to register for the centre's
    // initialisation as well as for changes of the children.
    hostsim::setDyxcombInitFinished(60, false);
    KSartoEntryMgr mgr;
    // Each child must have exactly one watch: none would miss a change, and two would load the
    // configuration twice for it.
    for (int child : {40954, 40956, 40958, 40960, 42982, 45729, 45855, 48148, 50139})
        QCOMPARE(hostsim::dyxcombWatchCount(60, child), 1);
    QCOMPARE(hostsim::dyxcombInitWatchCount(60), 1);
    QVERIFY(!mgr.getEntryVisible(kOther));

    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryVisibleChanged);
    hostsim::setDyxcombInitFinished(60, true);
    QCOMPARE(hostsim::countLogs("KSartoEntryMgr::onDyxCfgInited : dyxcomb notify inited"), 1);
    // Nobody is signed in, so the entry becomes visible through the no-login list, and only once
    // the initialisation has triggered the load.
    QCOMPARE(emittedEntries(spy), QStringList{kOther + ":1"});
    QCOMPARE(hostsim::dyxcombInitWatchCount(60), 0);

    // Initialised at construction: the load runs at once and no initialisation watch is left.
    hostsim::reset();
    loadConfig(cfg);
    hostsim::setFeature("Dyxcomb", true);
    KSartoEntryMgr loaded;
    QVERIFY(loaded.getEntryVisible(kOther));
    QCOMPARE(hostsim::dyxcombInitWatchCount(60), 0);
}

// The feature is on but the centre gives no instance. The constructor logs that and uses the
// user's cache, so the entries of the last session stay available.
void TestEntryVisibility::centreWithoutInstance()
{
    signInAssistant("u1");
    hostsim::setSettingValue("plugins", entryCacheKey("u1"), R"({"zel_a_visible":true})");
    hostsim::setFeature("Dyxcomb", true);
    hostsim::setDyxcombAvailable(false);
    KSartoEntryMgr mgr;
    QCOMPARE(hostsim::countLogs("KSartoEntryMgr::initDyxcom : get instance false"), 1);
    QVERIFY(mgr.getEntryVisible("zel_a_visible"));
}

void TestEntryVisibility::childChangeReloads()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kOther};
    // zel_new_visible may be shown without a login, but it is not in the entry list yet. Adding it
    // to that list is then the one thing that makes it visible.
    cfg.noLogin = QStringList{kOther, "zel_new_visible"};
    loadConfig(cfg);
    hostsim::setFeature("Dyxcomb", true);
    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryVisibleChanged);
    hostsim::clearLogs();
    hostsim::setDyxcombChild(60, 40954, EntryConfigFixture::entryListNode({kOther, "zel_new_visible"}));
    QCOMPARE(hostsim::countLogs("childId 40954 changed"), 1);
    // The reload decides kOther again too, but its flag is unchanged and not forced, so the new
    // entry alone is signalled.
    QCOMPARE(emittedEntries(spy), QStringList{"zel_new_visible:1"});
    // Group 128 is not watched.
    hostsim::notifyDyxcombChanged(128, 58131);
    // The single load comes from the child change above. The notification for group 128 has added
    // none.
    QCOMPARE(hostsim::countLogs("main switch is on."), 1);
}

void TestEntryVisibility::loginThroughSignalReloads()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kOther};
    loadConfig(cfg);
    hostsim::setFeature("Dyxcomb", true);
    KSartoEntryMgr mgr;
    QVERIFY(!mgr.getEntryVisible(kOther));
    // This load is the constructor's, and it stored the entry as hidden because nobody was signed
    // in.
    QCOMPARE(hostsim::countLogs("main switch is on."), 1);

    // Invoked directly by the host: only the login state.
    signInAssistant("u1");
    QVERIFY(QMetaObject::invokeMethod(&mgr, "onLoginStatusChanged"));
    QVERIFY(mgr.property("isEntryEnabled").toBool());
    QCOMPARE(hostsim::countLogs("main switch is on."), 1);
    // The login state is new but the stored flag is old: without a load the entry is not decided
    // again.
    QVERIFY(!mgr.getEntryVisible(kOther));

    // Through the account SDK's notification: the whole configuration again.
    hostsim::signOut();
    hostsim::signIn("u1", "sid-visibility");
    // One load at construction, one for the sign-out and one for the sign-in. The direct call
    // added none.
    QCOMPARE(hostsim::countLogs("main switch is on."), 3);
    QVERIFY(mgr.getEntryVisible(kOther));
}

// Without the centre the host still has this entry. Signing in and out must neither hide it nor
// send a signal.
void TestEntryVisibility::hostWithoutCentreKeepsItsEntry()
{
    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryVisibleChanged);
    hostsim::signIn("u1", "sid-nocentre");
    hostsim::signOut();
    QVERIFY(mgr.getEntryVisible("zel_instructionOptimizationAIEntry_visible"));
    QVERIFY(spy.isEmpty());
}

// On the intranet a login change refreshes the stored entries without reading the configuration
// again. The spy is never cleared, so each expected list repeats the earlier signals and adds the
// new ones at its end.
void TestEntryVisibility::intranetSignOutAndIn()
{
    hostsim::setIntranet(true);
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kTab, kAtType};
    cfg.switchNodes.append({{{kTab, true}}, {}});
    cfg.noLogin = QStringList{kAtType};
    loadConfig(cfg);
    signInAssistant("u1");
    hostsim::setFeature("Dyxcomb", true);
    KSartoEntryMgr mgr;
    QVERIFY(mgr.getEntryVisible(kTab));
    QVERIFY(mgr.getEntryVisible(kAtType));
    QVERIFY(!mgr.getEntryVisible("qor_tabbarAIEntry_visible"));

    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryVisibleChanged);
    hostsim::clearLogs();
    hostsim::setAccount("ktaskpanelsarto", false);
    hostsim::notifyLocalLoginChanged();
    // The tab-bar entry needs a login and goes. kAtType is in the no-login list and keeps its
    // flag, so it sends nothing.
    QCOMPARE(emittedEntries(spy), QStringList{kTab + ":0"});
    QVERIFY(mgr.getEntryVisible(kAtType)); // needs no login
    QCOMPARE(hostsim::countLogs("main switch is on."), 0);

    signInAssistant("u1");
    hostsim::notifyLoginChanged();
    QCOMPARE(emittedEntries(spy), (QStringList{kTab + ":0", kTab + ":1"}));

    // The host's hides still apply to the refresh.
    hostsim::setEntryNeedHide("cmd/zel/KSarto", true);
    // The refresh stores the host's hide as false and signals it for both entries, including the
    // one that needs no login. hostHides() covers the other case, where a hide is applied while
    // reading and the map stays as it was.
    mgr.updateIntranetAIEntryInfo({"zel_x_visible"});
    QCOMPARE(emittedEntries(spy), (QStringList{kTab + ":0", kTab + ":1", kTab + ":0", kAtType + ":0"}));
    hostsim::setEntryNeedHide("cmd/zel/KSarto", false);
    // Another refresh after the hide is lifted brings both entries back, so the earlier one has
    // not lost their decided state.
    mgr.updateIntranetAIEntryInfo({});
    QVERIFY(mgr.getEntryVisible(kTab));
    QVERIFY(mgr.getEntryVisible(kAtType));
}

void TestEntryVisibility::hostHides_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<bool>("euler");
    QTest::addColumn<QString>("hide");
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<bool>("expected");
    const QString jump = "zel_kmintpageJumpAIGC_visible";
    QTest::newRow("stored") << "zel" << false << "" << jump << true;
    QTest::newRow("EulerOS hides the page-jump entry") << "zel" << true << "" << jump << false;
    QTest::newRow("EulerOS leaves other entries") << "zel" << true << "" << kOther << true;
    // The hide key carries the application id between cmd and KSarto. For zel it is
    // cmd/zel/KSarto, and the next row shows that a hide under tix has no effect here.
    QTest::newRow("host hides the application's entries")
        << "zel" << false << "cmd/zel/KSarto" << kOther << false;
    QTest::newRow("another application's hide") << "zel" << false << "cmd/tix/KSarto" << kOther << true;
    // Application ids are compared with case: ZEL is not zel, so it counts as unknown and its
    // hides are looked up under dependApp.
    QTest::newRow("unknown application hides as dependApp")
        << "ZEL" << false << "cmd/dependApp/KSarto" << kOther << false;
    QTest::newRow("not in the map") << "zel" << false << ""
                                    << "zel_unknown_visible" << false;
}

void TestEntryVisibility::hostHides()
{
    QFETCH(QString, appId);
    QFETCH(bool, euler);
    QFETCH(QString, hide);
    QFETCH(QString, entryId);
    QFETCH(bool, expected);
    // Set before the manager is built, so that it runs under the row's application from the start.
    hostsim::setAppId(appId);
    auto mgr = newEntryManager();
    // Both entries are stored without a login need, so a false read later can come only from the
    // hides and not from the missing login.
    KSartoEntryMgrTestAccess::updateEntryVisible(*mgr, "zel_kmintpageJumpAIGC_visible", true, false, false);
    KSartoEntryMgrTestAccess::updateEntryVisible(*mgr, kOther, true, false, false);
    // Switched on after the flags are stored, which shows that the restriction is looked at when
    // an entry is read.
    hostsim::setFeature("IsEulerOSInHwpad", euler);
    if (!hide.isEmpty())
        hostsim::setEntryNeedHide(hide, true);
    hostsim::clearLogs();
    QCOMPARE(mgr->getEntryVisible(entryId), expected);
    // The log line belongs to ids that are missing from the map. An entry that is stored but
    // hidden also reads false, and must not be reported as missing.
    QCOMPARE(hostsim::countLogs(
                 QStringLiteral("KSartoEntryMgr::getEntryVisible, id[%1] not in the list").arg(entryId)),
             entryId == "zel_unknown_visible" ? 1 : 0);
    // The map itself is left as it was.
    hostsim::setFeature("IsEulerOSInHwpad", false);
    hostsim::setEntryNeedHide(hide, false);
    // Lifting the restrictions is enough to make the entry visible again, with no load and no
    // update in between.
    QVERIFY(mgr->getEntryVisible(kOther));
}

// The load also builds two maps besides the entry flags: AI functions by product, which it
// announces with a signal, and beta marks by function, which are fetched on request.
void TestEntryVisibility::assistantAndBetaMaps()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kOther};
    QJsonParseError err{};
    cfg.aiFunctions = QJsonDocument::fromJson(R"([{"product_name": "writer",
        "intention_arr": [{"i_code": "polish", "csource": "writer_polish"}]}])",
                                              &err)
                          .array();
    // The labels are grouped by application id. The function's beta_show under zel, together with
    // beta_switch being on, gives polish the value true in the beta map.
    cfg.betaLabels = {{"beta_switch", true},
                      {"zel", QJsonArray{QJsonObject{{"ai_func_key", "polish"}, {"beta_show", true}}}}};
    loadConfig(cfg);
    auto mgr = newEntryManager();
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigNotifySartoMap);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    // The product name is the outer key, and each i_code maps to its csource: writer, then polish,
    // then writer_polish.
    const QVariantMap expected{{"writer", QVariantMap{{"polish", "writer_polish"}}}};
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toMap(), expected);
    QVariantMap out;
    // The slots are called by name, as the host does. This one fills a map passed by reference
    // while getSartoBetaMap returns its map, so the argument macros must match each signature or
    // invokeMethod() gives false.
    QVERIFY(QMetaObject::invokeMethod(mgr.get(), "getAiSartoMap", Q_ARG(QVariantMap &, out)));
    QCOMPARE(out, expected);
    QVariantMap beta;
    QVERIFY(QMetaObject::invokeMethod(mgr.get(), "getSartoBetaMap", Q_RETURN_ARG(QVariantMap, beta)));
    QCOMPARE(beta, (QVariantMap{{"polish", true}}));

    // Without an AI function list nothing is announced.
    cfg.aiFunctions = {};
    loadConfig(cfg);
    // A new manager starts without the map built above, so a signal here could come only from the
    // load with the empty list.
    auto fresh = newEntryManager();
    QSignalSpy freshSpy(fresh.get(), &KSartoEntryMgr::sigNotifySartoMap);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*fresh);
    QVERIFY(freshSpy.isEmpty());
}

HOSTSIM_TEST_MAIN(TestEntryVisibility)
#include "tst_entryvisibility.moc"
