// A manager's reload after one change against a new manager's first load of the changed configuration:
// what the earlier load kept (each list's parse, the switch tree, the host's plug-in answers) must never
// stand in for what changed.
#include "entry/ksartoentryconfig.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "tests/support/entrytesthelpers.h"
#include "tests/support/ksartoentrymgrtestaccess.h"
#include "tests/support/loglines.h"
#include <utility>

namespace
{
const QString kTab = QStringLiteral("zel_tabbarAIEntry_visible");
const QString kOther = QStringLiteral("zel_contextMenuAIEntry_visible");
const QString kCrossTab = QStringLiteral("tix_tabbarAIEntry_visible");
const QString kSpecialTab = QStringLiteral("qor_tabbarAIEntry_visible");
const QString kPublic = QStringLiteral("zel_public_visible");
const QString kNoLogin = QStringLiteral("zel_nologin_visible");

// Every list and the switch tree in use, one entry named by two nodes (the plug-in map keeps every entry it
// was given, so a row takes none out); the other application's dependency configured by the host.
EntryConfigFixture baseConfig()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{kTab, kOther, kCrossTab, kSpecialTab, kPublic, kNoLogin};
    cfg.embedded = QStringList{kOther};
    cfg.switchNodes.append({{{kTab, true}, {kOther, false}}, {"kdep"}});
    cfg.switchNodes.append({{{kCrossTab, true}}, {"kcross"}});
    cfg.switchNodes.append({{{kOther, false}}, {}});
    cfg.publicTest = QStringList{kPublic};
    cfg.special = QStringList{kSpecialTab};
    cfg.noLogin = QStringList{kNoLogin};
    return cfg;
}

void applyChange(const QString &change, EntryConfigFixture &cfg)
{
    if (change == "entry added")
        cfg.allEntries.append("zel_added_visible");
    else if (change == "an id's last character")
        cfg.allEntries[1] = "zel_contextMenuAIEntry_visiblf";
    else if (change == "entry list emptied")
        cfg.allEntries.clear();
    else if (change == "embedded list")
        cfg.embedded = QStringList{kOther, kNoLogin};
    else if (change == "public test list")
        cfg.publicTest = QStringList{kPublic, kSpecialTab};
    else if (change == "no login list")
        cfg.noLogin = QStringList{kCrossTab, kPublic};
    else if (change == "special list")
        cfg.special = QStringList{kOther};
    else if (change == "switch flipped")
        cfg.switchNodes[0].switches[kTab] = false;
    else if (change == "switch renamed")
        cfg.switchNodes[0].switches = {{kNoLogin, false}, {kTab, true}};
    else if (change == "switch's plug-ins")
        cfg.switchNodes[0].plugins = QStringList{"kdep", "kgone"};
    else if (change == "switch named again by a later node")
        cfg.switchNodes.append({{{kTab, false}}, {}});
}

// What a load decided and logged about the lists and each entry.
struct LoadOutcome {
    QStringList lines;
    QStringList visible;
};

LoadOutcome load(KSartoEntryMgr &mgr, const QStringList &ids)
{
    hostsim::clearLogs();
    KSartoEntryMgrTestAccess::loadDyxCfgData(mgr);
    LoadOutcome outcome;
    for (const QString &line : logTexts()) {
        if (line.startsWith("func: KSartoEntryMgr::loadDyxCfgData, "))
            outcome.lines.append(line);
    }
    for (const QString &id : ids)
        outcome.visible.append(id + (mgr.getEntryVisible(id) ? ":1" : ":0"));
    return outcome;
}
} // namespace

class TestEntryReload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void reloadAfterChange_data();
    void reloadAfterChange();
    void reloadInsideReload();
};

void TestEntryReload::initTestCase()
{
    hostsim::reset();
    hostsim::setSettingValue(QStringLiteral("plugins"), QStringLiteral("ksartoentrylite/logswitch"), true);
    QVERIFY(isLogSwitchOn());
    // A load that finds the map filled empties it once per process; use that up here.
    QVERIFY(hostsim::loadDyxcombJson(baseConfig().toJson()));
    auto mgr = newEntryManager();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
}

void TestEntryReload::init()
{
    hostsim::reset();
}

void TestEntryReload::reloadAfterChange_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change :
         {"nothing", "entry added", "an id's last character", "entry list emptied", "embedded list",
          "public test list", "no login list", "special list", "switch flipped", "switch renamed",
          "switch's plug-ins", "switch named again by a later node", "host drops the configuration",
          "entry list node invalid", "signed out"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestEntryReload::reloadAfterChange()
{
    QFETCH(QString, change);
    EntryConfigFixture cfg = baseConfig();
    QVERIFY(hostsim::loadDyxcombJson(cfg.toJson()));
    hostsim::setPluginState("kdep", 3);
    hostsim::setPluginConfiged("kcross", "tix", true);
    signInAssistant("u1");
    auto mgr = newEntryManager();
    QStringList ids = cfg.allEntries;
    ids.append({"zel_added_visible", "zel_contextMenuAIEntry_visiblf"});
    const LoadOutcome before = load(*mgr, ids);
    QVERIFY(before.visible.contains(kCrossTab + ":1"));

    applyChange(change, cfg);
    QJsonObject json = cfg.toJson();
    if (change == "entry list node invalid") {
        // The same text under a node the centre no longer vouches for.
        QJsonObject group = json.value("60").toObject();
        QJsonObject list = group.value("40954").toObject();
        list.insert("valid", false);
        group.insert("40954", list);
        json.insert("60", group);
    }
    QVERIFY(hostsim::loadDyxcombJson(json));
    if (change == "signed out")
        hostsim::signOut();
    if (change == "host drops the configuration")
        hostsim::setPluginConfiged("kcross", "tix", false);
    const LoadOutcome reloaded = load(*mgr, ids);
    auto fresh = newEntryManager();
    const LoadOutcome first = load(*fresh, ids);
    QCOMPARE(reloaded.lines, first.lines);
    QCOMPARE(reloaded.visible, first.visible);
    if (change != "nothing")
        QVERIFY(reloaded.lines != before.lines || reloaded.visible != before.visible);
}

void TestEntryReload::reloadInsideReload()
{
    // A receiver of the first signal changes every list and reloads: the outer load goes on with the lists
    // it read, whatever the inner one keeps in their place.
    EntryConfigFixture cfg = baseConfig();
    QVERIFY(hostsim::loadDyxcombJson(cfg.toJson()));
    hostsim::setPluginState("kdep", 3);
    signInAssistant("u1");
    auto mgr = newEntryManager();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    EntryConfigFixture changed;
    changed.allEntries = QStringList{"zel_inner_visible"};
    changed.switchNodes.append({{{"zel_inner_visible", true}}, {}});
    QStringList signalled;
    bool nested = false;
    connect(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged, this, [&](const QString &id, bool visible) {
        signalled.append(id + (visible ? ":1" : ":0"));
        if (!std::exchange(nested, true)) {
            QVERIFY(hostsim::loadDyxcombJson(changed.toJson()));
            KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
        }
    });
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    // The inner load signals its one new entry; the outer one then its forced tab-bar entries as before.
    QCOMPARE(signalled,
             (QStringList{kTab + ":1", "zel_inner_visible:1", kCrossTab + ":0", kSpecialTab + ":1"}));
}

HOSTSIM_TEST_MAIN(TestEntryReload)
#include "tst_entryreload.moc"
