// The manager's fronts towards the suite: the AI settings window through the cloud-service proxy, the relays
// and the accessors the host and the page handle call by name.
#include "entry/ksartoentrymgr.h"
#include "hostsim/control/application.h"
#include "hostsim/control/cloudservice.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "tests/support/hostsimtest.h"
#include <QJsonValue>
#include <memory>

using ArgMap = QMap<QByteArray, QByteArray>;
// QtTest keeps each data column in a QVariant, so the map has to be a known meta-type before
// addColumn and QFETCH can use it. The alias also keeps the comma of the template arguments out of
// the macro, which would split on it.
Q_DECLARE_METATYPE(ArgMap)

namespace
{
// Calls the method through the meta-object, so the name and argument type must match the declared
// signature. False means either that the call could not be made or that the method returned false;
// the rows expecting true prove that the name resolves.
bool callShowAISettingWidget(QObject *mgr, const QVariantMap &params)
{
    bool shown = false;
    if (!QMetaObject::invokeMethod(mgr, "showAISettingWidget", Q_RETURN_ARG(bool, shown),
                                   Q_ARG(QVariantMap, params)))
        return false;
    return shown;
}

// The proxy took one IPC message, under the host's meta-type, as the real proxy takes it.
void verifyOneIpcCall()
{
    // The count comes first because first() needs a non-empty list; a failed QCOMPARE leaves this
    // function at once.
    const auto calls = hostsim::cloudServiceCalls();
    QCOMPARE(calls.size(), 1);
    const hostsim::CloudServiceCall &call = calls.first();
    QCOMPARE(call.method, QStringLiteral("tarnIpcCall"));
    QCOMPARE(call.argumentType, QByteArray("TarnIpcArg"));
    QCOMPARE(call.flags, 0);
    QVERIFY(call.text.isEmpty());
    QVERIFY(call.argumentCopied);
    QVERIFY(call.argumentReadBack);
}

// Fills the map of the two by-reference signals, as the host's directly connected receivers do.
class InfoProvider : public QObject
{
    Q_OBJECT
public slots:
    // Writes straight into the emitter's map through the reference, so the emitter finds the entry
    // once the signal returns.
    void fillFirstEntry(QVariantMap &out) { out.insert(QStringLiteral("entryId"), QStringLiteral("first")); }
    void fillFunction(const QString &name, QVariantMap &out) { out.insert(QStringLiteral("asked"), name); }
};
} // namespace

// Each case builds its own KSartoEntryMgr, sets the simulated host's state where it matters, and
// then judges the manager by its return values, its signals and the calls and log lines the host
// recorded.
class TestFronts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void showAISettingWidget_data();
    void showAISettingWidget();
    void tarnIpcArg_data();
    void tarnIpcArg();
    void quitClosesTheSettingsWindow_data();
    void quitClosesTheSettingsWindow();
    void withoutApplicationObject();
    void byReferenceInvokables();
    void relays();
};

// QtTest runs this before each test function and again before each data row. verifyOneIpcCall
// counts on it: calls left over from an earlier row would break its expectation of exactly one.
void TestFronts::init()
{
    hostsim::reset();
}

void TestFronts::showAISettingWidget_data()
{
    QTest::addColumn<bool>("intranet");
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("expectShown");
    QTest::addColumn<bool>("expectSent");

    // Proxy and service are both up here, so the absence of a call can only come from the intranet
    // setting. The result is still true, because the request was handed on by signal.
    QTest::newRow("intranet: the suite shows them") << true << true << true << true << false;
    QTest::newRow("no proxy") << false << false << true << false << false;
    // Opening needs only the proxy. Closing differs: quitClosesTheSettingsWindow expects nothing
    // to be sent in the same state.
    QTest::newRow("service not running: sent anyway") << false << true << false << true << true;
    QTest::newRow("running") << false << true << true << true << true;
}

void TestFronts::showAISettingWidget()
{
    QFETCH(bool, intranet);
    QFETCH(bool, proxy);
    QFETCH(bool, running);
    QFETCH(bool, expectShown);
    QFETCH(bool, expectSent);

    hostsim::setIntranet(intranet);
    hostsim::setServiceAvailable(hostsim::Service::CloudSvrProxy, proxy);
    hostsim::setCloudServiceRunning(running);
    KSartoEntryMgr mgr;
    QSignalSpy intranetSpy(&mgr, &KSartoEntryMgr::sigShowAISettingsOnIntranet);
    // Drops whatever construction logged, so the count below covers the call alone.
    hostsim::clearLogs();

    const QVariantMap params{{"nameSpace", "aisetting"}, {"method", "showAISettingWidget"}};
    QCOMPARE(callShowAISettingWidget(&mgr, params), expectShown);

    QCOMPARE(intranetSpy.size(), intranet ? 1 : 0);
    QCOMPARE(hostsim::countLogs(QStringLiteral("show ai settingWidget")), expectSent ? 1 : 0);
    // Rows that send nothing must stop here, since verifyOneIpcCall demands one recorded call.
    if (!expectSent) {
        QVERIFY(hostsim::cloudServiceCalls().isEmpty());
        return;
    }
    verifyOneIpcCall();
    // Held by value, so the record does not depend on how long the returned list lives.
    const hostsim::CloudServiceCall call = hostsim::cloudServiceCalls().first();
    QCOMPARE(call.nameSpace, QByteArray("aisetting"));
    QCOMPARE(call.ipcMethod, QByteArray("showAISettingWidget"));
}

void TestFronts::tarnIpcArg_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QByteArray>("nameSpace");
    QTest::addColumn<ArgMap>("argMap");

    const QVariantMap base{{"nameSpace", "ns"}, {"method", "m"}};
    // Works on a copy of base, so rows do not affect each other. The key is inserted even for an
    // invalid QVariant, which makes that row different from the one where extraArg is missing.
    auto with = [&](const QVariant &extra) {
        QVariantMap params = base;
        params.insert(QStringLiteral("extraArg"), extra);
        return params;
    };
    QTest::newRow("extraArg missing") << base << QByteArray("ns") << ArgMap();
    QTest::newRow("extraArg invalid") << with(QVariant()) << QByteArray("ns") << ArgMap();
    QTest::newRow("extraArg JSON null")
        << with(QJsonValue(QJsonValue::Null).toVariant()) << QByteArray("ns") << ArgMap();
    // Text is not parsed: "a=1" yields an empty map, not an entry a with value 1. The list below
    // is ignored in the same way, and the message is still sent.
    QTest::newRow("extraArg a string") << with(QStringLiteral("a=1")) << QByteArray("ns") << ArgMap();
    QTest::newRow("extraArg a list") << with(QVariantList{1, 2}) << QByteArray("ns") << ArgMap();
    // Values arrive as their text form, so 5 becomes "5" and true becomes "true". QMap sorts by
    // key, so the order of insertion does not matter.
    QTest::newRow("extraArg int, bool, string, double")
        << with(QVariantMap{{"n", 5}, {"b", true}, {"s", "x y"}, {"d", 1.5}}) << QByteArray("ns")
        << ArgMap{{"b", "true"}, {"d", "1.5"}, {"n", "5"}, {"s", "x y"}};
    QTest::newRow("extraArg a hash") << with(QVariantHash{{"k", "v"}}) << QByteArray("ns")
                                     << ArgMap{{"k", "v"}};
    // Namespace, keys and values must all be encoded as UTF-8. For example, 名 becomes three bytes
    // and ß two; a Latin-1 conversion would lose the first.
    QVariantMap nonAscii = with(QVariantMap{{QStringLiteral("名"), QStringLiteral("值")}});
    nonAscii.insert(QStringLiteral("nameSpace"), QStringLiteral("设置·ß"));
    QTest::newRow("non-ASCII nameSpace and entry")
        << nonAscii << QStringLiteral("设置·ß").toUtf8()
        << ArgMap{{QStringLiteral("名").toUtf8(), QStringLiteral("值").toUtf8()}};
}

void TestFronts::tarnIpcArg()
{
    QFETCH(QVariantMap, params);
    QFETCH(QByteArray, nameSpace);
    QFETCH(ArgMap, argMap);

    // No host state is set here, so the case relies on reset() leaving the proxy available and the
    // intranet setting off; otherwise nothing would be sent.
    KSartoEntryMgr mgr;
    QVERIFY(callShowAISettingWidget(&mgr, params));
    verifyOneIpcCall();
    const hostsim::CloudServiceCall call = hostsim::cloudServiceCalls().first();
    QCOMPARE(call.nameSpace, nameSpace);
    QCOMPARE(call.ipcMethod, QByteArray("m"));
    QCOMPARE(call.argMap, argMap);
}

void TestFronts::quitClosesTheSettingsWindow_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("running");

    QTest::newRow("no proxy") << false << true;
    QTest::newRow("service not running") << true << false;
    QTest::newRow("running") << true << true;
}

void TestFronts::quitClosesTheSettingsWindow()
{
    QFETCH(bool, proxy);
    QFETCH(bool, running);

    // This id must come back as the component entry of the closing message.
    hostsim::setAppId(QStringLiteral("et"));
    hostsim::setServiceAvailable(hostsim::Service::CloudSvrProxy, proxy);
    hostsim::setCloudServiceRunning(running);
    KSartoEntryMgr mgr;
    hostsim::clearLogs();

    // The application's aboutToQuit reaches this slot; tst_library runs a real quit.
    QVERIFY(QMetaObject::invokeMethod(&mgr, "onQuitAISetting"));

    // Both conditions are required: with the proxy present but the service stopped, sent is false,
    // and neither a log line nor a call may appear.
    const bool sent = proxy && running;
    QCOMPARE(hostsim::countLogs(QStringLiteral("close ai settingWidget")), sent ? 1 : 0);
    if (!sent) {
        QVERIFY(hostsim::cloudServiceCalls().isEmpty());
        return;
    }
    verifyOneIpcCall();
    const hostsim::CloudServiceCall call = hostsim::cloudServiceCalls().first();
    QCOMPARE(call.nameSpace, QByteArray());
    QCOMPARE(call.ipcMethod, QByteArray("closeAISettingWidget"));
    // The extra parentheses are needed because braces do not protect commas from the preprocessor.
    QCOMPARE(call.argMap, (ArgMap{{"component", "et"}, {"isQuit", "1"}}));
}

// Its own process, under a plain QApplication (see main): the suite's application object is missing.
void TestFronts::withoutApplicationObject()
{
    // Under HostApplication the condition being tested cannot arise, so the case skips instead of
    // failing in a full run.
    if (qobject_cast<HostApplication *>(QCoreApplication::instance()))
        QSKIP("needs a plain QApplication: run this case on its own");
    KSartoEntryMgr mgr;
    QVERIFY(!callShowAISettingWidget(&mgr, {{"nameSpace", "ns"}, {"method", "m"}}));
    // The slot must still be callable here and end without sending a message.
    QVERIFY(QMetaObject::invokeMethod(&mgr, "onQuitAISetting"));
    QVERIFY(hostsim::cloudServiceCalls().isEmpty());
}

// Called by name with the argument types the host and the page handle use.
void TestFronts::byReferenceInvokables()
{
    KSartoEntryMgr mgr;

    // Starts at a value that neither check expects, so the 2 below must have been written by the
    // call. A new manager reports 2.
    int displayType = -1;
    QVERIFY(QMetaObject::invokeMethod(&mgr, "getIntranetDeepseekConfig", Q_ARG(int &, displayType)));
    QCOMPARE(displayType, 2);
    QVERIFY(QMetaObject::invokeMethod(&mgr, "setIntranetDeepseekConfig", Q_ARG(int, 0)));
    // Differs from the 0 just stored, so an accessor that left the argument untouched would be
    // noticed.
    displayType = 2; // the page handle's preset
    QVERIFY(QMetaObject::invokeMethod(&mgr, "getIntranetDeepseekConfig", Q_ARG(int &, displayType)));
    QCOMPARE(displayType, 0);

    // The leftover entry shows that the returned map replaces the old content instead of merging
    // with it.
    QVariantMap info{{"stale", true}};
    QVERIFY(QMetaObject::invokeMethod(&mgr, "getFirstValidTaskPanelFuncEntryInfo",
                                      Q_RETURN_ARG(QVariantMap, info)));
    QVERIFY(info.isEmpty()); // nobody listens: an empty map

    InfoProvider provider;
    // The connection must be direct: the receiver fills the emitter's own map, which has to happen
    // before the emission returns.
    connect(&mgr, &KSartoEntryMgr::sigGetFirstValidTaskPanelFuncEntryInfo, &provider,
            &InfoProvider::fillFirstEntry, Qt::DirectConnection);
    connect(&mgr, &KSartoEntryMgr::sigQueryFunctionInfo, &provider, &InfoProvider::fillFunction,
            Qt::DirectConnection);
    QVERIFY(QMetaObject::invokeMethod(&mgr, "getFirstValidTaskPanelFuncEntryInfo",
                                      Q_RETURN_ARG(QVariantMap, info)));
    QCOMPARE(info, (QVariantMap{{"entryId", "first"}}));
    // The name makes a round trip: it goes in as the argument, reaches fillFunction and returns
    // under "asked".
    QVERIFY(QMetaObject::invokeMethod(&mgr, "queryFunctionInfo", Q_RETURN_ARG(QVariantMap, info),
                                      Q_ARG(QString, QStringLiteral("summarise"))));
    QCOMPARE(info, (QVariantMap{{"asked", "summarise"}}));
}

void TestFronts::relays()
{
    KSartoEntryMgr mgr;
    // The spies must be attached before the calls, as they record only later emissions.
    QSignalSpy aiFunc(&mgr, &KSartoEntryMgr::sigTriggerAiFunc);
    QSignalSpy showAi(&mgr, &KSartoEntryMgr::sigShowZELSartoAI);
    QSignalSpy finished(&mgr, &KSartoEntryMgr::sigCertificationFinish);

    QVERIFY(QMetaObject::invokeMethod(&mgr, "triggerAiFunc", Q_ARG(QString, "a"), Q_ARG(QString, "b")));
    QVERIFY(QMetaObject::invokeMethod(&mgr, "showZELSartoAI", Q_ARG(QVariantMap, (QVariantMap{{"k", 1}}))));
    // Both values are sent, so a relay that always emitted the same one would fail. The checks
    // below also fix their order.
    QVERIFY(QMetaObject::invokeMethod(&mgr, "emitCertificationFinish", Q_ARG(bool, true)));
    QVERIFY(QMetaObject::invokeMethod(&mgr, "emitCertificationFinish", Q_ARG(bool, false)));

    QCOMPARE(aiFunc.size(), 1);
    QCOMPARE(aiFunc.at(0), (QVariantList{"a", "b"}));
    QCOMPARE(showAi.size(), 1);
    QCOMPARE(showAi.at(0).at(0).toMap(), (QVariantMap{{"k", 1}}));
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
}

// withoutApplicationObject needs a host whose application is a plain QApplication.
HOSTSIM_TEST_MAIN_WITH_PLAIN_CASE(TestFronts, "withoutApplicationObject")

#include "tst_fronts.moc"
