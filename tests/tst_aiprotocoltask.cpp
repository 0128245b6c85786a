#include "gate/kaiprotocoltask.h"
#include "host/hostjsonhelper.h"
#include "ipc/knimbekmetatypes.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include <QSignalSpy>

using Protocols = QMap<QString, QString>;
using gatetest::kit;

namespace
{
const QString kService = QStringLiteral("zel_ai_service");
const QString kPrivacy = QStringLiteral("zel_ai_service_privacy");
} // namespace

class TestAIProtocolTask : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void hasAllProtocolIds_data();
    void hasAllProtocolIds();
    void agreementQuery_data();
    void agreementQuery();
    void latestAnswerInOtherLetterCase();
    void acceptedWhenEveryIdIsAnswered_data();
    void acceptedWhenEveryIdIsAnswered();
    void certificationQuery_data();
    void certificationQuery();
};

void TestAIProtocolTask::init()
{
    gatetest::resetHostAndKit();
}

void TestAIProtocolTask::hasAllProtocolIds_data()
{
    QTest::addColumn<Protocols>("protocols");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty map") << Protocols{} << true;
    QTest::newRow("all ids") << Protocols{{kService, "201"}, {kPrivacy, "202"}} << true;
    QTest::newRow("one empty id") << Protocols{{kService, "201"}, {kPrivacy, ""}} << false;
}

void TestAIProtocolTask::hasAllProtocolIds()
{
    QFETCH(Protocols, protocols);
    QFETCH(bool, expected);
    QCOMPARE(::hasAllProtocolIds(protocols), expected);
}

void TestAIProtocolTask::agreementQuery_data()
{
    QTest::addColumn<Protocols>("request");
    QTest::addColumn<bool>("onlyQuery");
    QTest::addColumn<int>("replyMode");
    QTest::addColumn<QByteArray>("accepted");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("err");
    QTest::addColumn<bool>("isSuccess");
    QTest::addColumn<bool>("isAccepted");
    QTest::addColumn<Protocols>("requestedAfter");

    const Protocols known{{kService, "201"}, {kPrivacy, "202"}};
    const Protocols oneMissing{{kService, ""}, {kPrivacy, "202"}};
    const Protocols unknownName{{kService, ""}, {"zel_unknown", ""}};
    const int normal = nimbekstub::ReplyFromWorker;
    QTest::newRow("empty map: nothing to ask")
        << Protocols{} << false << normal << QByteArray() << 0 << 9999 << false << false << Protocols{};
    QTest::newRow("all ids known: accepted query only")
        << known << false << normal << QByteArray("201,202") << 1 << 0 << true << true << known;
    QTest::newRow("all ids known, only-query mode: accepted query still")
        << known << true << normal << QByteArray("201,202") << 1 << 0 << true << true << known;
    QTest::newRow("one id missing: latest, then accepted")
        << oneMissing << false << normal << QByteArray("201,202") << 2 << 0 << true << true << known;
    QTest::newRow("one id missing, only-query mode: ids filled, not accepted")
        << oneMissing << true << normal << QByteArray("201,202") << 1 << 0 << true << false << known;
    QTest::newRow("latest answer leaves out a wanted agreement")
        << unknownName << false << normal << QByteArray("201") << 1 << 9999 << false << false
        << Protocols{{kService, "201"}, {"zel_unknown", ""}};
    QTest::newRow("latest answer leaves out a wanted agreement, only-query mode")
        << unknownName << true << normal << QByteArray("201") << 1 << 9999 << false << false
        << Protocols{{kService, "201"}, {"zel_unknown", ""}};
    QTest::newRow("latest failing: no accepted query")
        << oneMissing << false << int(nimbekstub::ReplyBadResultData) << QByteArray("201,202") << 1 << 42
        << false << false << oneMissing;
    QTest::newRow("accepted answer with no id")
        << known << false << normal << QByteArray() << 1 << 0 << true << false << known;
    QTest::newRow("accepted answer with one of two ids")
        << known << false << normal << QByteArray("202") << 1 << 0 << true << false << known;
    QTest::newRow("accepted answer failing") << known << false << int(nimbekstub::ReplyFailureState)
                                             << QByteArray("201,202") << 1 << 42 << false << false << known;
}

void TestAIProtocolTask::agreementQuery()
{
    QFETCH(Protocols, request);
    QFETCH(bool, onlyQuery);
    QFETCH(int, replyMode);
    QFETCH(QByteArray, accepted);
    QFETCH(int, calls);
    QFETCH(int, err);
    QFETCH(bool, isSuccess);
    QFETCH(bool, isAccepted);
    QFETCH(Protocols, requestedAfter);

    kit().setAccepted(gatetest::kUser, accepted.constData());
    kit().setReplyMode(nimbekstub::ReplyMode(replyMode));
    if (replyMode != nimbekstub::ReplyFromWorker)
        kit().setNetworkErrors(7, 42);
    const int callsBefore = kit().callCount();

    KAIProtocolTask task;
    task.setOnlyQueryProtocol(onlyQuery);
    QSignalSpy spy(&task, &KAIProtocolTask::sigComplete);
    task.start(request);
    if (spy.isEmpty())
        QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), err);
    QCOMPARE(spy.at(0).at(1).toBool(), isSuccess);
    QCOMPARE(task.isAccepted(), isAccepted);
    QCOMPARE(task.requestedProtocols(), requestedAfter);
    QCOMPARE(kit().callCount() - callsBefore, calls);
}

void TestAIProtocolTask::latestAnswerInOtherLetterCase()
{
    // The stand-in kit answers in the letter case it was asked in, so this latest answer is handed in
    // while the kit holds its own one back.
    kit().setAccepted(gatetest::kUser, "201");
    kit().setReplyMode(nimbekstub::ReplyHeld);
    auto *task = new KAIProtocolTask;
    QSignalSpy spy(task, &KAIProtocolTask::sigComplete);
    task->start({{kService, ""}});
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    const QList<QVariantMap> agreements{
        {{"name", "ZEL_AI_Service"}, {"id", "201"}, {"version", "3"}},
        {{"name", "Other_Agreement"}, {"id", "305"}},
        {{"name", "no_id"}},
    };
    QVERIFY(QMetaObject::invokeMethod(task, "onRpcComplete", Q_ARG(int, 0), Q_ARG(bool, true),
                                      Q_ARG(QList<QVariantMap>, agreements)));
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QVERIFY(task->isAccepted());
    QCOMPARE(task->requestedProtocols(), (Protocols{{kService, "201"}}));
    QCOMPARE(task->latestProtocols(), (Protocols{{kService, "201"}, {"other_agreement", "305"}}));
    const QVariantMap infos = task->protocolInfos();
    QCOMPARE(infos.keys(), (QStringList{"no_id", "other_agreement", kService}));
    QCOMPARE(infos.value(kService).toMap(), (QVariantMap{{"id", "201"}, {"version", "3"}}));
    QCOMPARE(task->acceptedProtocolIds(), QStringList{"201"});
    // The kit's own answer then reaches a task that has gone.
    delete task;
    QCOMPARE(kit().releaseHeld(), 1);
    QTRY_COMPARE(kit().callCount(), 2);
}

void TestAIProtocolTask::acceptedWhenEveryIdIsAnswered_data()
{
    QTest::addColumn<QStringList>("answered");
    QTest::addColumn<bool>("isAccepted");
    QTest::newRow("both ids") << QStringList{"201", "202"} << true;
    QTest::newRow("both ids, other order") << QStringList{"202", "201"} << true;
    QTest::newRow("both ids and one more") << QStringList{"201", "305", "202"} << true;
    QTest::newRow("two ids, one twice: not accepted") << QStringList{"201", "201"} << false;
    QTest::newRow("two ids not asked for: not accepted") << QStringList{"998", "999"} << false;
    QTest::newRow("one of two ids") << QStringList{"202"} << false;
    QTest::newRow("no id") << QStringList{} << false;
}

void TestAIProtocolTask::acceptedWhenEveryIdIsAnswered()
{
    QFETCH(QStringList, answered);
    QFETCH(bool, isAccepted);
    // The answer is handed in while the kit holds its own back: the stand-in names only ids it was asked for.
    kit().setReplyMode(nimbekstub::ReplyHeld);
    auto *task = new KAIProtocolTask;
    QSignalSpy spy(task, &KAIProtocolTask::sigComplete);
    task->start({{kService, "201"}, {kPrivacy, "202"}});
    QVERIFY(QMetaObject::invokeMethod(task, "onGetAcceptedProtocolRpcComplete", Q_ARG(int, 0),
                                      Q_ARG(bool, true), Q_ARG(QStringList, answered)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(task->isAccepted(), isAccepted);
    QCOMPARE(task->acceptedProtocolIds(), answered);
    delete task;
    QCOMPARE(kit().releaseHeld(), 1);
}

void TestAIProtocolTask::certificationQuery_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("replyMode");
    QTest::addColumn<bool>("isSuccess");
    QTest::addColumn<QByteArray>("expected");
    const int normal = nimbekstub::ReplyFromWorker;
    QTest::newRow("certified") << QByteArray(R"({"certification":1,"name":"A"})") << normal << true
                               << QByteArray(R"({"certification":1,"name":"A"})");
    QTest::newRow("no record: not certified")
        << QByteArray() << normal << true << QByteArray(R"({"certification":0})");
    QTest::newRow("failure state keeps the record")
        << QByteArray(R"({"certification":1})") << int(nimbekstub::ReplyFailureState) << false
        << QByteArray(R"({"certification":1})");
    QTest::newRow("undecodable reply") << QByteArray(R"({"certification":1})")
                                       << int(nimbekstub::ReplyBadResultData) << false << QByteArray("null");
}

void TestAIProtocolTask::certificationQuery()
{
    QFETCH(QByteArray, record);
    QFETCH(int, replyMode);
    QFETCH(bool, isSuccess);
    QFETCH(QByteArray, expected);
    if (!record.isEmpty())
        kit().setCertification(gatetest::kUser, record.constData());
    kit().setReplyMode(nimbekstub::ReplyMode(replyMode));
    kit().setNetworkErrors(3, 4);

    KAIProtocolTask task;
    QSignalSpy spy(&task, &KAIProtocolTask::sigUserCertificationInfoComplete);
    task.queryUserCertification();
    QVERIFY(spy.isEmpty());
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(spy.at(0).at(1).toInt(), 4);
    QCOMPARE(spy.at(0).at(2).toBool(), isSuccess);
    Json::Value want;
    HostJsonHelper::parseJsonString(want, QString::fromUtf8(expected));
    QCOMPARE(spy.at(0).at(3).value<Json::Value>(), want);
    QVERIFY(QMetaType::type("Json::Value") != QMetaType::UnknownType);
}

HOSTSIM_TEST_MAIN(TestAIProtocolTask)
#include "tst_aiprotocoltask.moc"
