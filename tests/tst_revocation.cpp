// Agreement revocation over real HTTP to the simulated account service, the per-user flag, and the manager's
// fronts that refuse it where the suite does not support it.
#include "entry/ksartoentrymgr.h"
#include "gate/krevokeagreementsrequest.h"
#include "gate/kuseragreementmanager.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ktimedrequesttestaccess.h"
#include "tests/support/kuseragreementmanagertestaccess.h"
#include <QPointer>
#include <memory>

using hostsim::PlatformAnswer;
// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace below. Without it PlatformAnswer could not be a data column in replies_data() nor be
// read back by QFETCH in replies().
Q_DECLARE_METATYPE(hostsim::PlatformAnswer)

namespace
{
// The path without its query: answers are scripted under this key, while url() checks the full
// target with the query appended.
const QByteArray kPath = "/api/user/agreement";
const QByteArray kOk = R"({"result":"ok"})";
const QString kSessionId = QStringLiteral("sid-of-u1");

// Reads the stored setting directly, past the manager, so a test can tell what was saved from what
// the manager holds in memory. A user without an entry gives an invalid QVariant, whose toBool()
// is false; isValid() is what separates "never written" from "written as false".
QVariant storedFlag(const QString &userId)
{
    return hostsim::settingValue(QStringLiteral("plugins"),
                                 QStringLiteral("ksartoentrylite/%1/hasEverRevokedAgreement").arg(userId));
}

// Puts the fixed function prefix in front of the text, so that a line from the reply handler is
// not mixed up with the same words logged elsewhere.
QString replyLine(const char *text)
{
    return QStringLiteral("func: KUserAgreementManager::revokeUserAgreements::onRevokeUserAgreementsReply, "
                          "info: %1")
        .arg(QLatin1String(text));
}

// The whole map of a failure that carries no server members. The tests compare maps as a whole, so
// one additional key in an answer fails them too.
QVariantMap failure(const QString &requestId, const QString &message)
{
    return {{"isSuccess", false}, {"requestId", requestId}, {"msg", message}};
}

// One caller of the agreement manager: asks, then holds the answers it got.
struct Caller {
    // Passed to the manager as the raw receiver, so destroying a Caller destroys the receiver.
    // receiverGoneStillSetsTheFlag() relies on this.
    AnswerRecorder recorder;

    // Returns the manager's own verdict on whether a request went out. A false does not mean
    // silence: refusals() shows that a refused call is answered through the recorder as well.
    bool revoke(KUserAgreementManager &mgr, const QStringList &ids, const QStringList &names,
                const QString &requestId = QStringLiteral("r1"))
    {
        const bool sent =
            mgr.revokeUserAgreements(ids, names, requestId, &recorder, QStringLiteral("onAnswer"));
        // Has to come straight after the call. The recorder's afterReturn then tells an answer
        // delivered from the event loop from one given inside the call.
        recorder.callReturned();
        return sent;
    }
    // Runs the event loop until the count is reached, for at most 10 seconds, and returns false
    // when it is not. More answers than asked for also end the wait, so tests that demand exactly
    // one check the size again afterwards.
    bool waitForAnswers(int count)
    {
        return QTest::qWaitFor([&] { return recorder.answers.size() >= count; }, 10000);
    }
    // Each step uses value() with its default, so a missing answer gives an empty map and a failed
    // comparison instead of an out-of-range access.
    QVariantMap answer(int i = 0) const { return recorder.answers.value(i).arguments.value(0).toMap(); }
};

// The revocation the server holds ends by its time-out, fired now.
bool timeOutHeld(KUserAgreementManager &mgr)
{
    // The time-out is fired only once the server holds the request; fired earlier, the test would
    // not cover a request that is under way. Exactly one held request is expected, so a second one
    // would make this return false.
    if (!QTest::qWaitFor([] { return hostsim::platformHeldCount() == 1; }, 10000))
        return false;
    // Finds the request as a child of the manager. With several in flight this could be the wrong
    // one, so the callers have a single request running.
    auto *request = mgr.findChild<KRevokeAgreementsRequest *>();
    return request && KTimedRequestTestAccess::fireTimeout(*request);
}
} // namespace

class TestRevocation : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // so no row sees the settings, logs or scripted answers of the row before.
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void url_data();
    void url();
    void request();
    void replies_data();
    void replies();
    void lateReplyAfterTimeoutIsDropped();
    void flagGoesToTheRevokingUser();
    void twoInFlightKeepTheirIds();
    void receiverGoneStillSetsTheFlag();
    void flagPerUser();
    void flagWithoutUserId();
    void front_data();
    void front();
};

void TestRevocation::init()
{
    hostsim::reset();
    // A failed check in init() makes Qt Test skip the test function, so no test runs against a
    // server that did not start.
    QVERIFY(hostsim::startPlatformServer());
    hostsim::pointDomainAtPlatform(QStringLiteral("account"));
    hostsim::signIn(QStringLiteral("u1"), kSessionId);
    // The answer for requests that no scripted answer covers. Tests that script nothing, such as
    // url() and request(), therefore see a successful revocation.
    hostsim::setPlatformDefault("DELETE", kPath, PlatformAnswer::reply(200, kOk));
}

void TestRevocation::cleanup()
{
    hostsim::reset();
}

// Each row breaks one rule and meets the others, so the message shows which check refused it. All
// but the last row are signed in.
void TestRevocation::refusals_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("message");

    // One more than the limit. Together with the row of ten ids in url_data(), which is sent, it
    // pins the limit at exactly 10.
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven << QString::number(i);
    const QString tooLarge = QStringLiteral("agreementIds size or names size is too large");
    QTest::newRow("both lists empty")
        << QStringList() << QStringList() << true << QStringLiteral("agreementIds and names are empty");
    QTest::newRow("11 ids") << eleven << QStringList() << true << tooLarge;
    // The names are counted even when ids are given, although url_data() shows that names are then
    // not sent. Three ids alone would pass; the eleven names cause the refusal.
    QTest::newRow("3 ids with 11 names") << QStringList{"1", "2", "3"} << eleven << true << tooLarge;
    QTest::newRow("signed out") << QStringList{"201"} << QStringList() << false
                                << QStringLiteral("revokeUserAgreements failed, account is not logged in");
}

void TestRevocation::refusals()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, names);
    QFETCH(bool, signedIn);
    QFETCH(QString, message);

    // init() has already signed u1 in, so only the signed-out row has to undo it.
    if (!signedIn)
        hostsim::signOut();
    KUserAgreementManager mgr;
    Caller caller;
    // The call returns false, and yet the caller must get one answer with its own request id, from
    // the event loop. Both are part of the contract: a caller may wait for the slot without
    // looking at the return value.
    QVERIFY(!caller.revoke(mgr, ids, names));
    QVERIFY(caller.recorder.answers.isEmpty()); // answered after the call returned
    QVERIFY(caller.waitForAnswers(1));
    QVERIFY(caller.recorder.answers.first().afterReturn);
    QCOMPARE(caller.answer(), failure("r1", message));
    QCOMPARE(hostsim::countLogs(message), 1);
    // Lets pending events run once, so that a request queued by the refused call would be counted
    // on the next line.
    QTest::qWait(0);
    QCOMPARE(hostsim::platformRequestCount(), 0);
}

void TestRevocation::url_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("query");

    // The largest list that is accepted; refusals_data() has the first one that is not.
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QString::number(i);
    QTest::newRow("10 ids are sent") << ten << QStringList()
                                     << QByteArray("agreementids=1,2,3,4,5,6,7,8,9,10");
    // Ids take precedence: when both lists are filled, the query has no "names" part at all.
    QTest::newRow("ids with names send only the ids")
        << QStringList{"201", "202"} << QStringList{"ai_service"} << QByteArray("agreementids=201,202");
    // Names are joined first and encoded afterwards: "a b" and "c" become "a b,c", then a%20b%2Cc.
    // The joining comma is encoded too, which is the opposite of what happens to ids.
    QTest::newRow("names a b and c") << QStringList() << QStringList{"a b", "c"}
                                     << QByteArray("names=a%20b%2Cc");
    // Non-ASCII text is percent-encoded as UTF-8, three bytes for each of the two characters here.
    // The unreserved characters - _ . and ~ stay as they are.
    QTest::newRow("non-ASCII name") << QStringList() << QStringList{QStringLiteral("协议"), "x-y_z.~"}
                                    << QByteArray("names=%E5%8D%8F%E8%AE%AE%2Cx-y_z.~");
    // An id cannot rewrite the query of a request that carries the user's session.
    QTest::newRow("id 1&names=x#y encoded")
        << QStringList{"1&names=x#y"} << QStringList() << QByteArray("agreementids=1%26names%3Dx%23y");
    // Ids are encoded one by one and joined afterwards: "1,2" becomes 1%2C2, then a literal comma
    // and 3. The server can so tell a comma inside an id from one between ids.
    QTest::newRow("id 1,2 encoded, joining comma literal")
        << QStringList{"1,2", "3"} << QStringList() << QByteArray("agreementids=1%2C2,3");
}

void TestRevocation::url()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, query);

    KUserAgreementManager mgr;
    Caller caller;
    QVERIFY(caller.revoke(mgr, ids, names));
    QVERIFY(caller.waitForAnswers(1));
    QCOMPARE(hostsim::platformRequestCount(), 1);
    // Compares the raw target, still percent-encoded. A decoded comparison would not notice a
    // wrongly encoded comma or ampersand.
    QCOMPARE(hostsim::platformRequests().first().target, kPath + "?from=zel_pc&" + query);
    QCOMPARE(caller.answer().value("isSuccess").toBool(), true);
}

void TestRevocation::request()
{
    KUserAgreementManager mgr;
    Caller caller;
    QVERIFY(caller.revoke(mgr, {"201", "202"}, {}));
    QVERIFY(caller.waitForAnswers(1));
    QCOMPARE(hostsim::platformRequestCount(), 1);
    const hostsim::PlatformRequest sent = hostsim::platformRequests().first();
    QCOMPARE(sent.method, QByteArray("DELETE"));
    QVERIFY(sent.body.isEmpty());
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QByteArray sid;
    QByteArray csrf;
    // Picks the cookies by name, so their order in the header does not matter. A missing one
    // leaves its variable empty and fails a check below.
    for (const auto &cookie : sent.cookies) {
        if (cookie.first == "zel_sid")
            sid = cookie.second;
        else if (cookie.first == "csrf")
            csrf = cookie.second;
    }
    QCOMPARE(sid, kSessionId.toUtf8());
    QCOMPARE(csrf.size(), 1);
    // The token must be the same in the cookie and in the header. It is compared with what was
    // sent rather than with a constant, so the value itself may differ from run to run.
    QCOMPARE(sent.header("X-CSRFToken"), csrf);
    QVERIFY(!hostsim::logLines().isEmpty());
}

// Success needs both the HTTP status 200 and a "result" of exactly "ok". The rows break one of the
// two at a time, then cover bodies that cannot be read, replies that carry the caller's own keys,
// and requests that get no reply.
void TestRevocation::replies_data()
{
    QTest::addColumn<PlatformAnswer>("reply");
    QTest::addColumn<QString>("origin"); // empty: the simulated server; "-": no domain table
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QString>("logLine");

    const QString noData = QStringLiteral("revokeUserAgreements failed, replyData is null");
    const QString none;
    QTest::newRow("200 ok: success with the members")
        << PlatformAnswer::reply(200, kOk) << none
        << QVariantMap{{"isSuccess", true}, {"requestId", "r1"}, {"result", "ok"}}
        << replyLine("revokeUserAgreements success");
    // The comparison is case-sensitive. The server's members still reach the caller, so "OK"
    // appears in the answer next to isSuccess false.
    QTest::newRow("200 OK in capitals: failure")
        << PlatformAnswer::reply(200, R"({"result":"OK"})") << none
        << QVariantMap{{"isSuccess", false}, {"requestId", "r1"}, {"result", "OK"}}
        << replyLine("revokeUserAgreements failed");
    // The status outweighs the body: "ok" with a 500 is a failure, and both members are passed on.
    QTest::newRow("500 with ok: failure with the members")
        << PlatformAnswer::reply(500, R"({"result":"ok","msg":"busy"})") << none
        << QVariantMap{{"isSuccess", false}, {"requestId", "r1"}, {"result", "ok"}, {"msg", "busy"}}
        << replyLine("revokeUserAgreements failed");
    QTest::newRow("empty body") << PlatformAnswer::reply(200, "") << none << failure("r1", noData)
                                << replyLine("revokeUserAgreements failed, replyData is null");
    // Valid JSON that is an array counts as no data, just like an empty body.
    QTest::newRow("body not an object")
        << PlatformAnswer::reply(200, "[1,2]") << none << failure("r1", noData)
        << replyLine("revokeUserAgreements failed, replyData is null");
    // A reply cannot pose as a success nor take the caller's request id away.
    QTest::newRow("failed reply with isSuccess and requestId")
        << PlatformAnswer::reply(403, R"({"isSuccess":true,"requestId":"other","msg":"denied"})") << none
        << QVariantMap{{"isSuccess", false}, {"requestId", "r1"}, {"msg", "denied"}}
        << replyLine("revokeUserAgreements failed");
    // The caller's "r1" replaces the server's "other" in a success as well, so an answer can be
    // matched to its call whatever the body holds.
    QTest::newRow("success with a requestId member")
        << PlatformAnswer::reply(200, R"({"result":"ok","requestId":"other"})") << none
        << QVariantMap{{"isSuccess", true}, {"requestId", "r1"}, {"result", "ok"}}
        << replyLine("revokeUserAgreements success");
    // Nothing listens on that port, so the connection fails at once. The empty log line means that
    // no reply line is checked for this row.
    QTest::newRow("connection refused")
        << PlatformAnswer() << QStringLiteral("http://127.0.0.1:1") << failure("r1", noData) << QString();
    QTest::newRow("no domain table") << PlatformAnswer() << QStringLiteral("-") << failure("r1", noData)
                                     << QString();
    // The body would be a success, which shows that the time-out alone makes this row fail.
    PlatformAnswer never = PlatformAnswer::reply(200, kOk);
    never.hold = true;
    QTest::newRow("no answer: the time-out") << never << none << failure("r1", noData) << QString();
}

void TestRevocation::replies()
{
    QFETCH(PlatformAnswer, reply);
    QFETCH(QString, origin);
    QFETCH(QVariantMap, expected);
    QFETCH(QString, logLine);

    hostsim::scriptPlatformAnswer("DELETE", kPath, reply);
    // Both variants act after init() pointed the domain at the simulated server: "-" takes the
    // table away, other text replaces the address.
    if (origin == QLatin1String("-"))
        hostsim::setServiceAvailable(hostsim::Service::DomainMgr, false);
    else if (!origin.isEmpty())
        hostsim::setDomainUrl(QStringLiteral("account"), origin);
    KUserAgreementManager mgr;
    Caller caller;
    // Drops the lines logged during the set-up, so that the count below covers this revocation
    // alone.
    hostsim::clearLogs();
    QVERIFY(caller.revoke(mgr, {"201"}, {}));
    if (reply.hold)
        QVERIFY(timeOutHeld(mgr));
    QVERIFY(caller.waitForAnswers(1));
    QCOMPARE(caller.answer(), expected);
    if (!logLine.isEmpty())
        QCOMPARE(hostsim::countLogs(logLine), 1);
    // One expected value drives three checks: the answer, the stored flag and the manager's view
    // must agree. The flag is set on success only.
    const bool success = expected.value("isSuccess").toBool();
    QCOMPARE(storedFlag("u1").toBool(), success);
    QCOMPARE(mgr.hasEverRevokedAgreement(), success);
    // Leaves time for a second answer, for example from a reply that finishes after its time-out
    // was reported.
    QTest::qWait(50);
    QCOMPARE(caller.recorder.answers.size(), 1);
}

// A reply that comes after its time-out is dropped: the caller has had its one answer.
void TestRevocation::lateReplyAfterTimeoutIsDropped()
{
    PlatformAnswer held = PlatformAnswer::reply(200, kOk);
    held.hold = true;
    hostsim::scriptPlatformAnswer("DELETE", kPath, held);
    KUserAgreementManager mgr;
    Caller caller;
    QVERIFY(caller.revoke(mgr, {"201"}, {}));
    QVERIFY(timeOutHeld(mgr));
    QVERIFY(caller.waitForAnswers(1));
    QCOMPARE(caller.answer().value("isSuccess").toBool(), false);
    // The server now sends its "ok". Were the request still listening, the 200 ms below would
    // bring a second answer and set the flag.
    hostsim::releasePlatformHeld();
    QTest::qWait(200);
    QCOMPARE(caller.recorder.answers.size(), 1);
    QVERIFY(!storedFlag("u1").toBool());
}

// The flag belongs to the user who revoked, also when another signed in while the request ran.
void TestRevocation::flagGoesToTheRevokingUser()
{
    PlatformAnswer held = PlatformAnswer::reply(200, kOk);
    held.hold = true;
    hostsim::scriptPlatformAnswer("DELETE", kPath, held);
    KUserAgreementManager mgr;
    Caller caller;
    QVERIFY(caller.revoke(mgr, {"201"}, {}));
    // The user may change only after the request has reached the server; earlier, it might go out
    // with the session of u2.
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    hostsim::signIn(QStringLiteral("u2"), QStringLiteral("sid-of-u2"));
    hostsim::releasePlatformHeld();
    QVERIFY(caller.waitForAnswers(1));
    QCOMPARE(caller.answer().value("isSuccess").toBool(), true);
    QCOMPARE(storedFlag("u1").toBool(), true);
    // isValid() is stricter than toBool(): not even a false may be written for u2.
    QVERIFY(!storedFlag("u2").isValid());
    QCOMPARE(mgr.hasEverRevokedAgreement(), false); // u2 never revoked
}

void TestRevocation::twoInFlightKeepTheirIds()
{
    PlatformAnswer slow = PlatformAnswer::reply(500, R"({"result":"no"})");
    // The delay keeps the first request open while the second is asked and answered, so the
    // answers arrive in reverse order.
    slow.delayMs = 300;
    hostsim::scriptPlatformAnswer("DELETE", kPath, slow);
    hostsim::scriptPlatformAnswer("DELETE", kPath, PlatformAnswer::reply(200, kOk));
    KUserAgreementManager mgr;
    Caller first;
    Caller second;
    QVERIFY(first.revoke(mgr, {"201"}, {}, QStringLiteral("r-first")));
    QTRY_COMPARE(hostsim::platformRequestCount(), 1); // the slow answer goes to the first request
    QVERIFY(second.revoke(mgr, {"202"}, {}, QStringLiteral("r-second")));
    QVERIFY(second.waitForAnswers(1));
    // Shows that the overlap took place: the second caller has its answer while the first still
    // waits.
    QVERIFY(first.recorder.answers.isEmpty());
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the map at its commas into several macro arguments.
    QCOMPARE(second.answer(),
             (QVariantMap{{"isSuccess", true}, {"requestId", "r-second"}, {"result", "ok"}}));
    QVERIFY(first.waitForAnswers(1));
    QCOMPARE(first.answer(), (QVariantMap{{"isSuccess", false}, {"requestId", "r-first"}, {"result", "no"}}));
    QCOMPARE(second.recorder.answers.size(), 1);
}

void TestRevocation::receiverGoneStillSetsTheFlag()
{
    KUserAgreementManager mgr;
    auto caller = std::make_unique<Caller>();
    QVERIFY(caller->revoke(mgr, {"201"}, {}));
    // Destroys the receiver before the event loop has run again, so the reply always finds it
    // gone. The flag and the log line must not depend on a live receiver.
    caller.reset();
    QTRY_VERIFY(storedFlag("u1").toBool());
    QTRY_COMPARE(hostsim::countLogs(replyLine("revokeUserAgreements success")), 1);
}

void TestRevocation::flagPerUser()
{
    KUserAgreementManager mgr;
    QVERIFY(!mgr.hasEverRevokedAgreement());
    QVERIFY(mgr.setHasEverRevokedAgreement(true));
    // The logged "1" is the saved value true. The count of one shows that a single call saves
    // once.
    QCOMPARE(hostsim::countLogs(QStringLiteral("func: KUserAgreementManager::saveConfig, info: Save "
                                               "hasEverRevokedAgreement to config: 1")),
             1);
    hostsim::signIn(QStringLiteral("u2"), QStringLiteral("sid-of-u2"));
    QVERIFY(!mgr.hasEverRevokedAgreement());
    // The return value tells whether the flag was saved, not what it is: saving false returns
    // true.
    QVERIFY(mgr.setHasEverRevokedAgreement(false));
    hostsim::signIn(QStringLiteral("u1"), kSessionId);
    // The same manager object answers for whoever is signed in at that moment, so it cannot keep
    // the value it held for u2.
    QVERIFY(mgr.hasEverRevokedAgreement());
    QCOMPARE(storedFlag("u2").toBool(), false);

    // A later manager (the next process) loads the signed-in user's flag.
    KUserAgreementManager next;
    // Reads the member directly, because hasEverRevokedAgreement() would load the flag again and
    // hide a constructor that does not.
    QVERIFY(KUserAgreementManagerTestAccess::flag(next));
}

void TestRevocation::flagWithoutUserId()
{
    // A session without a user id: there is no key to store the flag under, so saving must fail
    // while the value in memory is still set.
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, QString(), kSessionId);
    KUserAgreementManager mgr;
    QVERIFY(!mgr.setHasEverRevokedAgreement(true));
    QCOMPARE(hostsim::countLogs(QStringLiteral("userId is empty,login first")), 1);
    QVERIFY(KUserAgreementManagerTestAccess::flag(mgr)); // kept for this process
    QVERIFY(!mgr.hasEverRevokedAgreement());             // the reload reads what is stored
}

// All four combinations. Revocation is available only with the feature on and outside the
// intranet.
void TestRevocation::front_data()
{
    QTest::addColumn<bool>("feature");
    QTest::addColumn<bool>("intranet");

    QTest::newRow("feature on") << true << false;
    QTest::newRow("feature on, intranet") << true << true;
    QTest::newRow("feature off") << false << false;
    QTest::newRow("feature off, intranet") << false << true;
}

void TestRevocation::front()
{
    QFETCH(bool, feature);
    QFETCH(bool, intranet);

    hostsim::setFeature(QStringLiteral("RevokeUserAIAgreements"), feature);
    hostsim::setIntranet(intranet);
    KSartoEntryMgr mgr;
    AnswerRecorder recorder;
    const QVariantMap params{{"requestId", "r7"}, {"agreementIds", QStringList{"201", "202"}}};
    bool sent = false;
    // Invoked by name through the meta-object, so the method name and the argument types must
    // match the declaration; a mismatch shows up as a failed QVERIFY at run time, not as a compile
    // error.
    QVERIFY(QMetaObject::invokeMethod(&mgr, "revokeUserAgreements", Q_RETURN_ARG(bool, sent),
                                      Q_ARG(QVariantMap, params), Q_ARG(QObject *, &recorder),
                                      Q_ARG(QString, "onAnswer")));
    recorder.callReturned();
    const bool supported = feature && !intranet;
    QCOMPARE(sent, supported);
    // Refused or sent, the caller gets one answer. Only its content and the number of requests
    // differ.
    QTRY_COMPARE(recorder.answers.size(), 1);
    QVERIFY(recorder.answers.first().afterReturn);
    const QVariantMap answer = recorder.answers.first().arguments.value(0).toMap();
    if (supported) {
        QCOMPARE(answer, (QVariantMap{{"isSuccess", true}, {"requestId", "r7"}, {"result", "ok"}}));
        QCOMPARE(hostsim::platformRequests().first().target, kPath + "?from=zel_pc&agreementids=201,202");
        bool revoked = false;
        QVERIFY(QMetaObject::invokeMethod(&mgr, "hasEverRevokedAgreement", Q_RETURN_ARG(bool, revoked)));
        QVERIFY(revoked);
        // The variable is reused for the return value: it holds true because the save succeeded,
        // although the flag saved is false.
        QVERIFY(QMetaObject::invokeMethod(&mgr, "setHasEverRevokedAgreement", Q_RETURN_ARG(bool, revoked),
                                          Q_ARG(bool, false)));
        QVERIFY(revoked);
        QCOMPARE(storedFlag("u1").toBool(), false);
        // One agreement manager, the manager's child, made on first use.
        QCOMPARE(mgr.findChildren<KUserAgreementManager *>().size(), 1);
    } else {
        // The refusal comes from the front, yet it has the same shape and keeps the request id
        // "r7" taken from the params.
        QCOMPARE(answer, failure("r7", QStringLiteral("revokeUserAgreements not support current version")));
        QCOMPARE(hostsim::platformRequestCount(), 0);
    }
}

HOSTSIM_TEST_MAIN(TestRevocation)
#include "tst_revocation.moc"
