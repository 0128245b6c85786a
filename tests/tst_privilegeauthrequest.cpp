// The can-use request against the simulated platform: what is sent (headers in order, authentication,
// body), what each reply makes it emit, the time-out, and a request that cannot be sent.
#include "access/privilegeauthrequest.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/device.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "module/ksartoentrylog.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ktimedrequesttestaccess.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>

using hostsim::PlatformAnswer;
// addColumn and QFETCH carry column values in a QVariant; declaring the element type is what lets
// Qt register QList<PlatformAnswer> for the "script" column of replies_data().
Q_DECLARE_METATYPE(hostsim::PlatformAnswer)

namespace
{
const QByteArray kPath = "/privilege_auth/v2/can_use";
const QString kRequestId = "{0f8e7d6c-5b4a-4392-8170-a1b2c3d4e5f6}";

// Holds neither channel_code nor vesper_ext, so a plain send shows what the request adds by
// itself. Rows that need more insert into a copy.
const QVariantMap kParams{
    {"product_name", "writer"}, {"intention_code", "summary"}, {"position", "summary_tab"}};

QJsonObject sentBody(const hostsim::PlatformRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}
} // namespace

// init() gives each data row a running server, a new request and a spy on each of its two signals.
// A test then checks two sides: what the simulated server recorded and which signal arrived with
// what arguments. Answers are scripted and services switched before the send they are meant for,
// because a request goes out, or fails, on the state it finds at that moment.
class TestPrivilegeAuthRequest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { hostsim::reset(); }

    void requestLine();
    void body_data();
    void body();
    void deviceValuesReadOncePerProcess();
    void signedRequests_data();
    void signedRequests();
    void cookieRequests_data();
    void cookieRequests();

    void replies_data();
    void replies();
    void timeOut();
    void unsentFailureIsQueuedAndYieldsToTheNextRequest();
    void earlyEndAnswersNothing();

private:
    // Sends and waits for the one signal; false when none came.
    bool sendAndWait(const QVariantMap &params);
    void send(const QVariantMap &params = kParams) { m_request->sendPrivilegeRequest(kRequestId, params); }

    std::unique_ptr<PrivilegeAuthRequest> m_request;
    std::unique_ptr<QSignalSpy> m_finished;
    std::unique_ptr<QSignalSpy> m_error;
};

void TestPrivilegeAuthRequest::init()
{
    hostsim::reset();
    QVERIFY(hostsim::startPlatformServer());
    // Tests that script nothing get this answer: result "ok" with empty data is enough to make the
    // request emit its finished signal.
    hostsim::setPlatformDefault("POST", kPath, PlatformAnswer::reply(200, R"({"result":"ok","data":{}})"));
    m_request = std::make_unique<PrivilegeAuthRequest>();
    m_finished =
        std::make_unique<QSignalSpy>(m_request.get(), &PrivilegeAuthRequest::sigPrivilegeAuthFinished);
    m_error = std::make_unique<QSignalSpy>(m_request.get(), &PrivilegeAuthRequest::sigPrivilegeAuthError);
}

bool TestPrivilegeAuthRequest::sendAndWait(const QVariantMap &params)
{
    send(params);
    // Either signal ends the wait, and entries left from an earlier send count too: with one old
    // entry in m_finished the condition holds at once. A test that sends twice therefore clears
    // the spy in between.
    return QTest::qWaitFor([this] { return m_finished->size() + m_error->size() > 0; }, 10000);
}

void TestPrivilegeAuthRequest::requestLine()
{
    hostsim::setClientInfo({"12.9.1", "00100.123", "en_US"});
    QVERIFY(sendAndWait(kParams));
    QCOMPARE(hostsim::platformRequestCount(), 1);
    const hostsim::PlatformRequest sent = hostsim::platformRequests().first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.target, kPath);
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.header("X-Request-ID"), kRequestId.toUtf8());
    QCOMPARE(sent.header("Client-Type"), QByteArray("zel-pc"));
    QCOMPARE(sent.header("Client-Ver"), QByteArray("12.9.1"));
    QCOMPARE(sent.header("Client-Chan"), QByteArray("00100.123"));
    QCOMPARE(sent.header("Client-Lang"), QByteArray("en_US"));
    QList<QByteArray> order;
    for (const QByteArray &name : sent.headerNames()) {
        // The network layer adds headers of its own, such as Host, whose place is not under test.
        // The filter keeps the order check to the six names the request is expected to set.
        if (name.startsWith("Client-") || name == "X-Request-ID" || name == "Content-Type")
            order.append(name);
    }
    QCOMPARE(order, (QList<QByteArray>{"Content-Type", "X-Request-ID", "Client-Type", "Client-Ver",
                                       "Client-Chan", "Client-Lang"}));
    // A QTimer keeps its interval after it is stopped, so the default time-out can still be read
    // once the reply has arrived.
    QCOMPARE(KTimedRequestTestAccess::timer(*m_request)->interval(), 5000);
    QCOMPARE(hostsim::countLogs("privilege auth url:" + hostsim::platformOrigin()), 1);
}

void TestPrivilegeAuthRequest::body_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("channelCode");

    QTest::newRow("channel_code absent") << kParams << "IRPBWNNNKO9416";
    // An empty channel_code must give the same default in vesper_ext as a missing one, while the
    // empty string itself stays at the top level of the body, because body() compares the caller's
    // values unchanged.
    QVariantMap empty = kParams;
    empty.insert("channel_code", "");
    QTest::newRow("channel_code empty") << empty << "IRPBWNNNKO9416";
    QVariantMap own = kParams;
    own.insert("channel_code", "C1");
    QTest::newRow("channel_code C1") << own << "C1";
    QVariantMap callers = kParams;
    // Both entries must vanish: body() compares vesper_ext as a whole, so a merge that overwrote
    // rmsp but kept extra would fail.
    callers.insert("vesper_ext", QVariantMap{{"rmsp", "forged"}, {"extra", 1}});
    QTest::newRow("a caller's vesper_ext is replaced") << callers << "IRPBWNNNKO9416";
    QVariantMap typed = kParams;
    typed.insert("is_post_auth_client", true);
    typed.insert("count", 3);
    typed.insert("nested", QVariantMap{{"k", "v"}});
    QTest::newRow("values keep their JSON types") << typed << "IRPBWNNNKO9416";
}

void TestPrivilegeAuthRequest::body()
{
    QFETCH(QVariantMap, params);
    QFETCH(QString, channelCode);
    hostsim::setDeviceInfo({"12.1.0.1", "mcA", "hdB"});
    QVERIFY(sendAndWait(params));
    const hostsim::PlatformRequest sent = hostsim::platformRequests().first();
    // Indented JSON.
    QVERIFY(sent.body.contains("\n    \""));
    QJsonObject body = sentBody(sent);
    // take() also removes vesper_ext from the body, so the rest can be compared with the caller's
    // parameters alone.
    const QJsonObject ext = body.take("vesper_ext").toObject();
    QVariantMap expected = params;
    expected.remove("vesper_ext");
    QCOMPARE(body, QJsonObject::fromVariantMap(expected));
    QCOMPARE(ext, (QJsonObject{{"rmsp", "pc_ksartoentrylite_app_12.1.0.1_mcA_hdB"},
                               {"channel_code", channelCode},
                               {"platform", 8},
                               {"device", 1},
                               {"version", "12.1.0.1"},
                               {"hdid", "hdB"}}));
}

void TestPrivilegeAuthRequest::deviceValuesReadOncePerProcess()
{
    QVERIFY(sendAndWait(kParams));
    const int reads = hostsim::deviceInfoReads();
    QCOMPARE(reads, 3);
    hostsim::setDeviceInfo({"9.9", "mcChanged", "hdChanged"});
    m_finished->clear();
    QVERIFY(sendAndWait(kParams));
    QCOMPARE(hostsim::deviceInfoReads(), 3);
    // setDeviceInfo() has replaced the device values by now, so this older text in the second body
    // proves that the kept ones were used.
    QVERIFY(hostsim::platformRequests().last().body.contains("hd7c03b1aa"));
}

void TestPrivilegeAuthRequest::signedRequests_data()
{
    QTest::addColumn<bool>("sdk");
    QTest::addColumn<bool>("provider");
    QTest::addColumn<QString>("failure");

    QTest::newRow("signer") << true << true << "";
    QTest::newRow("no account SDK") << false << true << "get accountSdk is nullptr";
    QTest::newRow("no auth provider") << true << false << "provider is nullptr";
}

// The signing switch is on by default; it is read once per process.
void TestPrivilegeAuthRequest::signedRequests()
{
    QFETCH(bool, sdk);
    QFETCH(bool, provider);
    QFETCH(QString, failure);
    // The user is signed in for each row, so a failure can come from the missing service and not
    // from a missing user.
    hostsim::signIn("u1", "sid-secret-1");
    hostsim::setServiceAvailable(hostsim::Service::AccountSdk, sdk);
    hostsim::setServiceAvailable(hostsim::Service::AuthProvider, provider);
    QVERIFY(sendAndWait(kParams));
    if (!failure.isEmpty()) {
        QCOMPARE(hostsim::platformRequestCount(), 0);
        QCOMPARE(m_error->first(), (QVariantList{-1, failure}));
        QCOMPARE(hostsim::countLogs(failure), 1);
        // A timer left running would later report a time-out, as a second error, for a request
        // that did not go out.
        QVERIFY(!KTimedRequestTestAccess::timer(*m_request)->isActive());
        return;
    }
    const hostsim::PlatformRequest sent = hostsim::platformRequests().first();
    QVERIFY(!sent.hasHeader("Cookie"));
    QCOMPARE(sent.header("X-Sim-Signature"), hostsim::lastSignatureToken().toUtf8());
    QCOMPARE(sent.header("X-Sim-Signed"), QByteArray("u1"));
    // The signer ran after the content type was set.
    const QList<QByteArray> names = sent.headerNames();
    QVERIFY(names.indexOf("Content-Type") < names.indexOf("X-Sim-Signature"));
    // The logger's secret check covers the signer's token: it is never logged.
    int secrets = 0;
    hostsim::setSecretLoggedHandler([&secrets](const hostsim::LogLine &) { ++secrets; });
    // The handler was installed after the first request, so a second one is sent under its watch.
    // Clearing the spy first makes the wait a real one.
    m_finished->clear();
    QVERIFY(sendAndWait(kParams));
    QCOMPARE(secrets, 0);
    // Logs the token on purpose: the count rising to 1 shows that the zero above came from silence
    // and not from a check that misses this token.
    SARTO_INFO(QString::fromUtf8(hostsim::platformRequests().last().header("X-Sim-Signature")));
    QCOMPARE(secrets, 1);
}

void TestPrivilegeAuthRequest::cookieRequests_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("sdk");
    QTest::addColumn<QByteArray>("cookie");

    QTest::newRow("signed in") << true << true << QByteArray("zel_sid=sid-secret-2");
    QTest::newRow("signed out: empty cookie") << false << true << QByteArray("");
    // With signing on, a missing account SDK stops the request with -1; here the request still
    // goes out, with an empty cookie.
    QTest::newRow("no account SDK: empty cookie") << true << false << QByteArray("");
}

void TestPrivilegeAuthRequest::cookieRequests()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, sdk);
    QFETCH(QByteArray, cookie);
    // Turns signing off. It has to be set before the first send, as the switch is read once per
    // process.
    hostsim::setSettingValue("common", "usingVrnsidEnabled", false);
    if (signedIn)
        hostsim::signIn("u2", "sid-secret-2");
    hostsim::setServiceAvailable(hostsim::Service::AccountSdk, sdk);
    int secrets = 0;
    hostsim::setSecretLoggedHandler([&secrets](const hostsim::LogLine &) { ++secrets; });
    QVERIFY(sendAndWait(kParams));
    const hostsim::PlatformRequest sent = hostsim::platformRequests().first();
    QVERIFY(sent.hasHeader("Cookie"));
    QCOMPARE(sent.header("Cookie"), cookie);
    QVERIFY(!sent.hasHeader("X-Sim-Signature"));
    QCOMPARE(hostsim::countLogs("privilege auth: user is not login"), cookie.isEmpty() ? 1 : 0);
    QCOMPARE(secrets, 0);
    if (signedIn && sdk) {
        // The check would see the cookie in a log line.
        SARTO_INFO(QString::fromUtf8(cookie));
        QCOMPARE(secrets, 1);
    }
}

void TestPrivilegeAuthRequest::replies_data()
{
    QTest::addColumn<QList<PlatformAnswer>>("script"); // empty: the server is down
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QVariantList>("arguments"); // of the one signal; a null map argument is not compared

    const auto ok = [](const QByteArray &data) {
        return QList<PlatformAnswer>{
            PlatformAnswer::reply(200, R"({"result":"ok","msg":"m","data":)" + data + "}")};
    };
    // The url is looked up by type: vesper.type is "a", so vesper.a.url gives "u". In the map the
    // content of check_flow_ext moves up to the top level, is_post_auth is left out and passed as
    // the second argument, and msg is added from the reply.
    QTest::newRow("vesper node url")
        << ok(R"({"ai_available":true,"is_post_auth":true,"reason_code":0,
                  "check_flow_ext":{"vesper":{"type":"a","a":{"url":"u"}}}})")
        << true
        << QVariantList{true, true, "u",
                        QVariantMap{{"ai_available", true},
                                    {"reason_code", 0},
                                    {"vesper", QVariantMap{{"type", "a"}, {"a", QVariantMap{{"url", "u"}}}}},
                                    {"msg", "m"}}};
    // A node with a type of its own sends the lookup one step deeper: type "b" inside node a
    // selects a.b.url, "ub", and a's own url "x" is ignored.
    QTest::newRow("vesper node of the node's type")
        << ok(R"({"check_flow_ext":{"vesper":{"type":"a","a":{"type":"b","url":"x","b":{"url":"ub"}}}}})")
        << true << QVariantList{false, false, "ub", QVariant()};
    QTest::newRow("vesper type without its node")
        << ok(R"({"ai_available":true,"check_flow_ext":{"vesper":{"type":"a"}}})") << true
        << QVariantList{true, false, "", QVariant()};
    // The node's url "x" is no fallback: once the node names type "b", a missing b gives an empty
    // url, though the request still finishes.
    QTest::newRow("node type without its member")
        << ok(R"({"check_flow_ext":{"vesper":{"type":"a","a":{"type":"b","url":"x"}}}})") << true
        << QVariantList{false, false, "", QVariant()};
    // On a shared key the extension wins: reason_code 1 becomes 7, while limit_code 2 stays and
    // client_action 3 is added.
    QTest::newRow("extension written over data")
        << ok(R"({"reason_code":1,"limit_code":2,"check_flow_ext":{"reason_code":7,"client_action":3}})")
        << true
        << QVariantList{
               false, false, "",
               QVariantMap{{"reason_code", 7}, {"limit_code", 2}, {"client_action", 3}, {"msg", "m"}}};
    QTest::newRow("no data") << QList<PlatformAnswer>{PlatformAnswer::reply(200, R"({"result":"ok"})")}
                             << true << QVariantList{false, false, "", QVariantMap{{"msg", ""}}};
    // The comparison with "ok" is case-sensitive. Code 0 marks a reply that arrived but did not
    // report success, and its msg is passed on.
    QTest::newRow("result OK is not ok")
        << QList<PlatformAnswer>{PlatformAnswer::reply(200, R"({"result":"OK","msg":"upper"})")} << false
        << QVariantList{0, "upper"};
    QTest::newRow("result fail") << QList<PlatformAnswer>{PlatformAnswer::reply(
                                        200, R"({"result":"fail","msg":"no"})")}
                                 << false << QVariantList{0, "no"};
    QTest::newRow("not JSON") << QList<PlatformAnswer>{PlatformAnswer::reply(200, "<html>")} << false
                              << QVariantList{0, ""};
    QTest::newRow("empty body") << QList<PlatformAnswer>{PlatformAnswer::reply(200, "")} << false
                                << QVariantList{0, ""};
    const QByteArray okBody = R"({"result":"ok","data":{"ai_available":true}})";
    // The HTTP status outweighs the body: on its own this body would count as success, yet the
    // network error code is reported.
    QTest::newRow("404 with an ok body")
        << QList<PlatformAnswer>{PlatformAnswer::reply(404, okBody)} << false
        << QVariantList{int(QNetworkReply::ContentNotFoundError), QVariant()};
    QTest::newRow("500 with an ok body") << QList<PlatformAnswer>{PlatformAnswer::reply(500, okBody)} << false
                                         << QVariantList{int(QNetworkReply::InternalServerError), QVariant()};
    QTest::newRow("refused") << QList<PlatformAnswer>{} << false
                             << QVariantList{int(QNetworkReply::ConnectionRefusedError), QVariant()};
    QTest::newRow("closed without answer")
        << QList<PlatformAnswer>{PlatformAnswer::closed(2)} << false
        << QVariantList{int(QNetworkReply::RemoteHostClosedError), QVariant()};
    // An incomplete body must end as a network error and not reach the parser, which would give
    // code 0 as in "not JSON".
    QTest::newRow("cut body") << QList<PlatformAnswer>{PlatformAnswer::cut(okBody, 10)} << false
                              << QVariantList{int(QNetworkReply::RemoteHostClosedError), QVariant()};
}

void TestPrivilegeAuthRequest::replies()
{
    QFETCH(QList<PlatformAnswer>, script);
    QFETCH(bool, finished);
    QFETCH(QVariantList, arguments);
    if (script.isEmpty())
        hostsim::stopPlatformServer(); // its port stays in the domain table
    for (const PlatformAnswer &answer : script)
        hostsim::scriptPlatformAnswer("POST", kPath, answer);
    QVERIFY(sendAndWait(kParams));
    QSignalSpy &spy = finished ? *m_finished : *m_error;
    QCOMPARE(spy.size(), 1);
    const QVariantList got = spy.first();
    QCOMPARE(got.size(), arguments.size());
    for (int i = 0; i < got.size(); ++i) {
        // An invalid QVariant in the expected list skips that position: it stands where the error
        // text is not fixed or the map is not the point of the row.
        if (arguments.at(i).isValid())
            QCOMPARE(got.at(i), arguments.at(i));
    }
    // Codes above 0 are network errors, such as 203 for ContentNotFoundError. Replies that arrived
    // but failed carry 0 and are not checked for this log line.
    if (!finished && arguments.at(0).toInt() > 0) {
        QVERIFY(!got.at(1).toString().isEmpty());
        QCOMPARE(hostsim::countLogs("Privilege auth error: " + got.at(1).toString()), 1);
    }
    if (finished) {
        QCOMPARE(
            hostsim::countLogs(QString("privilege auth: can use:%1, Type:").arg(got.at(0).toBool() ? 1 : 0)),
            1);
        const QVariantMap data = got.at(3).toMap();
        QVERIFY(!data.contains("check_flow_ext"));
        QVERIFY(!data.contains("is_post_auth"));
    }
    QTRY_VERIFY(!m_request->isRunning());
}

void TestPrivilegeAuthRequest::timeOut()
{
    PlatformAnswer held = PlatformAnswer::reply(200, R"({"result":"ok","data":{"ai_available":true}})");
    held.hold = true;
    hostsim::scriptPlatformAnswer("POST", kPath, held);
    hostsim::scriptPlatformAnswer("POST", kPath, held);
    send();
    // The server holds the request: its armed time-out ends it.
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    QVERIFY(KTimedRequestTestAccess::fireTimeout(*m_request));
    QCOMPARE(m_error->size(), 1);
    QCOMPARE(m_error->first(), (QVariantList{4, "Request timed out"}));
    QCOMPARE(hostsim::countLogs("Privilege auth request timed out"), 1);
    // The timed-out request's reply comes while the next one runs: it is not the next one's answer.
    send();
    QTRY_COMPARE(hostsim::platformHeldCount(), 2);
    hostsim::releasePlatformHeld(1);
    QVERIFY(!m_finished->wait(300));
    hostsim::releasePlatformHeld(1);
    QVERIFY(m_finished->wait(10000));
    QCOMPARE(m_finished->size(), 1);
    QCOMPARE(m_error->size(), 1);
}

void TestPrivilegeAuthRequest::unsentFailureIsQueuedAndYieldsToTheNextRequest()
{
    hostsim::setServiceAvailable(hostsim::Service::AccountSdk, false);
    send();
    // Not from inside the call: the caller connects its handlers after it.
    QCOMPARE(m_error->size(), 0);
    QVERIFY(m_error->wait(10000));
    QCOMPARE(m_error->first(), (QVariantList{-1, "get accountSdk is nullptr"}));

    // A failure still posted when the next request goes out belongs to nobody.
    m_error->clear();
    // Three steps without returning to the event loop: this send posts a failure, the service
    // comes back, and the next send goes out while that failure is still queued.
    send();
    hostsim::setServiceAvailable(hostsim::Service::AccountSdk, true);
    send();
    QVERIFY(m_finished->wait(10000));
    QCOMPARE(m_error->size(), 0);
    QCOMPARE(hostsim::platformRequestCount(), 1);
}

void TestPrivilegeAuthRequest::earlyEndAnswersNothing()
{
    PlatformAnswer late = PlatformAnswer::reply(200, R"({"result":"ok","data":{}})");
    late.delayMs = 200;
    hostsim::setPlatformDefault("POST", kPath, late);
    send();
    QTRY_COMPARE(hostsim::platformRequestCount(), 1);
    m_request->abortRequest();
    hostsim::setServiceAvailable(hostsim::Service::AccountSdk, false);
    // The same for an unsent failure: send() posts it, and the abort must drop it before the event
    // loop delivers it.
    send();
    m_request->abortRequest();
    // 500 ms outlasts the 200 ms delay of the reply, so an answer that still got through would be
    // caught.
    QVERIFY(!m_finished->wait(500));
    QCOMPARE(m_error->size(), 0);
}

HOSTSIM_TEST_MAIN(TestPrivilegeAuthRequest)
#include "tst_privilegeauthrequest.moc"
