// Signing agreements through the stand-in kit: the joined ids, the refused lists, and the handler's owner.
#include "gate/kagreeprotocol.h"
#include "gate/kusercertificationmanager.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "ipc/knimbekagreeprotocolhandler.h"
#include "ipc/wire/nimbekcodec.h"
#include "nimbekapi_account_types.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include <QPointer>

using gatetest::kit;

namespace
{

// Collects what agreeProtocolIds() reports. The slot is looked up on a plain QObject, so its name
// has to stay onAgreeProtocolRpcComplete; a receiver lacking it only gets a log line.
class AgreeReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QVariantList> answers;
    // Set by the test once agreeProtocolIds() has returned. Until then an arriving answer counts
    // as given during the call, so a test that checks answeredDuringCall must set this before it
    // runs the event loop.
    bool callReturned = false;
    bool answeredDuringCall = false;

public slots:
    void onAgreeProtocolRpcComplete(int err, bool isSuccess, const QString &result, const QString &ids)
    {
        answeredDuringCall = answeredDuringCall || !callReturned;
        answers.append({err, isSuccess, result, ids});
    }
};

// Handlers are children of the certification manager, not of the receiver, so they are counted
// there. A handler that deletes itself drops out of the count.
int liveHandlers()
{
    return KUserCertificationManager::instance()
        ->findChildren<KSartoNimbek::KNimbekAgreeProtocolHandler *>(QString(), Qt::FindDirectChildrenOnly)
        .size();
}

std::string lastAgreedIds()
{
    QString method;
    QByteArray argument;
    kit().lastCall(&method, &argument);
    nimbekapi::account::SetAgreeProtocolArg arg;
    if (method != QLatin1String("account.setAgreeProtocol") || !nimbek::decodeProtocol(argument, arg))
        return "<none>";
    return arg.agreementIds;
}

} // namespace

class TestAgreeSigning : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void idsJoinedInTheGivenOrder();
    void emptyListSendsNothing();
    void emptyIdIsRefused_data();
    void emptyIdIsRefused();
    void receiverGoneFirst();
    void receiverWithoutTheSlot();
    void withoutTheCloudKit();
};

// QtTest runs this before each test function and each data row. emptyIdIsRefused() expects exactly
// one log line per row, so the log count has to start over between rows.
void TestAgreeSigning::init()
{
    gatetest::resetHostAndKit();
}

void TestAgreeSigning::idsJoinedInTheGivenOrder()
{
    AgreeReceiver receiver;
    // Given in descending order, so a sorted join would show up as "201,202".
    agreeProtocolIds(&receiver, {"202", "201"});
    receiver.callReturned = true;
    QCOMPARE(liveHandlers(), 1);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.at(0), (QVariantList{0, true, "ok", "202,201"}));
    QCOMPARE(lastAgreedIds(), std::string("202,201"));
    // Polled, because the handler may still exist when the receiver gets its answer.
    QTRY_COMPARE(liveHandlers(), 0);
}

void TestAgreeSigning::emptyListSendsNothing()
{
    AgreeReceiver receiver;
    const int calls = kit().callCount();
    agreeProtocolIds(&receiver, {});
    // Gives a queued answer or request the chance to appear before the checks that there is none.
    // An empty list gets no answer at all, unlike a list holding an empty id.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(kit().callCount(), calls);
    QVERIFY(receiver.answers.isEmpty());
    QCOMPARE(liveHandlers(), 0);
}

void TestAgreeSigning::emptyIdIsRefused_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("joined");
    // Empty ids keep their place in the joined text: "201" and "" give "201,", and a null id
    // counts as an empty one.
    QTest::newRow("second id empty") << QStringList{"201", ""} << "201,";
    QTest::newRow("only an empty id") << QStringList{""} << "";
    QTest::newRow("null id first") << QStringList{QString(), "202"} << ",202";
}

void TestAgreeSigning::emptyIdIsRefused()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, joined);
    AgreeReceiver receiver;
    const int calls = kit().callCount();
    agreeProtocolIds(&receiver, ids);
    receiver.callReturned = true;
    QCOMPARE(liveHandlers(), 0);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(!receiver.answeredDuringCall);
    // A refusal carries error 0, so only the false isSuccess tells the receiver that nothing was
    // signed.
    QCOMPARE(receiver.answers.at(0), (QVariantList{0, false, "", joined}));
    QCOMPARE(kit().callCount(), calls);
    QCOMPARE(hostsim::countLogs("empty agreement id, not sent"), 1);
}

void TestAgreeSigning::receiverGoneFirst()
{
    // Holding the reply leaves time to delete the receiver while the request is still pending.
    kit().setReplyMode(nimbekstub::ReplyHeld);
    auto *receiver = new AgreeReceiver;
    const QPointer<AgreeReceiver> guard(receiver);
    agreeProtocolIds(receiver, {"201", "202"});
    QCOMPARE(liveHandlers(), 1);
    delete receiver;
    QCOMPARE(kit().releaseHeld(), 1);
    // The handler answers nobody and still deletes itself.
    QTRY_COMPARE(liveHandlers(), 0);
}

void TestAgreeSigning::receiverWithoutTheSlot()
{
    QObject receiver;
    const int calls = kit().callCount();
    agreeProtocolIds(&receiver, {"201"});
    QCOMPARE(hostsim::countLogs("receiver has no slot onAgreeProtocolRpcComplete"), 1);
    // The missing slot is logged, yet the request is still sent: the agreement gets signed even if
    // nobody can hear the answer.
    QTRY_COMPARE(kit().callCount(), calls + 1);
    QTRY_COMPARE(liveHandlers(), 0);
}

void TestAgreeSigning::withoutTheCloudKit()
{
    // Before the module's first request: the kit's folder is not where the host lays it out.
    hostsim::setPluginPath("nimbekapi", hostsim::rootDir() + "/nowhere");
    AgreeReceiver receiver;
    agreeProtocolIds(&receiver, {"201", "202"});
    receiver.callReturned = true;
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(!receiver.answeredDuringCall);
    // Only the failure flag and the joined ids are fixed here; the error number and the result
    // text are left open.
    QCOMPARE(receiver.answers.at(0).at(1).toBool(), false);
    QCOMPARE(receiver.answers.at(0).at(3).toString(), QString("201,202"));
    QTRY_COMPARE(liveHandlers(), 0);
}

HOSTSIM_TEST_MAIN(TestAgreeSigning)
#include "tst_agreesigning.moc"
