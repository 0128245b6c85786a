// Reasoning-display switches: the per-application stores, the suite's broadcast on both roads, linked keys,
// versions, the simulated processes of the bus, and the manager's side.
#include "entry/kcotstatusmanager.h"
#include "entry/ksartoentrymgr.h"
#include "host/hostapplication.h"
#include "host/hostservices.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/bus.h"
#include "hostsim/control/cloudservice.h"
#include "hostsim/control/configstore.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "tests/support/cotanswers.h"
#include "tests/support/cotstatustestaccess.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ksartoentrymgrtestaccess.h"
#include <QDateTime>
#include <QJsonDocument>
#include <limits>
#include <memory>

using hostsim::Service;
using Access = KCotStatusTestAccess;

namespace
{

// App and key go in unescaped, so configKey("zel", "A") ends in "cot/zel/A", while a key such as
// "../../../evil" would point outside the prefix. That is why the rows below try such keys against
// the stores.
QString configKey(const QString &app, const QString &key)
{
    return QStringLiteral("zeloffice/plugins/ksartoentrylite/cot/") + app + QLatin1Char('/') + key;
}

// The result is an invalid QVariant when nothing is stored under the key. broadcastKeys() and
// registeredKeys() use isValid() to tell "never written" from "written as false".
QVariant stored(const QString &app, const QString &key)
{
    return hostsim::configStoreValue(QString(), configKey(app, key));
}

// Tests seed with this before they make a manager, because a store reads its switches and version
// when its keys are registered. They also seed before taking configStoreWriteCount(), so that the
// seeding does not count as a write of the code under test.
void store(const QString &app, const QString &key, const QVariant &value)
{
    hostsim::setConfigStoreValue(QString(), configKey(app, key), value);
}

// Every store's change as "app:key=1", in order.
struct ChangeLog : QObject {
    QStringList changes;
    explicit ChangeLog(KCotStatusManager &mgr)
    {
        // The log itself is the connection's context object, so the connection ends with the log.
        // Tests declare the log after the manager and may drop it first without leaving a lambda
        // that writes into a dead list.
        connect(&mgr, &KCotStatusManager::sigCotStatusChanged, this,
                [this](QString app, QString key, bool on) {
                    changes << QStringLiteral("%1:%2=%3").arg(app, key).arg(int(on));
                });
    }
};

// The "updateCotStatus" messages one process's proxy took.
QList<hostsim::CloudServiceCall> updateCalls()
{
    // The host simulation records calls of many kinds in one list. Filtering by ipcMethod keeps
    // the order of sending, which linkedKeys() checks, and leaves out requests that have nothing
    // to do with switches.
    QList<hostsim::CloudServiceCall> calls;
    for (const hostsim::CloudServiceCall &call : hostsim::cloudServiceCalls()) {
        if (call.ipcMethod == "updateCotStatus")
            calls << call;
    }
    return calls;
}

// An available-models answer of the AI server, applied as its reply would be.
void answerModels(KAppCotStatusManager &s, const char *data, bool getAll)
{
    // Feeds the parser directly, so no request, reply or event loop is involved and the switches
    // have their new state when this returns. The "data" value is JSON as text, not a parsed
    // object. getAll tells the store whether the answer covers all intention codes; the tests with
    // true see "all" forced as well.
    ksarto::KSartoIpcResult result;
    result.values.insert(QStringLiteral("error_code"), 0);
    result.values.insert(QStringLiteral("data"), QString::fromUtf8(data));
    s.parsenAIAvailableModelsResult(QStringLiteral("t"), result, getAll);
}

QVariantMap cotBroadcast(const QString &app, quint64 version, const QString &keys, bool value)
{
    // The keys travel as one comma-separated string and the version as an unsigned 64-bit value.
    // The intranet road carries the same five fields as "name=value" text, where the version is a
    // decimal string.
    return {{"action", "update_cot_status"},
            {"appName", app},
            {"version", version},
            {"keys", keys},
            {"value", value}};
}

// The word processor's switches A (intention c1) and B (c2), or only the first count of them.
void registerKeys(KCotStatusManager &mgr, int count = 2)
{
    // The count matters to what tests expect of "all". With A alone, switching A on completes the
    // set and "all" follows, so the log shows "zel:A=1" and "zel:all=1". With A and B registered,
    // the same call logs just "zel:A=1".
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    if (count > 1)
        mgr.insertCotStatusMgrKeys("zel", "B", "c2");
}

// A manager of another process of the bus, made there, with its keys registered.
std::unique_ptr<KCotStatusManager> managerOf(int process, int keys = 2)
{
    // The scope has to cover both the construction and the registration, so that the manager
    // belongs to the given process. It ends on return, so a test that later changes a switch
    // through this manager as that process must open a scope of its own, as twoProcessesConverge()
    // does.
    hostsim::BusProcessScope scope(process);
    auto mgr = std::make_unique<KCotStatusManager>();
    registerKeys(*mgr, keys);
    return mgr;
}

// ClockScope is given a plain function, which cannot capture a local variable, so the time it
// reports lives here. A test sets it before each change whose version it wants to control.
quint64 s_clockValue = 0;
quint64 testClock()
{
    return s_clockValue;
}

} // namespace

// The class holds no state of its own: each test makes its managers as locals and shares nothing
// with the next but the host simulation, which init() and cleanup() reset. A log declared after
// its manager is destroyed before it.
class TestCotStatus : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Qt Test pairs a function with its "_data" twin by name and runs it once for each row. The
    // values of a row must follow the order of the addColumn() calls, and QFETCH finds a column by
    // the variable's name and type.
    void setCotStatus_data();
    void setCotStatus();
    void broadcast_data();
    void broadcast();
    void broadcastKeys_data();
    void broadcastKeys();
    void registeredKeys_data();
    void registeredKeys();
    void topVersionKeepsTheSuiteInStep_data();
    void topVersionKeepsTheSuiteInStep();
    void storedTopVersionDoesNotWrap();
    void parseLocalMsg_data();
    void parseLocalMsg();
    void linkedKeys_data();
    void linkedKeys();
    void remoteChangeNotMirrored();
    void newStoreReadsItsKeys();
    void resetAppModels();
    void withoutCloudService();
    void versionsNeverGoBack();
    void twoProcessesConverge();
    void heldAndDroppedBroadcasts();
    void unknownAppIds_data();
    void unknownAppIds();

    void managerMakesTheStoreAndRelays();
    void managerForwardsByName();
    void managerLoginChangeResetsEveryStore_data();
    void managerLoginChangeResetsEveryStore();
    void managerDeletesTheStoreAndLetsGo();
};

void TestCotStatus::init()
{
    // Runs before each data row as well as before each plain test, so stored switches, recorded
    // calls and log lines of one row cannot change the counts of the next.
    hostsim::reset();
}

void TestCotStatus::cleanup()
{
    // Broadcasts still on their way belong to this case's processes, which are gone.
    QCoreApplication::sendPostedEvents();
    // Comes after the delivery above, so that whatever the late events still record or store is
    // wiped too. The other way round it would remain for the next case.
    hostsim::reset();
}

void TestCotStatus::setCotStatus_data()
{
    QTest::addColumn<QVariantMap>("before"); // switches stored before the store is made
    QTest::addColumn<QByteArray>("models");  // an available-models answer applied before, all codes when it
                                             // starts with '*'
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("broadcasts");
    QTest::addColumn<QString>("changedKeys");
    QTest::addColumn<bool>("sentValue");

    // "all" is a stored switch of its own, not a value worked out on reading. It turns on when the
    // last other switch turns on and off when the last one turns off; in between it keeps its
    // value, which is what the following rows pin down.
    const QVariantMap allOn{{"all", true}, {"A", true}, {"B", true}};
    QTest::newRow("same value does nothing")
        << allOn << QByteArray() << "A" << true << QStringList() << false << QString() << false;
    QTest::newRow("unregistered key does nothing")
        << allOn << QByteArray() << "C" << false << QStringList() << false << QString() << false;
    // B is still on after A goes off, so "all" stays on and is not listed among the changed keys.
    QTest::newRow("one off leaves all on")
        << allOn << QByteArray() << "A" << false << QStringList{"zel:A=0"} << true << "A" << false;
    // A is off already, so switching B off leaves no switch on. "all" then follows B, both in the
    // signals and in the key list that is sent.
    QTest::newRow("last off takes all with it")
        << QVariantMap{{"all", true}, {"A", false}, {"B", true}} << QByteArray() << "B" << false
        << QStringList{"zel:B=0", "zel:all=0"} << true << "B,all" << false;
    QTest::newRow("last on brings all") << QVariantMap{{"A", true}} << QByteArray() << "B" << true
                                        << QStringList{"zel:B=1", "zel:all=1"} << true << "B,all" << true;
    // A is on already and gives no signal; just B and then "all" change. The broadcast likewise
    // lists the changed keys and not each switch that "all" covers.
    QTest::newRow("all sets every switch in key order")
        << QVariantMap{{"A", true}} << QByteArray() << "all" << true << QStringList{"zel:B=1", "zel:all=1"}
        << true << "B,all" << true;
    // Unlike a single switch set to the value it has, "all" is sent on even when nothing changes
    // here. The key list is then empty and the message carries just a newer version and the value.
    QTest::newRow("all without a change still broadcasts")
        << allOn << QByteArray() << "all" << true << QStringList() << true << QString() << true;
    // The leading '*' makes the test apply the answer with getAll set. With only reasoning models
    // for c1, "all" is forced on, so a request for false is announced and sent as true. The log
    // starts after the answer, so switches that the answer itself turned on are not in the
    // expected changes.
    QTest::newRow("all while forced turns on whatever asked")
        << QVariantMap() << QByteArray(R"(*{"available_models": [{"intention_code": ["c1"],
            "has_reasoning_model": true, "has_non_reasoning_model": false}]})")
        << "all" << false << QStringList{"zel:all=1"} << true << QString() << true;
    // The request for false is broadcast with the value asked for, but with no key and no signal,
    // because A is held on by the answer. The test body then checks that A still reads as on.
    QTest::newRow("forced key switched off lists no key")
        << QVariantMap() << QByteArray(R"({"available_models": [{"intention_code": ["c1"],
            "has_reasoning_model": true, "has_non_reasoning_model": false}]})")
        << "A" << false << QStringList() << true << QString() << false;
}

void TestCotStatus::setCotStatus()
{
    QFETCH(QVariantMap, before);
    QFETCH(QByteArray, models);
    QFETCH(QString, key);
    QFETCH(bool, on);
    QFETCH(QStringList, changes);
    QFETCH(bool, broadcasts);
    QFETCH(QString, changedKeys);
    QFETCH(bool, sentValue);

    // The stored switches must be there before the registration below, which makes the store that
    // reads them.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        store("zel", it.key(), it.value());
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    mgr.insertCotStatusMgrKeys("zel", "B", "c2");
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    QVERIFY(s);
    if (!models.isEmpty()) {
        const bool getAll = models.startsWith('*');
        answerModels(*s, models.constData() + (getAll ? 1 : 0), getAll);
    }
    // Registration and the models answer may already have sent or written something. Clearing the
    // calls here and taking the version and write count as baselines leaves the effect of the one
    // setCotStatus() call.
    hostsim::clearCloudServiceCalls();
    const QVariant versionBefore = stored("zel", "version");
    const int writesBefore = hostsim::configStoreWriteCount();
    ChangeLog log(mgr);

    mgr.setCotStatus("zel", key, on);

    QCOMPARE(log.changes, changes);
    const QList<hostsim::CloudServiceCall> calls = updateCalls();
    QCOMPARE(calls.size(), broadcasts ? 1 : 0);
    if (!broadcasts) {
        // A call that changes nothing must leave the version alone as well. A version raised
        // without a broadcast would put this process ahead of the others for no change.
        QCOMPARE(hostsim::configStoreWriteCount(), writesBefore);
        QCOMPARE(stored("zel", "version"), versionBefore);
        return;
    }
    const hostsim::CloudServiceCall &call = calls.first();
    QCOMPARE(call.method, QString("tarnIpcCall"));
    QCOMPARE(call.argumentType, QByteArray("TarnIpcArg"));
    QCOMPARE(call.nameSpace, QByteArray());
    // Argument values are compared as bytes: the flag is the word "true" or "false", and the
    // version is decimal text that is parsed back to 64 bits below.
    QCOMPARE(call.argMap.value("changedKeys"), changedKeys.toUtf8());
    QCOMPARE(call.argMap.value("value"), QByteArray(sentValue ? "true" : "false"));
    QCOMPARE(call.argMap.value("appName"), QByteArray("zel"));
    // The version sent, the one in memory and the one stored must be the same number. The process
    // gets its own broadcast back and ignores it because the version equals the one it holds.
    QCOMPARE(call.argMap.value("version").toULongLong(), s->version());
    QCOMPARE(stored("zel", "version").toULongLong(), s->version());
    // Every signalled change is written, but the announcement of a forced "all".
    for (const QString &change : changes) {
        // Takes the key out of an "app:key=value" entry: for "zel:B=0" the first section() gives
        // "B=0" and the second gives "B".
        const QString k = change.section(':', 1).section('=', 0, 0);
        if (k == "all" && Access::allForced(*s))
            continue;
        QCOMPARE(stored("zel", k).toBool(), change.endsWith("=1"));
    }
    if (models.isEmpty()) {
        // The store keeps a running count of the switches that are on, and "all" is included in
        // it. The count has to agree with a fresh count over the map after each kind of change, or
        // the decision when "all" flips would go wrong.
        const QMap<QString, bool> status = Access::keyStatus(*s);
        QCOMPARE(Access::enabledCount(*s), int(std::count(status.cbegin(), status.cend(), true)));
    } else {
        // With A held on by the answer, it reads as on whichever value and key the row asked for.
        QVERIFY(mgr.getCotStatus("zel", "A"));
    }
}

void TestCotStatus::broadcast_data()
{
    QTest::addColumn<bool>("intranet");
    QTest::addColumn<QVariant>("payload");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<quint64>("versionAfter");

    const QStringList none;
    // A hash converts to a map, yet is not what the cloud service sends.
    QVariantHash hash;
    const QVariantMap asMap = cotBroadcast("zel", 200, "A", true);
    for (auto it = asMap.cbegin(); it != asMap.cend(); ++it)
        hash.insert(it.key(), it.value());
    QTest::newRow("not a map") << false << QVariant(hash) << none << quint64(100);
    QVariantMap other = cotBroadcast("zel", 200, "A", true);
    other["action"] = "other";
    QTest::newRow("another action") << false << QVariant(other) << none << quint64(100);
    // The stored version is 100, so 100 and 99 must lose and 101 must win. Equal has to lose
    // because that is how a process recognises its own broadcast coming back.
    QTest::newRow("equal version") << false << QVariant(cotBroadcast("zel", 100, "A", true)) << none
                                   << quint64(100);
    QTest::newRow("lower version") << false << QVariant(cotBroadcast("zel", 99, "A", true)) << none
                                   << quint64(100);
    QTest::newRow("newer version") << false << QVariant(cotBroadcast("zel", 101, "A", true))
                                   << QStringList{"zel:A=1"} << quint64(101);
    // "new" was not registered but has the form of a switch key, so it joins the switches as off.
    // B is off already. Neither gives a signal, yet the version still moves to 101.
    QTest::newRow("unknown key added, same value no signal")
        << false << QVariant(cotBroadcast("zel", 101, "new,B", false)) << none << quint64(101);
    QTest::newRow("a,,b drops the empty key") << false << QVariant(cotBroadcast("zel", 101, "a,,b", true))
                                              << QStringList{"zel:a=1", "zel:b=1"} << quint64(101);
    // If a store took the highest 64-bit value, no later change could carry a higher one and the
    // process would stay deaf to the rest of the suite.
    const quint64 top = std::numeric_limits<quint64>::max();
    QTest::newRow("top version refused")
        << false << QVariant(cotBroadcast("zel", top, "A", true)) << none << quint64(100);
    QTest::newRow("version beyond the lead refused")
        << false << QVariant(cotBroadcast("zel", top - 1, "A", true)) << none << quint64(100);
    // Milliseconds times 10000 gives steps of 100 nanoseconds, the scale on which the lead is
    // measured. Half the permitted lead leaves a wide margin: the clock moves on between building
    // this row and running it, which only makes the lead smaller.
    const quint64 ahead = quint64(QDateTime::currentMSecsSinceEpoch()) * 10000u +
                          KAppCotStatusManager::kMaxRemoteVersionLead / 2;
    QTest::newRow("version ahead within the lead")
        << false << QVariant(cotBroadcast("zel", ahead, "A", true)) << QStringList{"zel:A=1"} << ahead;
    // An empty list still brings a newer version, as the sender produces when "all" is set to the
    // value it has. The store takes the version and changes nothing.
    QTest::newRow("empty keys text names no key")
        << false << QVariant(cotBroadcast("zel", 101, "", true)) << none << quint64(101);
    QTest::newRow("intranet text")
        << true << QVariant("action=update_cot_status&appName=zel&version=107&keys=x&value=true")
        << QStringList{"zel:x=1"} << quint64(107);
    QTest::newRow("intranet text with empty keys")
        << true << QVariant("action=update_cot_status&appName=zel&version=107&keys=&value=true") << none
        << quint64(107);
    // The second "value" pair replaces the first, so x arrives as false. It joins the switches as
    // off, which gives no signal, while the version goes from 100 to 107.
    QTest::newRow("intranet text, a later pair wins")
        << true << QVariant("action=update_cot_status&appName=zel&version=107&keys=x&value=true&value=false")
        << none << quint64(107);
}

void TestCotStatus::broadcast()
{
    QFETCH(bool, intranet);
    QFETCH(QVariant, payload);
    QFETCH(QStringList, changes);
    QFETCH(quint64, versionAfter);

    hostsim::setIntranet(intranet);
    // Version 100 is the base against which the rows' versions are older, equal or newer.
    // fromValue<quint64> keeps the full unsigned type in the variant instead of leaving the type
    // to the literal.
    store("zel", "version", QVariant::fromValue<quint64>(100));
    store("zel", "B", false);
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "B", "c2");
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    ChangeLog log(mgr);
    const int writes = hostsim::configStoreWriteCount();

    // A marker broadcast for another application behind it tells when the row's one was handled.
    if (intranet) {
        hostsim::injectLocalMessage(0, payload.toString());
        hostsim::injectLocalMessage(0, "action=update_cot_status&appName=rhe&version=1&keys=m&value=true");
    } else {
        hostsim::injectBroadcast(0, payload);
        hostsim::injectBroadcast(0, cotBroadcast("rhe", 1, "m", true));
    }
    // The injected messages wait for the event loop, so registering the marker's application now
    // is still in time. Without this there would be no "rhe" store to take the marker, and the
    // wait below would run out.
    mgr.insertCotStatusMgrKeys("rhe", "m", "c3");
    QTRY_VERIFY(log.changes.contains("rhe:m=1"));

    // No "all" entry follows, although m is the one switch of "rhe". A receiver applies just the
    // keys named in the message and does not work out "all" itself; a sender whose change flips
    // "all" names it in the list.
    QCOMPARE(log.changes, changes + QStringList{"rhe:m=1"});
    QCOMPARE(s->version(), versionAfter);
    // A remote change is not written, nor sent on.
    QCOMPARE(stored("zel", "version").toULongLong(), quint64(100));
    QCOMPARE(hostsim::configStoreWriteCount(), writes);
    QVERIFY(updateCalls().isEmpty());
    const QMap<QString, bool> status = Access::keyStatus(*s);
    QCOMPARE(Access::enabledCount(*s), int(std::count(status.cbegin(), status.cend(), true)));
}

void TestCotStatus::broadcastKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("accepted"); // switched on, in key order
    QTest::addColumn<int>("refused");

    // Each key of the list is judged separately: the first is refused with one warning, and B from
    // the same message is still applied.
    QTest::newRow("climbs out of the prefix") << "../../../evil,B" << QStringList{"B"} << 1;
    QTest::newRow("a path") << "x/y" << QStringList() << 1;
    QTest::newRow("dot segments") << "..,." << QStringList() << 2;
    QTest::newRow("the version's own key") << "version" << QStringList() << 1;
    // The empty piece between the commas counts as a refused key and is warned about, so two keys
    // are accepted and one is refused.
    QTest::newRow("empty between commas") << "a,,b" << QStringList{"a", "b"} << 1;
    // This row and the next stand on the two sides of the length limit: one character more than
    // the limit is refused, exactly the limit is accepted.
    QTest::newRow("too long") << QString(KAppCotStatusManager::kMaxRemoteKeyLength + 1, 'k') << QStringList()
                              << 1;
    QTest::newRow("longest of the switch form")
        << QString(KAppCotStatusManager::kMaxRemoteKeyLength, 'k')
        << QStringList{QString(KAppCotStatusManager::kMaxRemoteKeyLength, 'k')} << 0;
    QTest::newRow("switch form") << "new_key-2" << QStringList{"new_key-2"} << 0;
    // The blank does not fit the form required of unknown keys. The key passes because the test
    // registers it before the broadcast arrives.
    QTest::newRow("a registered key of another form") << "my key" << QStringList{"my key"} << 0;
    QTest::newRow("not ASCII") << QString::fromUtf8("ключ") << QStringList() << 1;
}

// A broadcast's keys join the switches only when they are the store's own or have a switch key's form; the
// next local switch of "all" writes and sends on only those.
void TestCotStatus::broadcastKeys()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, accepted);
    QFETCH(int, refused);

    store("zel", "version", QVariant::fromValue<quint64>(100));
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "B", "c2");
    mgr.insertCotStatusMgrKeys("zel", "my key", "c3");
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    ChangeLog log(mgr);

    // Calling the handler directly applies the message before the call returns, so the log can be
    // compared at once without waiting for the event loop.
    mgr.onBroadCastEx(cotBroadcast("zel", 101, keys, true));

    QStringList changes;
    for (const QString &key : accepted)
        changes << "zel:" + key + "=1";
    QCOMPARE(log.changes, changes);
    int warnings = 0;
    // The comparison yields a bool that adds 1 for each matching warning, so the sum is the number
    // of refused keys.
    for (const hostsim::LogLine &line : hostsim::logLines())
        warnings += line.level == "warning" && line.text.contains("is not a switch key, ignored");
    QCOMPARE(warnings, refused);

    hostsim::clearCloudServiceCalls();
    const int writes = hostsim::configStoreWriteCount();
    // The broadcast switched on the accepted keys and left "all" off, so switching "all" off
    // changes exactly the accepted keys. "all" itself does not change and is therefore not in the
    // list that is sent.
    mgr.setCotStatus("zel", "all", false);
    const QList<hostsim::CloudServiceCall> calls = updateCalls();
    QCOMPARE(calls.size(), 1);
    // When no key was accepted the list is empty text, which a plain split() would turn into one
    // empty entry. Skipping empty parts gives an empty list that matches the expected one.
    QStringList sent =
        QString::fromUtf8(calls.first().argMap.value("changedKeys")).split(',', Qt::SkipEmptyParts);
    std::sort(sent.begin(), sent.end());
    QStringList expected = accepted;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(sent, expected);
    // The switched keys and the version, nothing else.
    QCOMPARE(hostsim::configStoreWriteCount(), writes + accepted.size() + 1);
    for (const QString &key : keys.split(','))
        QCOMPARE(stored("zel", key).isValid(), accepted.contains(key) || key == "version");
    QCOMPARE(stored("zel", "version").toULongLong(), s->version());
}

void TestCotStatus::registeredKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("registered");

    QTest::newRow("climbs out of the prefix") << "../../../evil" << false;
    QTest::newRow("a path") << "x/y" << false;
    // The back slash is refused like the forward one, so a key cannot act as a path where either
    // character separates folders.
    QTest::newRow("a back-slash path") << "x\\y" << false;
    QTest::newRow("dot segment") << ".." << false;
    QTest::newRow("splits in the broadcast") << "a,b" << false;
    QTest::newRow("the version's own key") << "version" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a switch key") << "ai_insight" << true;
    // Registration is more lenient than a broadcast from another process: a blank is allowed here,
    // while an unknown key with a blank is refused when it comes in a message.
    QTest::newRow("a key with a blank") << "my key" << true;
    // The length limit is the same on both roads. A longer key that could be registered here would
    // be refused by those processes that had not registered it themselves.
    QTest::newRow("as long as a broadcast takes") << QString(64, QLatin1Char('k')) << true;
    QTest::newRow("longer than a broadcast takes") << QString(65, QLatin1Char('k')) << false;
}

// A key that the host or a page registers becomes part of a configuration key: one that could leave the
// prefix, take the version's place or split in the broadcast is refused with a warning and never written.
void TestCotStatus::registeredKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, registered);

    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", key, "c1");
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    // A refused key does not prevent the store from being made: the application id is fine, it
    // merely has no switch of that name.
    QVERIFY(s);
    QCOMPARE(Access::keyStatus(*s).contains(key), registered);
    int warnings = 0;
    for (const hostsim::LogLine &line : hostsim::logLines())
        warnings += line.level == "warning" && line.text.contains("is not a switch key, not registered");
    QCOMPARE(warnings, registered ? 0 : 1);

    hostsim::clearCloudServiceCalls();
    const int writes = hostsim::configStoreWriteCount();
    // Switching "all" on touches each switch the store knows, so a refused key that had slipped
    // into the map would show up as one more write and one more key in the broadcast.
    mgr.setCotStatus("zel", "all", true);
    // "all", the version and the registered key, nothing else.
    QCOMPARE(hostsim::configStoreWriteCount(), writes + 2 + (registered ? 1 : 0));
    // The version entry exists in any case after a change, so its presence says nothing about that
    // row's key.
    if (key != "version")
        QCOMPARE(stored("zel", key).isValid(), registered);
    const QList<hostsim::CloudServiceCall> calls = updateCalls();
    QCOMPARE(calls.size(), 1);
    // The changed keys are the registered key and "all", or just "all" when the key was refused.
    QCOMPARE(QString::fromUtf8(calls.first().argMap.value("changedKeys")).split(',').contains(key),
             registered);
}

void TestCotStatus::topVersionKeepsTheSuiteInStep_data()
{
    QTest::addColumn<quint64>("version");
    QTest::newRow("the top") << std::numeric_limits<quint64>::max();
    QTest::newRow("one below the top") << std::numeric_limits<quint64>::max() - 1;
}

// A broadcast that reached every process with a version no change could exceed: later changes still cross.
void TestCotStatus::topVersionKeepsTheSuiteInStep()
{
    QFETCH(quint64, version);
    const int second = hostsim::addBusProcess();
    const std::unique_ptr<KCotStatusManager> remote = managerOf(second);
    KCotStatusManager local;
    registerKeys(local);
    ChangeLog remoteLog(*remote);

    // Both processes get the same message and it is delivered before the first local change. They
    // start from the same state, so a difference later on can only come from how that version was
    // treated.
    hostsim::injectBroadcast(0, cotBroadcast("zel", version, "B", true));
    hostsim::injectBroadcast(second, cotBroadcast("zel", version, "B", true));
    QCoreApplication::sendPostedEvents();
    local.setCotStatus("zel", "A", true);
    // Two changes are needed for the row one below the top. Had that version been taken, the first
    // change could still have used the top value, and only the second would have found no higher
    // number.
    local.setCotStatus("zel", "A", false);

    QTRY_COMPARE(remoteLog.changes, (QStringList{"zel:A=1", "zel:A=0"}));
    QCOMPARE(remote->appManager("zel", false)->version(), local.appManager("zel", false)->version());
    // B stays off because the message was refused as a whole; its keys are not applied when its
    // version is not acceptable.
    QVERIFY(!local.getCotStatus("zel", "B"));
}

void TestCotStatus::storedTopVersionDoesNotWrap()
{
    const quint64 top = std::numeric_limits<quint64>::max();
    // A stored version is read back without the check that broadcasts go through, so the top value
    // does reach the store here.
    store("zel", "version", QVariant::fromValue<quint64>(top));
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    mgr.setCotStatus("zel", "A", true);
    // One more than the top would wrap to 0, and other processes would take each later change for
    // an old one. The version stays at the top instead, while the change itself still goes ahead.
    QCOMPARE(mgr.appManager("zel", false)->version(), top);
    QCOMPARE(stored("zel", "version").toULongLong(), top);
}

void TestCotStatus::parseLocalMsg_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("expected");
    // Values stay strings, even "1"; turning the version and the flag into numbers and booleans is
    // left to the handler of the message.
    QTest::newRow("pairs") << "a=1&b=x" << QVariantMap{{"a", "1"}, {"b", "x"}};
    QTest::newRow("later pair replaces") << "a=1&a=2" << QVariantMap{{"a", "2"}};
    // Split at '=', "a" has one piece and "b=1=2" has three, so both are dropped. "=3" and "c="
    // have two pieces each, one of them empty, and are kept as an empty name and an empty value.
    QTest::newRow("parts without exactly two pieces ignored")
        << "a&b=1=2&=3&c=" << QVariantMap{{"", "3"}, {"c", ""}};
    QTest::newRow("empty text") << "" << QVariantMap();
    QTest::newRow("values not decoded") << "k=%41+b" << QVariantMap{{"k", "%41+b"}};
}

void TestCotStatus::parseLocalMsg()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, expected);
    QCOMPARE(KCotStatusManager::parseLocalMsg(text), expected);
}

void TestCotStatus::linkedKeys_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Both directions are run because the link works both ways, which is also what could make a
    // mirrored change bounce back.
    QTest::newRow("zel to rhe") << "zel"
                                << "rhe";
    QTest::newRow("rhe to zel") << "rhe"
                                << "zel";
}

void TestCotStatus::linkedKeys()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys(from, "ai_insight", "c1");
    // With a second switch that stays off, switching ai_insight on does not complete the set. The
    // log then shows the link alone, without "all" entries.
    mgr.insertCotStatusMgrKeys(from, "other", "c2");
    mgr.insertCotStatusMgrKeys(to, "ai_insight", "c1");
    mgr.insertCotStatusMgrKeys(to, "other", "c2");
    ChangeLog log(mgr);

    mgr.setCotStatus(from, "ai_insight", true);

    // The mirror writes and broadcasts its own change, and nothing comes back.
    QCOMPARE(log.changes, (QStringList{from + ":ai_insight=1", to + ":ai_insight=1"}));
    QVERIFY(stored(to, "ai_insight").toBool());
    const QList<hostsim::CloudServiceCall> calls = updateCalls();
    QCOMPARE(calls.size(), 2);
    // The mirrored application's broadcast comes first although its signal comes second. The
    // mirror runs while the first store is still announcing its change, before that store sends
    // its own message.
    QCOMPARE(calls.at(0).argMap.value("appName"), to.toUtf8());
    QCOMPARE(calls.at(1).argMap.value("appName"), from.toUtf8());
    QVERIFY(mgr.getCotStatus(to, "ai_insight"));
    // Other keys are not linked.
    mgr.setCotStatus(from, "other", true);
    QVERIFY(!mgr.getCotStatus(to, "other"));
}

void TestCotStatus::remoteChangeNotMirrored()
{
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "ai_insight", "c1");
    mgr.insertCotStatusMgrKeys("rhe", "ai_insight", "c1");
    ChangeLog log(mgr);
    // No version is stored, so 5 is already newer. The mirror is left to the process where the
    // user made the change, which sends a message of its own for the linked application; mirroring
    // here too would multiply the broadcasts.
    hostsim::injectBroadcast(0, cotBroadcast("zel", 5, "ai_insight", true));
    QTRY_COMPARE(log.changes, QStringList{"zel:ai_insight=1"});
    QVERIFY(!mgr.getCotStatus("rhe", "ai_insight"));
    QVERIFY(updateCalls().isEmpty());
}

void TestCotStatus::newStoreReadsItsKeys()
{
    store("tix", "all", true);
    store("tix", "A", true);
    // This value needs all 64 bits. Cut to 32 bits it would be 1, as a signed number it would be
    // negative, and a double would lose the final 1. The exact comparison below fails in each of
    // these cases.
    store("tix", "version", QVariant::fromValue<quint64>(Q_UINT64_C(0xFFFFFFFF00000001)));
    // Switches are not kept per user.
    hostsim::signIn("u1", "s1");
    hostsim::setConfigStoreValue("u1", configKey("tix", "B"), true);
    // Same key, other application: if stores did not keep apart by application id, B of "tix"
    // would read as on.
    store("zel", "B", true);

    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("tix", "A", "c1");
    mgr.insertCotStatusMgrKeys("tix", "B", "c2");
    KAppCotStatusManager *s = mgr.appManager("tix", false);
    QCOMPARE(s->version(), Q_UINT64_C(0xFFFFFFFF00000001));
    QVERIFY(mgr.getCotStatus("tix", "all"));
    QVERIFY(mgr.getCotStatus("tix", "A"));
    QVERIFY(!mgr.getCotStatus("tix", "B"));
    // The two are "all" and A.
    QCOMPARE(Access::enabledCount(*s), 2);
    // Every store makes its own request proxy.
    QVERIFY(Access::hasRequestProxy(*s));
}

void TestCotStatus::resetAppModels()
{
    store("zel", "A", true);
    KCotStatusManager mgr;
    // The order matters: A is registered first and becomes the key of c1, so B, registered for the
    // same intention, ends up without one.
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    mgr.insertCotStatusMgrKeys("zel", "B", "c1");
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    // c1 has only reasoning models: A (its key) and "all" are forced on, B (without an intention) is
    // switched on and written.
    answerModels(*s, R"({"available_models": [{"intention_code": ["c1"], "has_reasoning_model": true,
        "has_non_reasoning_model": false}]})",
                 true);
    QCOMPARE(Access::allForced(*s), 1);
    const quint64 version = s->version();

    mgr.resetAppModels("zel");

    QVERIFY(Access::registeredKeys(*s).isEmpty());
    QVERIFY(s->intentionCodes().isEmpty());
    QVERIFY(Access::keyIntentions(*s).isEmpty());
    QVERIFY(Access::modelFlags(*s).isEmpty());
    QCOMPARE(s->version(), version);
    // What the answer forced on reads as stored again; the rest stays.
    QCOMPARE(Access::allForced(*s), 0);
    // "all" was only forced and never stored, so it falls back to off. A was stored as on before
    // the test began, and B was written as on when the answer was applied.
    const QMap<QString, bool> expected{{"all", false}, {"A", true}, {"B", true}};
    QCOMPARE(Access::keyStatus(*s), expected);
    QCOMPARE(Access::enabledCount(*s), 2);
    ChangeLog log(mgr);
    // The reset emptied the list of registered keys but not the switches themselves, so "all"
    // still reaches A and B. "all" was off already and gives no signal.
    mgr.setCotStatus("zel", "all", false);
    QCOMPARE(log.changes, (QStringList{"zel:A=0", "zel:B=0"}));
}

void TestCotStatus::withoutCloudService()
{
    // Set before the manager is made, because a manager connects to the cloud service's events
    // when it starts and not later.
    hostsim::setServiceAvailable(Service::CloudSvrProxy, false);
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    ChangeLog log(mgr);
    mgr.setCotStatus("zel", "A", true);
    // A change without the cloud service is still applied, signalled and stored; only the sending
    // falls away.
    QCOMPARE(log.changes, (QStringList{"zel:A=1", "zel:all=1"}));
    QVERIFY(stored("zel", "A").toBool());
    // The call list is checked with the service back, so a change made meanwhile is seen not to be
    // sent late.
    hostsim::setServiceAvailable(Service::CloudSvrProxy, true);
    QVERIFY(updateCalls().isEmpty());
    // Nothing was connected: broadcasts of others are not received.
    hostsim::injectBroadcast(0, cotBroadcast("zel", quint64(-1), "A", false));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log.changes.size(), 2);
}

void TestCotStatus::versionsNeverGoBack()
{
    KCotStatusTestAccess::ClockScope clock(&testClock);
    const std::unique_ptr<KCotStatusManager> other = managerOf(hostsim::addBusProcess(), 1);
    KCotStatusManager mgr;
    registerKeys(mgr, 1);
    ChangeLog seen(*other);

    // The clock steps back, then stands still: every change still wins over the one before.
    const quint64 ticks[] = {1000, 400, 400};
    for (quint64 tick : ticks) {
        s_clockValue = tick;
        // Toggling makes each round a real change. Setting the same value again would leave the
        // version as it is and the sequence would not reach 1002.
        mgr.setCotStatus("zel", "A", !mgr.getCotStatus("zel", "A"));
    }
    QCOMPARE(mgr.appManager("zel", false)->version(), quint64(1002));
    QCOMPARE(stored("zel", "version").toULongLong(), quint64(1002));
    QTRY_COMPARE(other->appManager("zel", false)->version(), quint64(1002));
    QCOMPARE(other->getCotStatus("zel", "A"), mgr.getCotStatus("zel", "A"));
    // With A as the one switch, "all" follows it both ways, so the three changes arrive as six
    // signals. Had the clock alone set the versions, the second and third would have been refused
    // as old.
    QCOMPARE(seen.changes,
             (QStringList{"zel:A=1", "zel:all=1", "zel:A=0", "zel:all=0", "zel:A=1", "zel:all=1"}));
}

void TestCotStatus::twoProcessesConverge()
{
    const int second = hostsim::addBusProcess();
    const std::unique_ptr<KCotStatusManager> remote = managerOf(second);
    KCotStatusManager local;
    registerKeys(local);
    ChangeLog localLog(local);
    ChangeLog remoteLog(*remote);

    local.setCotStatus("zel", "A", true);
    // Waits until the second process has A before it changes B. Otherwise it would not know A as
    // on, and switching B on would not turn "all" on there.
    QTRY_COMPARE(remoteLog.changes, QStringList{"zel:A=1"});
    {
        // The change must be made as the second process, so that its broadcast is sent from there.
        hostsim::BusProcessScope scope(second);
        remote->setCotStatus("zel", "B", true);
    }
    QTRY_COMPARE(localLog.changes, (QStringList{"zel:A=1", "zel:B=1", "zel:all=1"}));
    QTRY_COMPARE(remoteLog.changes, (QStringList{"zel:A=1", "zel:B=1", "zel:all=1"}));
    // Each process's own broadcast came back to it and was ignored.
    QCOMPARE(hostsim::busBroadcasts().size(), 2);
    // Equal versions show that the later change replaced the earlier one on both sides; neither
    // process raised the version again on receiving.
    QCOMPARE(local.appManager("zel", false)->version(), remote->appManager("zel", false)->version());
    for (const char *key : {"all", "A", "B"})
        QCOMPARE(local.getCotStatus("zel", key), remote->getCotStatus("zel", key));
}

void TestCotStatus::heldAndDroppedBroadcasts()
{
    const std::unique_ptr<KCotStatusManager> remote = managerOf(hostsim::addBusProcess(), 1);
    KCotStatusManager local;
    registerKeys(local, 1);
    ChangeLog remoteLog(*remote);

    // The first "on" is lost for good. The remote still ends up right, because a message carries
    // values and needs to be newer than the last one seen, not its direct successor.
    hostsim::setBroadcastMode(hostsim::BroadcastMode::Drop);
    local.setCotStatus("zel", "A", true);
    hostsim::setBroadcastMode(hostsim::BroadcastMode::Hold);
    local.setCotStatus("zel", "A", false);
    QCOMPARE(hostsim::droppedBroadcasts(), 1);
    QCoreApplication::sendPostedEvents();
    QVERIFY(remoteLog.changes.isEmpty());
    // The held "off" is newer than anything the remote knows, but equals its state already.
    local.setCotStatus("zel", "A", true);
    // The two held messages are the "off" and the second "on". The first moves the remote's
    // version without a signal, and the second switches A and "all" on.
    QCOMPARE(hostsim::releaseHeldBroadcasts(), 2);
    QTRY_COMPARE(remoteLog.changes, (QStringList{"zel:A=1", "zel:all=1"}));
    QCOMPARE(remote->appManager("zel", false)->version(), local.appManager("zel", false)->version());
}

void TestCotStatus::unknownAppIds_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("hostApp"); // the host's own application id
    QTest::addColumn<bool>("hasStore");
    QTest::newRow("known id") << "qor"
                              << "zel" << true;
    QTest::newRow("dependApp") << "dependApp"
                               << "zel" << true;
    // "custom" is accepted because the host itself reports that id. The id becomes part of a
    // configuration key, so other names that a page makes up, such as "../x" below, get no store.
    QTest::newRow("the host's own id") << "custom"
                                       << "custom" << true;
    QTest::newRow("page's own id") << "../x"
                                   << "zel" << false;
    // Ids are compared with their letter case, so "Zel" does not lead to the store of "zel".
    QTest::newRow("other letter case") << "Zel"
                                       << "zel" << false;
}

void TestCotStatus::unknownAppIds()
{
    QFETCH(QString, app);
    QFETCH(QString, hostApp);
    QFETCH(bool, hasStore);
    hostsim::setAppId(hostApp);
    // Signed in, so that getCotVisible() is not answered at once merely because the feature is off
    // for a signed-out user.
    hostsim::signIn("u1", "s1");
    store(app, "A", true);
    KCotStatusManager mgr;
    ChangeLog log(mgr);
    const int writes = hostsim::configStoreWriteCount();

    mgr.insertCotStatusMgrKeys(app, "A", "c1");
    const bool status = mgr.getCotStatus(app, "A");
    mgr.setCotStatus(app, "A", false);
    mgr.resetAppModels(app);
    // Starts as true, true so that the check below can tell "left untouched" from "set to false".
    std::pair<bool, bool> flags(true, true);
    const bool atOnce = mgr.getCotVisible(app, "p", "c1", flags);

    QCOMPARE(mgr.appManager(app, false) != nullptr, hasStore);
    // A is stored as on under each row's id, so reading false for a refused id shows that the
    // configuration was not consulted for it.
    QCOMPARE(status, hasStore);
    if (hasStore) {
        QCOMPARE(log.changes, QStringList{app + ":A=0"});
        // The store exists but has no model flags yet, so the answer has to come later. For a
        // refused id the question is closed at once, since no answer would ever follow.
        QVERIFY(!atOnce);
        return;
    }
    QVERIFY(log.changes.isEmpty());
    QCOMPARE(hostsim::configStoreWriteCount(), writes);
    QVERIFY(updateCalls().isEmpty());
    QVERIFY(atOnce);
    QCOMPARE(flags, std::make_pair(true, true));
    int warnings = 0;
    for (const hostsim::LogLine &line : hostsim::logLines())
        warnings += line.level == "warning" && line.text.contains("no store for application id");
    // Several of the calls above may warn, so the test asks for at least one warning and not for a
    // number.
    QVERIFY(warnings > 0);
}

void TestCotStatus::managerMakesTheStoreAndRelays()
{
    hostsim::signIn("u1", "s1");
    KSartoEntryMgr mgr;
    KCotStatusManager *statusStore = KSartoEntryMgrTestAccess::cotStatus(mgr);
    QVERIFY(statusStore);
    // Without a QObject parent the store is not deleted by Qt's object tree; its owner has to
    // delete it, which managerDeletesTheStoreAndLetsGo() checks.
    QVERIFY(!statusStore->parent());
    // Both connections write into this one list, so it shows the order between the answers and the
    // relayed changes as well as their content.
    QStringList seen;
    connect(&mgr, &KSartoEntryMgr::sigCotStatusChanged, this, [&seen](QString app, QString key, bool on) {
        seen << QStringLiteral("changed %1 %2 %3").arg(app, key).arg(on);
    });
    recordCotAnswers(&mgr, this, seen);

    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    answerModels(*statusStore->appManager("zel", false),
                 R"({"available_models": [{"intention_code": ["c1"], "has_reasoning_model": true,
                    "has_non_reasoning_model": true}]})",
                 false);
    // Flags known: answered before the call returns.
    seen.clear();
    mgr.getCotVisible("zel", "p", "c1");
    QCOMPARE(seen, QStringList{"visible 1 c1 1 1"});
    // Despite its name this answers before it returns when the flags are known: "has 1 1" stands
    // ahead of the changes made by the next call, with no event loop run in between.
    mgr.getGlobalCotSwitchVisibleAsync();
    mgr.setCotStatus("zel", "A", true);
    QCOMPARE(seen, (QStringList{"visible 1 c1 1 1", "has 1 1", "changed zel A 1", "changed zel all 1"}));
}

void TestCotStatus::managerForwardsByName()
{
    KSartoEntryMgr mgr;
    // invokeMethod() returns false when no invokable method has this name and these parameter
    // types, so a renamed or retyped method fails here although C++ callers would still compile.
    // The caller is on the manager's own thread, so the call is direct and the return value below
    // is ready at once.
    QVERIFY(QMetaObject::invokeMethod(&mgr, "insertCotStatusMgrKeys", Q_ARG(QString, "zel"),
                                      Q_ARG(QString, "A"), Q_ARG(QString, "c1")));
    QVERIFY(QMetaObject::invokeMethod(&mgr, "setCotStatus", Q_ARG(QString, "zel"), Q_ARG(QString, "A"),
                                      Q_ARG(bool, true)));
    bool on = false;
    QVERIFY(QMetaObject::invokeMethod(&mgr, "getCotStatus", Q_RETURN_ARG(bool, on), Q_ARG(QString, "zel"),
                                      Q_ARG(QString, "A")));
    QVERIFY(on);
    QVERIFY(stored("zel", "A").toBool());
    // Signed out: the feature is off and both questions are answered at once.
    QStringList seen;
    recordCotAnswers(&mgr, this, seen);
    QVERIFY(QMetaObject::invokeMethod(&mgr, "getCotVisible", Q_ARG(QString, "zel"), Q_ARG(QString, "p"),
                                      Q_ARG(QString, "c1")));
    QVERIFY(QMetaObject::invokeMethod(&mgr, "getGlobalCotSwitchVisibleAsync"));
    QCOMPARE(seen, (QStringList{"visible 1 c1 0 0", "has 1 0"}));
}

void TestCotStatus::managerLoginChangeResetsEveryStore_data()
{
    QTest::addColumn<QString>("app");
    QTest::newRow("the current application's store") << "qor";
    QTest::newRow("another application's store") << "zel";
}

// The next user sees nothing of what the previous user's answer made: no model flags, no forced switch.
void TestCotStatus::managerLoginChangeResetsEveryStore()
{
    QFETCH(QString, app);
    // Set before the manager is made, because its constructor makes the store of whichever
    // application is current at that moment.
    hostsim::setAppId("qor");
    hostsim::signIn("u1", "s1");
    KSartoEntryMgr mgr;
    KCotStatusManager *statusStore = KSartoEntryMgrTestAccess::cotStatus(mgr);
    // The constructor's own login pass made the current application's store.
    QVERIFY(statusStore->appManager("qor", false));
    mgr.insertCotStatusMgrKeys(app, "A", "c1");
    KAppCotStatusManager *s = statusStore->appManager(app, false);
    answerModels(*s, R"({"available_models": [{"intention_code": ["c1"], "has_reasoning_model": true,
        "has_non_reasoning_model": false}]})",
                 true);
    // "all" reads as on only because the answer forces it; nothing was stored. This makes sure
    // there is something for the login change to take back.
    QVERIFY(mgr.getCotStatus(app, "all"));
    std::pair<bool, bool> flags(false, false);
    QVERIFY(statusStore->getCotVisible(app, "p", "c1", flags));

    // The login change resets the stores but does not delete them, so the pointer taken above
    // stays usable. The wait below allows for the change being handled in the event loop.
    hostsim::signIn("u2", "s2");

    QTRY_VERIFY(s->intentionCodes().isEmpty());
    QVERIFY(Access::modelFlags(*s).isEmpty());
    QCOMPARE(Access::allForced(*s), 0);
    QVERIFY(!mgr.getCotStatus(app, "all"));
    // A was held on by the previous user's answer and never written, so it falls back to off.
    QVERIFY(!mgr.getCotStatus(app, "A"));
    // Asked afresh for the new user.
    QVERIFY(!statusStore->getCotVisible(app, "p", "c1", flags));
}

void TestCotStatus::managerDeletesTheStoreAndLetsGo()
{
    // Declared outside the block, so that they outlive the manager; a QPointer turns null when its
    // object is destroyed.
    QPointer<KCotStatusManager> statusStore;
    QPointer<KAppCotStatusManager> appStore;
    {
        KSartoEntryMgr mgr;
        statusStore = KSartoEntryMgrTestAccess::cotStatus(mgr);
        mgr.insertCotStatusMgrKeys("zel", "A", "c1");
        appStore = statusStore->appManager("zel", false);
        // A broadcast already posted to the store when the manager goes.
        QObject *events = HostApplication::instance()->cloudSvrProxy()->tarnEventObject();
        // Emits the host's signal directly, so the broadcast is already queued for the store when
        // the block ends. A broadcast injected later would not cover that moment.
        QVERIFY(QMetaObject::invokeMethod(events, "signal_broadcastEx", Qt::DirectConnection,
                                          Q_ARG(QVariant, cotBroadcast("zel", quint64(-1), "A", true))));
        QVERIFY(statusStore);
    }
    // Checked before an event loop runs, so both objects must be gone when the manager's
    // destructor returns; a deferred delete would fail here.
    QVERIFY(!statusStore);
    QVERIFY(!appStore);
    // Whatever the host still sends finds nobody.
    hostsim::injectBroadcast(0, cotBroadcast("zel", quint64(-1), "A", false));
    // Runs what is still queued, including the broadcast posted inside the block. A connection
    // that outlived the store would call into a deleted object now.
    QCoreApplication::sendPostedEvents();
}

// The include after it brings in the moc output, which is needed here because a class with
// Q_OBJECT is defined in a source file and not in a header.
HOSTSIM_TEST_MAIN(TestCotStatus)
#include "tst_cotstatus.moc"
