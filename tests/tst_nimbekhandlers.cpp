// The account-service handlers against the stand-in kit: delivery across threads, the account check, the
// reply modes, and each handler's result rule.
#include "entry/ksartoentrymgr.h"
#include "gate/kusercertificationmanager.h"
#include "host/hostfunctions.h"
#include "hostsim/control/account.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/nimbekstub.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "ipc/knimbekagreeprotocolhandler.h"
#include "ipc/knimbekgetacceptedprotocolhandler.h"
#include "ipc/knimbekgetlatestprotocolhandler.h"
#include "ipc/knimbekgetusercertificationinfohandler.h"
#include "ipc/ksartonimbekcallbackwrapper.h"
#include "ipc/wire/nimbekcodec.h"
#include "nimbekapi_account_types.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/nimbekkit.h"
#include <QThread>
#include <QTimer>

using namespace KSartoNimbek;

namespace
{

// Packs a message with the nimbek codec. The result is a std::string because it goes into an
// envelope's `resultData`; `toStdString` copies by length, so zero bytes inside the encoding
// survive.
template <typename T> std::string encoded(const T &message)
{
    QByteArray bytes;
    nimbek::encodeProtocol(message, bytes);
    return bytes.toStdString();
}

// Builds a reply in two layers: the result is encoded first, then stored as bytes in the envelope,
// so a test can break either layer alone. The two network errors differ on purpose: the rule tests
// expect `qNetworkError` to be 7, and a handler that passed on the other field would yield 5.
template <typename T> nimbekapi::NimbekApiResult envelope(int state, const T &result)
{
    nimbekapi::NimbekApiResult e;
    e.resultState = state;
    e.kNetworkError = 5;
    e.qNetworkError = 7;
    e.resultData = encoded(result);
    return e;
}

// An envelope that is itself in order but whose inner bytes the handlers must fail to decode.
// `qNetworkError` is still 7, so the rule tests can check that the error outlives the failed
// decode.
nimbekapi::NimbekApiResult undecodable(int state)
{
    nimbekapi::NimbekApiResult e;
    e.resultState = state;
    e.qNetworkError = 7;
    e.resultData = "\x19\xfc";
    return e;
}

// The JSON travels as plain text inside an encoded result. A row can therefore pass malformed JSON
// while both the envelope and the result around it still decode.
nimbekapi::NimbekApiResult latestEnvelope(int state, const char *json)
{
    nimbekapi::account::GetLatestProtocolAgreementResult r;
    r.jsonValue = json;
    return envelope(state, r);
}

// Same layering as `latestEnvelope`, but the certification reply uses the general
// `DirectJsonResult`, not a type of the account namespace.
nimbekapi::NimbekApiResult certificationEnvelope(int state, const char *json)
{
    nimbekapi::DirectJsonResult r;
    r.jsonValue = json;
    return envelope(state, r);
}

// A started handler of the kind a row names, with a spy on its one completion signal.
struct Started {
    // Not owned. A handler goes away by itself after it has answered, so this pointer dangles from
    // then on; tests copy it into a QPointer straight after the start and watch that instead.
    QObject *handler = nullptr;
    // Held by pointer because a QSignalSpy can be neither copied nor moved, while this struct is
    // returned by value.
    std::unique_ptr<QSignalSpy> spy;
    int successArg = 1; // where the signal carries isSuccess
};

// The reply mode must be set on the kit before this call, since the request goes out here. Each
// spy is attached before `start()`, so no completion can slip past it. The result of `start()` is
// not checked: a request that failed to go out shows up as a spy that stays empty. Any kind other
// than the three named ones starts the certification handler.
Started startHandler(const QString &kind)
{
    Started s;
    if (kind == "agree") {
        auto *h = new KNimbekAgreeProtocolHandler("101");
        s.spy = std::make_unique<QSignalSpy>(h, &KNimbekAgreeProtocolHandler::rpcComplete);
        h->start();
        s.handler = h;
    } else if (kind == "accepted") {
        auto *h = new KNimbekGetAcceptedProtocolHandler;
        s.spy = std::make_unique<QSignalSpy>(h, &KNimbekGetAcceptedProtocolHandler::rpcComplete);
        h->start("101");
        s.handler = h;
    } else if (kind == "latest") {
        auto *h = new KNimbekGetLatestProtocolHandler;
        s.spy = std::make_unique<QSignalSpy>(h, &KNimbekGetLatestProtocolHandler::rpcComplete);
        h->start("zelaiagreement");
        s.handler = h;
    } else {
        auto *h = new KNimbekGetUserCertificationInfoHandler;
        s.spy = std::make_unique<QSignalSpy>(
            h, &KNimbekGetUserCertificationInfoHandler::sigUserCertificationInfoComplete);
        h->start();
        s.handler = h;
        // This signal carries two network errors ahead of the success flag, at 0 and 1; the other
        // three signals carry one, which puts their flag at 1.
        s.successArg = 2;
    }
    return s;
}

// The row names double as the values `startHandler` compares against. A misspelt one would not
// fail there but would quietly run the certification handler.
void addHandlerKindRows()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"agree", "accepted", "latest", "certification"})
        QTest::newRow(kind) << QString(kind);
}

// The kit answers in order from one thread: once a later request is answered, every reply the kit gave
// before it has been delivered, and the events it posted have run.
bool kitSettled(nimbekstub::Control &kit)
{
    // The mode is switched because the one under test may hold or drop replies, and then the
    // settling request would never complete. The switch stays in force after the return, so a test
    // that goes on in another mode must set it again. The request also adds one to the kit's call
    // count.
    kit.setReplyMode(nimbekstub::ReplyFromWorker);
    auto *next = new KNimbekGetAcceptedProtocolHandler;
    QSignalSpy spy(next, &KNimbekGetAcceptedProtocolHandler::rpcComplete);
    next->start("101");
    // False once the spy's default wait of 5 s runs out. Callers wrap it in QVERIFY, as a "nothing
    // more arrived" check proves nothing before the kit has settled.
    return spy.wait();
}

} // namespace

// Qt Test calls the private slots by name: `initTestCase` once, then `init` before each test
// function and again before each row of its `_data` function. Rows therefore share the loaded kit
// but not the state left by the row before.
class TestNimbekHandlers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void accountCheck_data();
    void accountCheck();

    void replyFromWorkerArrivesOnGuiThread();
    void replyInsideCallArrivesAfterStart();
    void deletedHandlerIsSkipped_data();
    void deletedHandlerIsSkipped();
    void secondStartReplacesTheFirstRequest();
    void replyTwiceAnswersOnce_data();
    void replyTwiceAnswersOnce();
    void replyTwiceAnswersTheFrontsOnce();
    void watchdogAnswersAnUnansweredRequest_data();
    void watchdogAnswersAnUnansweredRequest();
    void replyModes_data();
    void replyModes();
    void signedOutRequestCarriesEmptyUserId();

    void requestsReachTheAccountService();
    void certificationRecordIsNotLogged();
    void certificationLogLine_data();
    void certificationLogLine();

    void agreeRule_data();
    void agreeRule();
    void acceptedRule_data();
    void acceptedRule();
    void latestRule_data();
    void latestRule();
    void certificationRule_data();
    void certificationRule();

private:
    // Borrowed from `nimbekkit::kit()` and never deleted here. It is set in `initTestCase`, before
    // the first `init` uses it.
    nimbekstub::Control *m_kit = nullptr;
};

// A failed check here makes Qt Test skip all the test functions, which is clearer than each of
// them timing out without a kit.
void TestNimbekHandlers::initTestCase()
{
    m_kit = &nimbekkit::kit();
    QVERIFY(m_kit->library.isLoaded());
}

// Signing in comes after both resets, so every row begins with u1 signed in. Tests that need
// another state, such as nobody signed in, change it themselves.
void TestNimbekHandlers::init()
{
    hostsim::reset();
    m_kit->reset();
    hostsim::signIn("u1", "sess-secret-1");
}

// The rows spell out the rule: a reply that names nobody is taken whoever is signed in; a reply
// that names a user is taken only if the whole id matches the login, letter case aside. With
// nobody signed in, a named user therefore never matches.
void TestNimbekHandlers::accountCheck_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("same id") << "u1"
                             << "u1" << true;
    QTest::newRow("other letter case") << "AbC"
                                       << "aBc" << true;
    QTest::newRow("another user") << "u1"
                                  << "u2" << false;
    QTest::newRow("reply names nobody") << "u1"
                                        << "" << true;
    QTest::newRow("nobody signed in, reply names nobody") << ""
                                                          << "" << true;
    QTest::newRow("nobody signed in, reply names a user") << ""
                                                          << "u1" << false;
    // "u10" begins with "u1", so a comparison by prefix would wrongly deliver this reply.
    QTest::newRow("prefix only") << "u1"
                                 << "u10" << false;
}

void TestNimbekHandlers::accountCheck()
{
    QFETCH(QString, login);
    QFETCH(QString, reply);
    QFETCH(bool, delivered);
    QCOMPARE(KSartoNimbekCallbackWrapper::isForSignedInUser(login, reply), delivered);
}

// Follows one reply from the kit's worker thread to the completion signal, then checks that the
// handler disappears after a single answer.
void TestNimbekHandlers::replyFromWorkerArrivesOnGuiThread()
{
    auto *handler = new KNimbekGetLatestProtocolHandler;
    QPointer<QObject> guard(handler);
    QThread *deliveredOn = nullptr;
    connect(handler, &KNimbekGetLatestProtocolHandler::rpcComplete, this,
            [&deliveredOn] { deliveredOn = QThread::currentThread(); });
    QSignalSpy spy(handler, &KNimbekGetLatestProtocolHandler::rpcComplete);
    QVERIFY(handler->start("zelaiagreement,zelaiprivacy"));
    // `start()` needs the signed-in user's id for the request and so calls the account too.
    // Clearing the list here leaves the calls made for the reply, which the check below expects to
    // be exactly one.
    hostsim::clearAccountCallThreads();
    QVERIFY(spy.wait());
    QCOMPARE(deliveredOn, qApp->thread());
    // The account check of the reply ran, and on the GUI thread, not on the kit's.
    QVERIFY2(hostsim::accountCallThreads() == QList<QThread *>{qApp->thread()},
             "the account was called on a thread other than the GUI thread, or not at all");
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    const auto agreements = spy.at(0).at(2).value<QList<QVariantMap>>();
    // Two names went out separated by a comma, and the agreements are expected back in the same
    // order.
    QCOMPARE(agreements.size(), 2);
    QCOMPARE(agreements.at(0).value("name").toString(), QString("zelaiagreement"));
    QCOMPARE(agreements.at(1).value("id").toInt(), 102);
    // The handler's deletion comes through the event loop, so the check has to keep events
    // running. The spy outlives its sender, which lets the count be read once the handler is gone.
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(spy.count(), 1);
}

// Here the kit answers before `start()` has returned. The count of 0 right afterwards shows that
// the signal is not emitted from within the call, so a caller can finish its own setup first; the
// signal comes only when events run.
void TestNimbekHandlers::replyInsideCallArrivesAfterStart()
{
    m_kit->setReplyMode(nimbekstub::ReplyInsideCall);
    auto *handler = new KNimbekGetUserCertificationInfoHandler;
    QSignalSpy spy(handler, &KNimbekGetUserCertificationInfoHandler::sigUserCertificationInfoComplete);
    QVERIFY(handler->start());
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(2).toBool(), true);
}

void TestNimbekHandlers::deletedHandlerIsSkipped_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expired");
    // Held: the kit finds the reference expired. Inside the call: the reply already reached the wrapper.
    QTest::newRow("before the kit answers") << int(nimbekstub::ReplyHeld) << 1;
    QTest::newRow("after the kit answered") << int(nimbekstub::ReplyInsideCall) << 0;
}

// Deletes a handler while its request is still open, at two different stages of the reply, and
// expects silence in both.
void TestNimbekHandlers::deletedHandlerIsSkipped()
{
    QFETCH(int, mode);
    QFETCH(int, expired);
    m_kit->setReplyMode(nimbekstub::ReplyMode(mode));
    int answers = 0;
    auto *handler = new KNimbekAgreeProtocolHandler("101");
    connect(handler, &KNimbekAgreeProtocolHandler::rpcComplete, this, [&answers] { ++answers; });
    QVERIFY(handler->start());
    delete handler;
    // Matters only for the held row, where the kit now tries to answer a handler that no longer
    // exists. In the other row the reply was given during `start()`.
    m_kit->releaseHeld();
    // Retried because the kit may notice the expired reference a little later. Where 0 is expected
    // this passes at once, so it is `kitSettled` below that gives a stray delivery the time to
    // show itself.
    QTRY_COMPARE(m_kit->expiredCount(), expired);
    QVERIFY(kitSettled(*m_kit));
    QCOMPARE(answers, 0);
}

// The second network error serves as a label: the first request is answered with 1, the second
// with 2. Both replies are given inside their `start()` calls and wait for events to run, so the
// first is already under way when the second start makes it stale. One signal carrying 2 is the
// expected outcome.
void TestNimbekHandlers::secondStartReplacesTheFirstRequest()
{
    m_kit->setReplyMode(nimbekstub::ReplyInsideCall);
    auto *handler = new KNimbekGetAcceptedProtocolHandler;
    QSignalSpy spy(handler, &KNimbekGetAcceptedProtocolHandler::rpcComplete);
    m_kit->setNetworkErrors(0, 1);
    handler->start("101");
    m_kit->setNetworkErrors(0, 2);
    handler->start("101");
    QVERIFY(spy.wait());
    // A later request is answered after both earlier ones, so once it completes, a leftover first
    // reply would have been counted. It does the work of `kitSettled` without changing the reply
    // mode.
    auto *next = new KNimbekGetAcceptedProtocolHandler;
    QSignalSpy nextSpy(next, &KNimbekGetAcceptedProtocolHandler::rpcComplete);
    next->start("101");
    QVERIFY(nextSpy.wait());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
}

void TestNimbekHandlers::replyTwiceAnswersOnce_data()
{
    addHandlerKindRows();
}

// Covers the case of one request answered twice by the kit, for each kind of handler.
void TestNimbekHandlers::replyTwiceAnswersOnce()
{
    QFETCH(QString, kind);
    m_kit->setReplyMode(nimbekstub::ReplyTwice);
    Started started = startHandler(kind);
    QPointer<QObject> guard(started.handler);
    QVERIFY(started.spy->wait());
    QVERIFY(started.spy->at(0).at(started.successArg).toBool());
    QTRY_VERIFY(guard.isNull());
    QVERIFY(kitSettled(*m_kit));
    QCOMPARE(started.spy->count(), 1);
    // The handler's own request plus the one `kitSettled` sends. A third call would mean that the
    // duplicate reply had set off a new request.
    QCOMPARE(m_kit->callCount(), 2);
}

// Takes the duplicate replies one level higher, through the entry manager. The agreement query is
// a chain of two requests, latest ids and then accepted ids, and a duplicate at either step could
// start the next step twice, answer the receiver twice or file a second report.
void TestNimbekHandlers::replyTwiceAnswersTheFrontsOnce()
{
    // The latest ids must still be unknown, or the agreement query would not ask for them.
    QVERIFY(KUserCertificationManager::instance()->protocolNameToId().isEmpty());
    nimbekkit::publishAiAgreements(*m_kit);
    m_kit->setAccepted("u1", "201,202");
    m_kit->setCertification("u1", R"({"certification":1})");
    m_kit->setReplyMode(nimbekstub::ReplyTwice);
    KSartoEntryMgr manager;
    AnswerRecorder receiver;

    // Called by name, as the host does.
    QString acceptedId;
    QVERIFY(QMetaObject::invokeMethod(&manager, "queryIsAcceptedProtocol", Q_RETURN_ARG(QString, acceptedId),
                                      Q_ARG(QString, QStringLiteral("zel_ai_service")),
                                      Q_ARG(QObject *, &receiver),
                                      Q_ARG(QString, QStringLiteral("onAnswer"))));
    // Waits for the first answer only. A second one would turn up while the kit settles, and the
    // comparison of the request ids below would then find two entries.
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(kitSettled(*m_kit));
    QCOMPARE(receiver.requestIds(), QStringList{acceptedId});
    QCOMPARE(hostsim::reports().size(), 1);
    QCOMPARE(hostsim::reports().at(0).fields.value("type"), QString("AcceptedProtocol"));
    // The latest ids once, then the accepted ids once; the settling request is the third call.
    QCOMPARE(m_kit->callCount(), 3);

    // `kitSettled` left the kit answering once from its worker, so the duplicate mode has to be
    // set again for the second query.
    m_kit->setReplyMode(nimbekstub::ReplyTwice);
    QString certifiedId;
    QVERIFY(QMetaObject::invokeMethod(&manager, "queryUserCertification", Q_RETURN_ARG(QString, certifiedId),
                                      Q_ARG(QObject *, &receiver),
                                      Q_ARG(QString, QStringLiteral("onAnswer"))));
    QTRY_COMPARE(receiver.answers.size(), 2);
    QVERIFY(kitSettled(*m_kit));
    // Compares the whole list, so it also shows that the first query received no further answer
    // during the second one.
    QCOMPARE(receiver.requestIds(), (QStringList{acceptedId, certifiedId}));
    QCOMPARE(hostsim::reports().size(), 2);
    QCOMPARE(hostsim::reports().at(1).fields.value("type"), QString("UserCertification"));
}

void TestNimbekHandlers::watchdogAnswersAnUnansweredRequest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    for (const char *kind : {"agree", "accepted", "latest", "certification"})
        QTest::newRow(qPrintable(QString("%1, never answered").arg(kind)))
            << QString(kind) << int(nimbekstub::ReplyDropped);
    // Released right after the watchdog has fired: the late reply reaches nobody.
    QTest::newRow("accepted, answered late") << "accepted" << int(nimbekstub::ReplyHeld);
    QTest::newRow("certification, answered late") << "certification" << int(nimbekstub::ReplyHeld);
}

// Checks that a request without a reply still ends in exactly one failure signal, and that a reply
// released after the watchdog fired does not add another.
void TestNimbekHandlers::watchdogAnswersAnUnansweredRequest()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    m_kit->setReplyMode(nimbekstub::ReplyMode(mode));
    Started started = startHandler(kind);
    QPointer<QObject> guard(started.handler);
    // The watchdog is reached as the handler's only QTimer child. A second timer anywhere below
    // the handler would break the count check, and `first()` could then pick the wrong one.
    const QList<QTimer *> timers = started.handler->findChildren<QTimer *>();
    QCOMPARE(timers.size(), 1);
    QTimer *watchdog = timers.first();
    QCOMPARE(watchdog->interval(), 20000);
    QVERIFY(watchdog->isSingleShot());
    QVERIFY(watchdog->isActive());
    // Gives an early signal the chance to appear: neither a dropped nor a held reply may complete
    // the handler before the watchdog fires.
    QCoreApplication::processEvents();
    QCOMPARE(started.spy->count(), 0);

    // Fired by hand: the test does not wait the 20 s.
    QVERIFY(QMetaObject::invokeMethod(watchdog, "timeout"));
    // Released between the watchdog's firing and the wait, so the late reply competes with a
    // failure that has not been seen yet. The result of 1 confirms that a reply really was being
    // held.
    if (mode == nimbekstub::ReplyHeld)
        QCOMPARE(m_kit->releaseHeld(), 1);
    // `wait()` counts only signals emitted after it is called, so this also requires the failure
    // to arrive through the event loop and not directly from the timer.
    QVERIFY(started.spy->wait());
    QCOMPARE(started.spy->at(0).at(started.successArg).toBool(), false);
    // The expected text stops after "account." because the rest of the method name depends on the
    // kind.
    QCOMPARE(
        hostsim::countLogs("func: KSartoNimbek::sendAccountRequest, info: no reply after 20000 ms, method: "
                           "account."),
        1);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(kitSettled(*m_kit));
    QCOMPARE(started.spy->count(), 1);
}

// `qNetworkError` shows how far each reply got, given that the kit sends 7. A 7 means the envelope
// was read and accepted, even if the state or the inner data then made it a failure. A 0 means the
// reply was rejected as a whole, so nothing from it, not even its error, reaches the caller.
void TestNimbekHandlers::replyModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("isSuccess");
    QTest::addColumn<int>("qNetworkError");
    QTest::addColumn<QString>("log");
    const QString accountChanged =
        "func: KSartoNimbek::KSartoNimbekCallbackWrapper::onCompleted, info: account has "
        "changed, method:onCallbackResult, loginUserId:u1, userId:someone-else";
    QTest::newRow("from the worker") << int(nimbekstub::ReplyFromWorker) << true << 7 << QString();
    // The envelope decodes, yet the result is 0 and not 7: a reply meant for another account must
    // not leak any of its values.
    QTest::newRow("another user: failure") << int(nimbekstub::ReplyWrongUser) << false << 0 << accountChanged;
    QTest::newRow("user in other letter case")
        << int(nimbekstub::ReplyUserOtherCase) << true << 7 << QString();
    QTest::newRow("reply names nobody") << int(nimbekstub::ReplyEmptyUser) << true << 7 << QString();
    QTest::newRow("failure state") << int(nimbekstub::ReplyFailureState) << false << 7 << QString();
    QTest::newRow("undecodable result data")
        << int(nimbekstub::ReplyBadResultData) << false << 7 << QString();
    QTest::newRow("undecodable envelope") << int(nimbekstub::ReplyBadEnvelope) << false << 0 << QString();
    QTest::newRow("truncated envelope") << int(nimbekstub::ReplyTruncatedEnvelope) << false << 0 << QString();
    QTest::newRow("envelope without its state")
        << int(nimbekstub::ReplyWithoutState) << false << 0 << QString();
}

void TestNimbekHandlers::replyModes()
{
    QFETCH(int, mode);
    QFETCH(bool, isSuccess);
    QFETCH(int, qNetworkError);
    QFETCH(QString, log);
    m_kit->setReplyMode(nimbekstub::ReplyMode(mode));
    // Two different numbers, so the signal's first argument shows which of the errors was passed
    // on.
    m_kit->setNetworkErrors(5, 7);
    auto *handler = new KNimbekAgreeProtocolHandler("101,102");
    QSignalSpy spy(handler, &KNimbekAgreeProtocolHandler::rpcComplete);
    QVERIFY(handler->start());
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(0).toInt(), qNetworkError);
    QCOMPARE(spy.at(0).at(1).toBool(), isSuccess);
    // Holds for every row: the caller gets its requested ids back even when the reply could not be
    // read, and can tell which request failed.
    QCOMPARE(spy.at(0).at(3).toString(), QString("101,102"));
    // An empty log column means that nothing is checked, not that nothing was logged.
    if (!log.isEmpty())
        QCOMPARE(hostsim::countLogs(log), 1);
}

// Being signed out does not stop a request. It goes out with an empty user id, and a reply that
// names nobody is accepted for it.
void TestNimbekHandlers::signedOutRequestCarriesEmptyUserId()
{
    hostsim::signOut();
    auto *handler = new KNimbekGetAcceptedProtocolHandler;
    QSignalSpy spy(handler, &KNimbekGetAcceptedProtocolHandler::rpcComplete);
    QVERIFY(handler->start("101"));
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QString method;
    QByteArray argument;
    m_kit->lastCall(&method, &argument);
    QCOMPARE(method, QString("account.getProtocolAgreementAccepted"));
    nimbekapi::account::GetProtocolAgreementAcceptedArg arg;
    QVERIFY(nimbek::decodeProtocol(argument, arg));
    // The whole map is compared, so the key must be present with an empty value and no other key
    // may be sent.
    QCOMPARE(arg.baseInfo.extraParam, (std::map<std::string, std::string>{{"userId", ""}}));
    QCOMPARE(arg.agreementIds, std::string("101"));

    // With nobody signed in, a reply for a user is not taken.
    m_kit->setReplyMode(nimbekstub::ReplyWrongUser);
    auto *second = new KNimbekGetAcceptedProtocolHandler;
    QSignalSpy dropped(second, &KNimbekGetAcceptedProtocolHandler::rpcComplete);
    second->start("101");
    QVERIFY(dropped.wait());
    // A reply that is not taken still completes the handler, as a failure, so the caller is not
    // left waiting.
    QCOMPARE(dropped.at(0).at(1).toBool(), false);
}

// Sends three kinds of request through the kit and checks both directions: the method and argument
// the agree request delivered, and the values each signal hands back.
void TestNimbekHandlers::requestsReachTheAccountService()
{
    m_kit->setNetworkErrors(3, 4);
    auto *agree = new KNimbekAgreeProtocolHandler("101,102");
    QSignalSpy agreed(agree, &KNimbekAgreeProtocolHandler::rpcComplete);
    QVERIFY(agree->start());
    QVERIFY(agreed.wait());
    // Pins the order of the signal's arguments: network error, success, message, requested ids.
    // The 4 is the second of the two errors set above; the 3 does not appear in this signal.
    QCOMPARE(agreed.at(0), (QVariantList{4, true, "ok", "101,102"}));
    QString method;
    QByteArray argument;
    m_kit->lastCall(&method, &argument);
    QCOMPARE(method, QString("account.setAgreeProtocol"));
    nimbekapi::account::SetAgreeProtocolArg arg;
    QVERIFY(nimbek::decodeProtocol(argument, arg));
    QCOMPARE(arg.baseInfo.extraParam.at("userId"), std::string("u1"));
    QCOMPARE(arg.baseInfo.timeout, 15000);
    QVERIFY(arg.extraParam.empty());

    auto *accepted = new KNimbekGetAcceptedProtocolHandler;
    QSignalSpy acceptedSpy(accepted, &KNimbekGetAcceptedProtocolHandler::rpcComplete);
    QVERIFY(accepted->start("101,102,103"));
    QVERIFY(acceptedSpy.wait());
    // Three ids were asked for and two come back, so the list must be taken from the reply and not
    // echoed from the request.
    QCOMPARE(acceptedSpy.at(0).at(2).toStringList(), (QStringList{"101", "102"}));

    m_kit->setCertification("u1", "{\"certification\":1}");
    auto *certification = new KNimbekGetUserCertificationInfoHandler;
    QSignalSpy certified(certification,
                         &KNimbekGetUserCertificationInfoHandler::sigUserCertificationInfoComplete);
    QVERIFY(certification->start());
    QVERIFY(certified.wait());
    // Unlike the agree signal, this one reports both errors, in the order they were set.
    QCOMPARE(certified.at(0).at(0).toInt(), 3);
    QCOMPARE(certified.at(0).at(1).toInt(), 4);
    QCOMPARE(certified.at(0).at(2).toBool(), true);
    QCOMPARE(certified.at(0).at(3).value<Json::Value>()["certification"].asInt(), 1);
    QCOMPARE(
        hostsim::countLogs("func: KSartoNimbek::KNimbekGetUserCertificationInfoHandler::start, info: start"),
        1);
}

// The record holds personal data. The caller must receive it complete, while the log may show only
// the certification value and the two network errors.
void TestNimbekHandlers::certificationRecordIsNotLogged()
{
    m_kit->setCertification("u1", "{\"certification\":1,\"realName\":\"Jane Roe\",\"idNumber\":\"110105\"}");
    auto *handler = new KNimbekGetUserCertificationInfoHandler;
    QSignalSpy spy(handler, &KNimbekGetUserCertificationInfoHandler::sigUserCertificationInfoComplete);
    QVERIFY(handler->start());
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(3).value<Json::Value>()["realName"].asString(), std::string("Jane Roe"));
    QCOMPARE(hostsim::countLogs("Jane Roe"), 0);
    QCOMPARE(hostsim::countLogs("110105"), 0);
    QCOMPARE(
        hostsim::countLogs("func: KSartoNimbek::KNimbekGetUserCertificationInfoHandler::onCallbackResult, "
                           "info: certification: 1, kNetworkError: 0, qNetworkError: 0"),
        1);
}

// The logged text depends on the type of the value. Plain values are written as JSON, quotes
// included; objects and arrays are reduced to their type name, because personal data could be
// nested inside them.
void TestNimbekHandlers::certificationLogLine_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("logged");
    // With chained `QString::arg` calls, an inserted "%2" would count as the next placeholder and
    // be replaced by a later value. The text must reach the log unchanged.
    QTest::newRow("text with a placeholder is not substituted again")
        << QByteArray(R"({"certification":"%2"})") << R"(certification: "%2")";
    QTest::newRow("object logs its type only")
        << QByteArray(R"({"certification":{"realName":"Jane Roe"}})") << "certification: object";
    QTest::newRow("array logs its type only")
        << QByteArray(R"({"certification":["Jane Roe"]})") << "certification: array";
}

void TestNimbekHandlers::certificationLogLine()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, logged);
    m_kit->setCertification("u1", record.constData());
    // Non-zero and different, so a placeholder filled with the wrong value changes the line and
    // the count below drops to 0.
    m_kit->setNetworkErrors(3, 4);
    auto *handler = new KNimbekGetUserCertificationInfoHandler;
    QSignalSpy spy(handler, &KNimbekGetUserCertificationInfoHandler::sigUserCertificationInfoComplete);
    QVERIFY(handler->start());
    QVERIFY(spy.wait());
    QCOMPARE(
        hostsim::countLogs("func: KSartoNimbek::KNimbekGetUserCertificationInfoHandler::onCallbackResult, "
                           "info: " +
                           logged + ", kNetworkError: 3, qNetworkError: 4"),
        1);
    QCOMPARE(hostsim::countLogs("Jane Roe"), 0);
}

// Success needs both a state of 0 and a message equal to "ok" in any letter case. A wrong message
// is still handed on, as with "okay", but a failure state leaves it empty even though the data
// held "ok".
void TestNimbekHandlers::agreeRule_data()
{
    QTest::addColumn<nimbekapi::NimbekApiResult>("result");
    QTest::addColumn<bool>("isSuccess");
    QTest::addColumn<QString>("resultMsg");
    auto withMsg = [](int state, const char *msg) {
        nimbekapi::ResultMsgResult r;
        r.resultMsg = msg;
        // Filled so that a handler reading `errMsg` in place of `resultMsg` would return "e" and
        // fail the row.
        r.errMsg = "e";
        return envelope(state, r);
    };
    QTest::newRow("ok") << withMsg(0, "ok") << true << "ok";
    QTest::newRow("OK") << withMsg(0, "OK") << true << "OK";
    QTest::newRow("oK") << withMsg(0, "oK") << true << "oK";
    QTest::newRow("a longer word") << withMsg(0, "okay") << false << "okay";
    QTest::newRow("empty text") << withMsg(0, "") << false << "";
    QTest::newRow("failure state") << withMsg(2, "ok") << false << "";
    QTest::newRow("undecodable data") << undecodable(0) << false << "";
}

// Calls the rule directly on a prepared envelope, without a request, a thread or events. The
// network error must be passed on in every row, failures included.
void TestNimbekHandlers::agreeRule()
{
    QFETCH(nimbekapi::NimbekApiResult, result);
    QFETCH(bool, isSuccess);
    QFETCH(QString, resultMsg);
    const auto reply = KNimbekAgreeProtocolHandler::evaluateReply(result);
    QCOMPARE(reply.isSuccess, isSuccess);
    QCOMPARE(reply.resultMsg, resultMsg);
    QCOMPARE(reply.qNetworkError, 7);
}

// Separates "nothing accepted", a success with an empty list, from a failure, which also has an
// empty list. Callers have to look at `isSuccess` to tell them apart.
void TestNimbekHandlers::acceptedRule_data()
{
    QTest::addColumn<nimbekapi::NimbekApiResult>("result");
    QTest::addColumn<bool>("isSuccess");
    QTest::addColumn<QStringList>("ids");
    auto withIds = [](int state, std::vector<int32_t> ids) {
        nimbekapi::account::GetProtocolAgreementAcceptedResult r;
        r.acceptedIdList = std::move(ids);
        return envelope(state, r);
    };
    QTest::newRow("empty list") << withIds(0, {}) << true << QStringList();
    QTest::newRow("12 and -3") << withIds(0, {12, -3}) << true << QStringList{"12", "-3"};
    // Both ends of the 32-bit range, to catch a conversion to text that loses the sign or narrows
    // the number.
    QTest::newRow("extremes") << withIds(0, {INT32_MIN, INT32_MAX}) << true
                              << QStringList{"-2147483648", "2147483647"};
    // The data does contain 12, but a failure state must keep it from being reported as accepted.
    QTest::newRow("failure state") << withIds(1, {12}) << false << QStringList();
    QTest::newRow("undecodable data") << undecodable(0) << false << QStringList();
}

void TestNimbekHandlers::acceptedRule()
{
    QFETCH(nimbekapi::NimbekApiResult, result);
    QFETCH(bool, isSuccess);
    QFETCH(QStringList, ids);
    const auto reply = KNimbekGetAcceptedProtocolHandler::evaluateReply(result);
    QCOMPARE(reply.isSuccess, isSuccess);
    QCOMPARE(reply.acceptedIds, ids);
    QCOMPARE(reply.qNetworkError, 7);
}

// This rule ignores the state, unlike the agree and accepted rules. What counts is that the data
// decodes to a JSON object with an "agreements" array; an empty array is still a success.
void TestNimbekHandlers::latestRule_data()
{
    QTest::addColumn<nimbekapi::NimbekApiResult>("result");
    QTest::addColumn<bool>("isSuccess");
    QTest::addColumn<int>("count");
    QTest::newRow("two agreements") << latestEnvelope(0, R"({"agreements":[{"name":"a","id":1},{"id":2}]})")
                                    << true << 2;
    QTest::newRow("empty array") << latestEnvelope(0, R"({"agreements":[]})") << true << 0;
    // The 3 is not skipped but becomes an empty map, so the list stays as long as the array. Users
    // of the list must expect entries without a name or id.
    QTest::newRow("element not an object") << latestEnvelope(0, R"({"agreements":[3]})") << true << 1;
    QTest::newRow("failure state does not matter")
        << latestEnvelope(5, R"({"agreements":[{"id":1}]})") << true << 1;
    QTest::newRow("no agreements") << latestEnvelope(0, R"({"other":[]})") << false << 0;
    QTest::newRow("agreements not an array") << latestEnvelope(0, R"({"agreements":{}})") << false << 0;
    QTest::newRow("not JSON") << latestEnvelope(0, "agreements") << false << 0;
    QTest::newRow("a JSON array") << latestEnvelope(0, "[{\"agreements\":[]}]") << false << 0;
    QTest::newRow("undecodable data") << undecodable(0) << false << 0;
}

void TestNimbekHandlers::latestRule()
{
    QFETCH(nimbekapi::NimbekApiResult, result);
    QFETCH(bool, isSuccess);
    QFETCH(int, count);
    const auto reply = KNimbekGetLatestProtocolHandler::evaluateReply(result);
    QCOMPARE(reply.isSuccess, isSuccess);
    QCOMPARE(reply.agreements.size(), count);
    QCOMPARE(reply.qNetworkError, 7);
    // These extra checks are tied to the row names. Renaming a row without changing the text here
    // would drop its check without any failure.
    if (QTest::currentDataTag() == QLatin1String("two agreements")) {
        QCOMPARE(reply.agreements.at(0), (QVariantMap{{"name", "a"}, {"id", 1}}));
    } else if (QTest::currentDataTag() == QLatin1String("element not an object")) {
        QVERIFY(reply.agreements.at(0).isEmpty());
    }
}

// A failure can come with or without a record. A failure state keeps the record that was parsed,
// whereas data that cannot be decoded or parsed leaves it null.
void TestNimbekHandlers::certificationRule_data()
{
    QTest::addColumn<nimbekapi::NimbekApiResult>("result");
    QTest::addColumn<bool>("isSuccess");
    QTest::addColumn<int>("certification"); // -1: the record handed on is null
    QTest::newRow("certified") << certificationEnvelope(0, R"({"certification":1})") << true << 1;
    QTest::newRow("with comments") << certificationEnvelope(0, "// note\n{\"certification\":0}") << true << 0;
    QTest::newRow("failure state keeps the record")
        << certificationEnvelope(3, R"({"certification":1})") << false << 1;
    // The text starts with a valid certification of 1 and breaks off afterwards; the part already
    // read must not be handed on.
    QTest::newRow("not JSON: failure, no record")
        << certificationEnvelope(0, R"({"certification":1, broken)") << false << -1;
    QTest::newRow("empty text") << certificationEnvelope(0, "") << false << -1;
    // JsonCpp throws once nesting passes its limit, 1000 levels by default, and 2000 open brackets
    // exceed that. The row expects an ordinary failure, with no exception escaping from the rule.
    QTest::newRow("nested too deep") << certificationEnvelope(0, QByteArray(2000, '[').constData()) << false
                                     << -1;
    QTest::newRow("undecodable data") << undecodable(0) << false << -1;
}

void TestNimbekHandlers::certificationRule()
{
    QFETCH(nimbekapi::NimbekApiResult, result);
    QFETCH(bool, isSuccess);
    QFETCH(int, certification);
    const auto reply = KNimbekGetUserCertificationInfoHandler::evaluateReply(result);
    QCOMPARE(reply.isSuccess, isSuccess);
    QCOMPARE(reply.qNetworkError, 7);
    // A null record is checked separately, because reading "certification" from it would give 0
    // and look like a real value.
    if (certification < 0)
        QVERIFY(reply.data.isNull());
    else
        QCOMPARE(reply.data["certification"].asInt(), certification);
}

// The test class is declared in a .cpp, so its moc output has to be included below it for the
// Q_OBJECT parts to be compiled and linked.
HOSTSIM_TEST_MAIN(TestNimbekHandlers)
#include "tst_nimbekhandlers.moc"
