#include "gate/kaiprotocoltask.h"
#include "host/hostjsonhelper.h"
#include "ipc/knimbekmetatypes.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/rowbuilder.h"
#include <QSignalSpy>

using Protocols = QMap<QString, QString>;
using gatetest::kit;

namespace
{
const QString kService = QStringLiteral("zel_ai_service");
const QString kPrivacy = QStringLiteral("zel_ai_service_privacy");

// A row of agreementQuery(): the agreements asked for, the task's mode and the kit, then the kit calls made,
// the completion, and the agreements as the task holds them after. The kit answers normally and accepts
// nothing unless the row says so; the task ends up with the agreements as asked unless the row says so.
class QueryRow : public RowBuilder<QueryRow>
{
public:
    // The agreements expected afterwards start as a copy of the request, so a row needs
    // requestedAfter() only where the task fills in ids.
    QueryRow(const char *name, const Protocols &request)
        : RowBuilder(name), m_request(request), m_requestedAfter(request)
    {
    }
    // The row is added on destruction. Each QueryRow below is an unnamed temporary, so this
    // happens at the end of its statement, after the chained setters have run. Held in a named
    // variable, the row would be added only at the end of the scope.
    ~QueryRow()
    {
        // The values must follow the column order of addColumns(). isSuccess and isAccepted are
        // neighbours of the same type, so swapping them would not trip QtTest's type check.
        QTest::newRow(name()) << m_request << m_onlyQuery << m_replyMode << m_accepted << m_calls << m_err
                              << m_isSuccess << m_isAccepted << m_requestedAfter;
    }
    // Has to run before the first QueryRow is destroyed, as QtTest needs the columns before a row.
    static void addColumns()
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
    }

    QueryRow &onlyQuery() { return set(m_onlyQuery, true); }
    // Kept as int to match the column's type; agreementQuery() converts it back.
    QueryRow &kitReplies(nimbekstub::ReplyMode mode) { return set(m_replyMode, int(mode)); }
    QueryRow &kitAccepts(const char *ids) { return set(m_accepted, QByteArray(ids)); }
    QueryRow &calls(int count) { return set(m_calls, count); }
    QueryRow &completes(int err, bool isSuccess)
    {
        m_err = err;
        return set(m_isSuccess, isSuccess);
    }
    QueryRow &isAccepted() { return set(m_isAccepted, true); }
    QueryRow &requestedAfter(const Protocols &protocols) { return set(m_requestedAfter, protocols); }

private:
    Protocols m_request;
    bool m_onlyQuery = false;
    int m_replyMode = nimbekstub::ReplyFromWorker;
    QByteArray m_accepted;
    int m_calls = 0;
    int m_err = 0;
    bool m_isSuccess = false;
    bool m_isAccepted = false;
    Protocols m_requestedAfter;
};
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
    // An empty map has no id missing, so it counts as complete. A task started with it still
    // fails, as the first row of agreementQuery_data() shows.
    QTest::newRow("empty map") << Protocols{} << true;
    QTest::newRow("all ids") << Protocols{{kService, "201"}, {kPrivacy, "202"}} << true;
    QTest::newRow("one empty id") << Protocols{{kService, "201"}, {kPrivacy, ""}} << false;
}

void TestAIProtocolTask::hasAllProtocolIds()
{
    QFETCH(Protocols, protocols);
    QFETCH(bool, expected);
    // The leading :: picks the free function; without it the name would mean this test method.
    QCOMPARE(::hasAllProtocolIds(protocols), expected);
}

void TestAIProtocolTask::agreementQuery_data()
{
    QueryRow::addColumns();

    const Protocols known{{kService, "201"}, {kPrivacy, "202"}};
    const Protocols oneMissing{{kService, ""}, {kPrivacy, "202"}};
    const Protocols unknownName{{kService, ""}, {"zel_unknown", ""}};
    // Fails with 9999 without a kit call. The same number marks a wanted agreement that stays
    // without an id.
    QueryRow("empty map: nothing to ask", {}).calls(0).completes(9999, false);
    QueryRow("all ids known: accepted query only", known)
        .kitAccepts("201,202")
        .calls(1)
        .completes(0, true)
        .isAccepted();
    // Only-query mode leaves out the accepted query only when ids had to be looked up first. With
    // all ids known it is still sent.
    QueryRow("all ids known, only-query mode: accepted query still", known)
        .onlyQuery()
        .kitAccepts("201,202")
        .calls(1)
        .completes(0, true)
        .isAccepted();
    // The first call turns the empty id into "201", the second asks about "201" and "202", hence
    // two calls.
    QueryRow("one id missing: latest, then accepted", oneMissing)
        .kitAccepts("201,202")
        .calls(2)
        .completes(0, true)
        .isAccepted()
        .requestedAfter(known);
    // The kit would accept both ids, but it is not asked, so isAccepted stays false while the
    // query itself succeeds.
    QueryRow("one id missing, only-query mode: ids filled, not accepted", oneMissing)
        .onlyQuery()
        .kitAccepts("201,202")
        .calls(1)
        .completes(0, true)
        .requestedAfter(known);
    // The id that was found is kept although the query fails: kService becomes "201" and
    // "zel_unknown" stays empty. The single call shows that no accepted query follows.
    QueryRow("latest answer leaves out a wanted agreement", unknownName)
        .kitAccepts("201")
        .calls(1)
        .completes(9999, false)
        .requestedAfter({{kService, "201"}, {"zel_unknown", ""}});
    QueryRow("latest answer leaves out a wanted agreement, only-query mode", unknownName)
        .onlyQuery()
        .kitAccepts("201")
        .calls(1)
        .completes(9999, false)
        .requestedAfter({{kService, "201"}, {"zel_unknown", ""}});
    QueryRow("latest failing: no accepted query", oneMissing)
        .kitReplies(nimbekstub::ReplyBadResultData)
        .kitAccepts("201,202")
        .calls(1)
        .completes(42, false);
    // isSuccess says that the query worked, isAccepted what it found. Both this row and the next
    // succeed without the agreements being accepted.
    QueryRow("accepted answer with no id", known).calls(1).completes(0, true);
    QueryRow("accepted answer with one of two ids", known).kitAccepts("202").calls(1).completes(0, true);
    QueryRow("accepted answer failing", known)
        .kitReplies(nimbekstub::ReplyFailureState)
        .kitAccepts("201,202")
        .calls(1)
        .completes(42, false);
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
    // Only the failing rows get network errors, since the normal ones expect error 0. The
    // completion carries the second number, 42; 7 differs so that a mix-up would show.
    if (replyMode != nimbekstub::ReplyFromWorker)
        kit().setNetworkErrors(7, 42);
    const int callsBefore = kit().callCount();

    KAIProtocolTask task;
    task.setOnlyQueryProtocol(onlyQuery);
    QSignalSpy spy(&task, &KAIProtocolTask::sigComplete);
    task.start(request);
    // The completion may already have come inside start(). wait() looks only for a further signal
    // and would then time out.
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
    // Applies to the latest query sent by start(). The mode goes back to normal afterwards, so
    // that the accepted query that follows is answered by the kit.
    kit().setReplyMode(nimbekstub::ReplyHeld);
    auto *task = new KAIProtocolTask;
    QSignalSpy spy(task, &KAIProtocolTask::sigComplete);
    task->start({{kService, ""}});
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    // One wanted agreement in another letter case, one that was not asked for, and one without an
    // id.
    const QList<QVariantMap> agreements{
        {{"name", "ZEL_AI_Service"}, {"id", "201"}, {"version", "3"}},
        {{"name", "Other_Agreement"}, {"id", "305"}},
        {{"name", "no_id"}},
    };
    // Called by name, so the argument types must match the slot's signature as text; a mismatch
    // makes invokeMethod() return false.
    QVERIFY(QMetaObject::invokeMethod(task, "onRpcComplete", Q_ARG(int, 0), Q_ARG(bool, true),
                                      Q_ARG(QList<QVariantMap>, agreements)));
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QVERIFY(task->isAccepted());
    QCOMPARE(task->requestedProtocols(), (Protocols{{kService, "201"}}));
    // Names are turned to lower case. This map also holds agreements that were not asked for, but
    // not the one without an id, while requestedProtocols() keeps to the names asked for.
    QCOMPARE(task->latestProtocols(), (Protocols{{kService, "201"}, {"other_agreement", "305"}}));
    const QVariantMap infos = task->protocolInfos();
    // The infos do include the agreement without an id. The keys come sorted because QVariantMap
    // orders them, and the name serves as key only, not as a field of the entry.
    QCOMPARE(infos.keys(), (QStringList{"no_id", "other_agreement", kService}));
    QCOMPARE(infos.value(kService).toMap(), (QVariantMap{{"id", "201"}, {"version", "3"}}));
    QCOMPARE(task->acceptedProtocolIds(), QStringList{"201"});
    // The kit's own answer then reaches a task that has gone.
    delete task;
    QCOMPARE(kit().releaseHeld(), 1);
    // The two calls are the held latest query and the accepted query set off by the answer handed
    // in.
    QTRY_COMPARE(kit().callCount(), 2);
}

void TestAIProtocolTask::acceptedWhenEveryIdIsAnswered_data()
{
    QTest::addColumn<QStringList>("answered");
    QTest::addColumn<bool>("isAccepted");
    QTest::newRow("both ids") << QStringList{"201", "202"} << true;
    QTest::newRow("both ids, other order") << QStringList{"202", "201"} << true;
    QTest::newRow("both ids and one more") << QStringList{"201", "305", "202"} << true;
    // As many answers as ids asked for, yet "202" is missing. Comparing the counts, 2 and 2, would
    // wrongly accept this row and the next one.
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
    // Both ids are known, so the request the kit holds is the accepted query, and the answer can
    // go straight to its slot.
    task->start({{kService, "201"}, {kPrivacy, "202"}});
    QVERIFY(QMetaObject::invokeMethod(task, "onGetAcceptedProtocolRpcComplete", Q_ARG(int, 0),
                                      Q_ARG(bool, true), Q_ARG(QStringList, answered)));
    // Checked without waiting: the task completes while the slot is still running.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(task->isAccepted(), isAccepted);
    // The answer is kept as it came, with its order, repeated ids and ids that were not asked for.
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
    // A user without a record is a successful answer with certification 0, not a failure.
    QTest::newRow("no record: not certified")
        << QByteArray() << normal << true << QByteArray(R"({"certification":0})");
    // The record is passed on even though isSuccess is false, so a listener has to check the flag
    // before using it.
    QTest::newRow("failure state keeps the record")
        << QByteArray(R"({"certification":1})") << int(nimbekstub::ReplyFailureState) << false
        << QByteArray(R"({"certification":1})");
    // Nothing could be decoded, so the signal carries a null JSON value instead of the kit's
    // record.
    QTest::newRow("undecodable reply") << QByteArray(R"({"certification":1})")
                                       << int(nimbekstub::ReplyBadResultData) << false << QByteArray("null");
}

void TestAIProtocolTask::certificationQuery()
{
    QFETCH(QByteArray, record);
    QFETCH(int, replyMode);
    QFETCH(bool, isSuccess);
    QFETCH(QByteArray, expected);
    // An empty record column means that the kit is given none.
    if (!record.isEmpty())
        kit().setCertification(gatetest::kUser, record.constData());
    kit().setReplyMode(nimbekstub::ReplyMode(replyMode));
    // Two different numbers, so that swapped arguments would show. They reach the signal in the
    // successful rows too, so a nonzero error alone does not mean failure.
    kit().setNetworkErrors(3, 4);

    KAIProtocolTask task;
    QSignalSpy spy(&task, &KAIProtocolTask::sigUserCertificationInfoComplete);
    task.queryUserCertification();
    // The answer must not arrive inside queryUserCertification(); this also makes it right to wait
    // without checking the spy first, as agreementQuery() has to.
    QVERIFY(spy.isEmpty());
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(spy.at(0).at(1).toInt(), 4);
    QCOMPARE(spy.at(0).at(2).toBool(), isSuccess);
    // Both sides are compared as parsed values, so spacing and key order in the text do not
    // matter.
    Json::Value want;
    HostJsonHelper::parseJsonString(want, QString::fromUtf8(expected));
    QCOMPARE(spy.at(0).at(3).value<Json::Value>(), want);
    // The type has to be registered under exactly this name, or the spy could not store the
    // signal's fourth argument.
    QVERIFY(QMetaType::type("Json::Value") != QMetaType::UnknownType);
}

HOSTSIM_TEST_MAIN(TestAIProtocolTask)
#include "tst_aiprotocoltask.moc"
