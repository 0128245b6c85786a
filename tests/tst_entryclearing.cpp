// The first load that finds entries already stored empties the map once per process: each case runs in
// its own process. Entries shown before and left undecided by that load are turned off through the gate.
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "tests/support/entrytesthelpers.h"
#include "tests/support/ksartoentrymgrtestaccess.h"

class TestEntryClearing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstLoadClearsOnce();
    void clearingThenCacheReplay();
    void clearingThenSwitchOff();
    void decisionLogsOffByDefault();
    void hostWithoutCentreKeepsItsEntry();

private:
    // A manager whose map holds what the cache replay of "u1" put there.
    std::unique_ptr<KSartoEntryMgr> managerFromCache(const QString &cache);
};

void TestEntryClearing::init()
{
    hostsim::reset();
}

std::unique_ptr<KSartoEntryMgr> TestEntryClearing::managerFromCache(const QString &cache)
{
    signInAssistant("u1");
    hostsim::setSettingValue("plugins", entryCacheKey("u1"), cache);
    return newEntryManager();
}

void TestEntryClearing::firstLoadClearsOnce()
{
    auto mgr = managerFromCache(R"({"zel_a_visible":true,"zel_b_visible":true,"zel_c_visible":false})");
    QVERIFY(mgr->getEntryVisible("zel_a_visible"));
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{"zel_a_visible", "zel_d_visible"};
    QVERIFY(hostsim::loadDyxcombJson(cfg.toJson()));

    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    // "a" is signalled although unchanged; "b" was shown and is no longer decided: turned off.
    QCOMPARE(emittedEntries(spy), (QStringList{"zel_a_visible:1", "zel_d_visible:1", "zel_b_visible:0"}));
    QVERIFY(!mgr->getEntryVisible("zel_b_visible"));
    QVERIFY(!mgr->getEntryVisible("zel_c_visible"));
    QCOMPARE(hostsim::settingValue("plugins", entryCacheKey("u1")).toString(),
             QString(R"({"zel_a_visible":true,"zel_b_visible":false,"zel_d_visible":true})"));

    // Never again in this process, for this manager or another.
    spy.clear();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QVERIFY(spy.isEmpty());
    auto other = managerFromCache(R"({"zel_a_visible":true})");
    QSignalSpy otherSpy(other.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*other);
    QCOMPARE(emittedEntries(otherSpy), QStringList{"zel_d_visible:1"});
}

void TestEntryClearing::clearingThenCacheReplay()
{
    auto mgr = managerFromCache(R"({"zel_a_visible":true,"zel_b_visible":true})");
    hostsim::setSettingValue("plugins", entryCacheKey("u1"), R"({"zel_a_visible":true})");
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr); // no main switch data: the cache is replayed
    QCOMPARE(emittedEntries(spy), (QStringList{"zel_a_visible:1", "zel_b_visible:0"}));
}

void TestEntryClearing::clearingThenSwitchOff()
{
    auto mgr = managerFromCache(R"({"zel_a_visible":true,"zel_b_visible":true,"zel_c_visible":true})");
    EntryConfigFixture cfg;
    cfg.mainSwitchOn = false;
    cfg.allEntries = QStringList{"zel_a_visible"};
    QVERIFY(hostsim::loadDyxcombJson(cfg.toJson()));
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigEntryVisibleChanged);
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QCOMPARE(emittedEntries(spy), (QStringList{"zel_a_visible:0", "zel_b_visible:0", "zel_c_visible:0"}));
    for (const char *id : {"zel_a_visible", "zel_b_visible", "zel_c_visible"})
        QVERIFY(!mgr->getEntryVisible(id));
}

void TestEntryClearing::decisionLogsOffByDefault()
{
    EntryConfigFixture cfg;
    cfg.allEntries = QStringList{"zel_tabbarAIEntry_visible"};
    cfg.switchNodes.append({{{"zel_tabbarAIEntry_visible", true}}, {}});
    QVERIFY(hostsim::loadDyxcombJson(cfg.toJson()));
    auto mgr = newEntryManager();
    hostsim::clearLogs();
    KSartoEntryMgrTestAccess::loadDyxCfgData(*mgr);
    QVERIFY(!mgr->getEntryVisible("unknown_x_visible"));
    QCOMPARE(hostsim::countLogs("main switch is on."), 1);
    QCOMPARE(hostsim::countLogs("all entry list : [zel_tabbarAIEntry_visible]"), 1);
    QCOMPARE(hostsim::countLogs("entry:["), 0);
    QCOMPARE(hostsim::countLogs("not in the list"), 0);
}

// Here the clearing is still unused, so a reload on the login change would drop the constructor's entry.
void TestEntryClearing::hostWithoutCentreKeepsItsEntry()
{
    hostsim::setFeature("Dyxcomb", false);
    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryVisibleChanged);
    QSignalSpy login(&mgr, &KSartoEntryMgr::sigEntryEnabledChanged);
    hostsim::signIn("u1", "sid-nocentre");
    hostsim::signOut();
    QCOMPARE(login.count(), 2); // both changes arrived through the SDK's notification
    QVERIFY(mgr.getEntryVisible("zel_instructionOptimizationAIEntry_visible"));
    QVERIFY(spy.isEmpty());
}

HOSTSIM_TEST_MAIN(TestEntryClearing)
#include "tst_entryclearing.moc"
