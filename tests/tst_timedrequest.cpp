// The module's one HTTP request pattern against the simulated platform: one answer per request, a reply
// that is not the current one's dropped, the time-out and an early end give no reply answer, and what a
// hostile or broken server sends is bounded.
#include "hostsim/control/platformserver.h"
#include "hostsim/control/reset.h"
#include "module/ktimedrequest.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ktimedrequesttestaccess.h"
#include <QNetworkRequest>
#include <QSignalSpy>

using hostsim::PlatformAnswer;
Q_DECLARE_METATYPE(hostsim::PlatformAnswer)

namespace
{
// Records each answer as "reply:<body>" or "timeout".
class RecordingRequest : public KTimedRequest
{
    Q_OBJECT
public:
    explicit RecordingRequest(int timeoutMs) : KTimedRequest(timeoutMs) {}
    void send(const QByteArray &body)
    {
        QNetworkRequest request(QUrl(hostsim::platformOrigin() + "/t"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        startRequest(request, "POST", body);
    }
    QStringList answers;
    QList<ReplyResult> results;

signals:
    void answered();

protected:
    void onFinished(QNetworkReply *reply) override
    {
        const ReplyResult result = readReply(reply);
        results.append(result);
        answers.append("reply:" + QString::fromUtf8(result.body));
        emit answered();
    }
    void onRequestTimeout() override
    {
        answers.append("timeout");
        emit answered();
    }
};

// Echoes the request's "n" field once released: a body of {"n":"first"} comes back as "first",
// which tells whose reply arrived.
PlatformAnswer heldEcho()
{
    PlatformAnswer answer = PlatformAnswer::reply(200, "${body:n}");
    answer.hold = true;
    return answer;
}
} // namespace

class TestTimedRequest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { hostsim::reset(); }

    void oneAnswerPerRequest();
    void lateReplyIsNotTheNextRequestsAnswer();
    void newRequestDropsTheRunningOne();
    void earlyEndAndDestructionAnswerNothing();
    void hostileReplies_data();
    void hostileReplies();
    void noCookieButTheRequestsOwn();
};

void TestTimedRequest::init()
{
    hostsim::reset();
    QVERIFY(hostsim::startPlatformServer());
}

void TestTimedRequest::oneAnswerPerRequest()
{
    hostsim::setPlatformDefault("POST", "/t", PlatformAnswer::reply(500, "${body:n}"));
    RecordingRequest request(5000);
    QSignalSpy answered(&request, &RecordingRequest::answered);
    request.send(R"({"n":"a"})");
    QCOMPARE(KTimedRequestTestAccess::timer(request)->interval(), 5000);
    // A coarse timer would drop a reply that comes just before the promised time.
    QCOMPARE(KTimedRequestTestAccess::timer(request)->timerType(), Qt::PreciseTimer);
    QVERIFY(request.isRunning());
    QVERIFY(answered.wait(10000));
    QVERIFY(!request.isRunning());
    QVERIFY(!KTimedRequestTestAccess::timer(request)->isActive());
    // An HTTP error is still a reply, with its body.
    QCOMPARE(request.answers, QStringList{"reply:a"});
}

void TestTimedRequest::lateReplyIsNotTheNextRequestsAnswer()
{
    hostsim::scriptPlatformAnswer("POST", "/t", heldEcho());
    hostsim::scriptPlatformAnswer("POST", "/t", heldEcho());
    RecordingRequest request(5000);
    QSignalSpy answered(&request, &RecordingRequest::answered);
    request.send(R"({"n":"first"})");
    // The time-out ends a request the server holds.
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    QVERIFY(KTimedRequestTestAccess::fireTimeout(request));
    QCOMPARE(request.answers, QStringList{"timeout"});
    request.send(R"({"n":"second"})");
    QTRY_COMPARE(hostsim::platformHeldCount(), 2);
    // The first request's answer comes now, while the second runs.
    hostsim::releasePlatformHeld(1);
    QVERIFY(!answered.wait(300));
    hostsim::releasePlatformHeld(1);
    QVERIFY(answered.wait(10000));
    QCOMPARE(request.answers, (QStringList{"timeout", "reply:second"}));
}

void TestTimedRequest::newRequestDropsTheRunningOne()
{
    hostsim::scriptPlatformAnswer("POST", "/t", heldEcho());
    // The scripted answer serves the first request, and this default serves the second.
    hostsim::setPlatformDefault("POST", "/t", PlatformAnswer::reply(200, "${body:n}"));
    RecordingRequest request(5000);
    QSignalSpy answered(&request, &RecordingRequest::answered);
    request.send(R"({"n":"first"})");
    // The first request must have taken the held answer before the second is sent, or the second
    // could take it instead.
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    request.send(R"({"n":"second"})");
    QVERIFY(answered.wait(10000));
    hostsim::releasePlatformHeld();
    // wait() counts only new signals, so the second request's answer above does not satisfy it.
    QVERIFY(!answered.wait(300));
    QCOMPARE(request.answers, QStringList{"reply:second"});
}

void TestTimedRequest::earlyEndAndDestructionAnswerNothing()
{
    PlatformAnswer late = PlatformAnswer::reply(200, "late");
    late.hold = true;
    hostsim::setPlatformDefault("POST", "/t", late);
    RecordingRequest request(5000);
    QSignalSpy answered(&request, &RecordingRequest::answered);
    request.send("{}");
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    request.abortRequest();
    QVERIFY(!request.isRunning());
    QVERIFY(!KTimedRequestTestAccess::timer(request)->isActive());
    // The reply comes after the end: nobody's answer.
    hostsim::releasePlatformHeld();
    QTRY_COMPARE(hostsim::platformWaitingCount(), 0);
    QVERIFY(!answered.wait(300));
    QVERIFY(request.answers.isEmpty());

    // Gone while its request runs: the abort in its destructor answers nobody.
    auto *gone = new RecordingRequest(5000);
    gone->send("{}");
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    delete gone;
    hostsim::releasePlatformHeld();
}

namespace
{
QByteArray head(const QByteArray &statusLine, const QByteArray &headers)
{
    return statusLine + "\r\n" + headers + "\r\n";
}
} // namespace

// What a hostile or broken server sends, as the request's subclass reads it: a network error (with no body
// over the cap), or the bytes as sent.
void TestTimedRequest::hostileReplies_data()
{
    QTest::addColumn<PlatformAnswer>("answer");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("body");

    const QByteArray json = R"({"result":"ok"})";
    const QByteArray big = "{\"m\":\"" + QByteArray(int(KTimedRequest::kMaxReplyBytes), 'x') + "\"}";
    QTest::newRow("body over the cap")
        << PlatformAnswer::reply(200, big) << int(QNetworkReply::UnknownContentError) << QByteArray();
    const QByteArray atCap(int(KTimedRequest::kMaxReplyBytes), 'x');
    QTest::newRow("body at the cap") << PlatformAnswer::reply(200, atCap) << int(QNetworkReply::NoError)
                                     << atCap;
    // 100 MB announced, 2 MiB sent, the rest never: only a check as the body arrives answers.
    QTest::newRow("body over the cap, still arriving")
        << PlatformAnswer::rawBytes(head("HTTP/1.1 200 OK", "Content-Length: 104857600\r\n") +
                                        QByteArray(2 * int(KTimedRequest::kMaxReplyBytes), 'x'),
                                    true)
        << int(QNetworkReply::UnknownContentError) << QByteArray();
    const QByteArray deflated = qCompress(json).mid(4); // zlib, as "deflate" names it
    QTest::newRow("compressed anyway: not inflated")
        << PlatformAnswer::rawBytes(head("HTTP/1.1 200 OK", "Content-Encoding: deflate\r\nContent-Length: " +
                                                                QByteArray::number(deflated.size()) +
                                                                "\r\n") +
                                    deflated)
        << int(QNetworkReply::NoError) << deflated;
    const QByteArray chunked = "Transfer-Encoding: chunked\r\n";
    QTest::newRow("chunked") << PlatformAnswer::rawBytes(head("HTTP/1.1 200 OK", chunked) + "f\r\n" + json +
                                                         "\r\n0\r\n\r\n")
                             << int(QNetworkReply::NoError) << json;
    // Qt reads the size line "zz" as the last chunk.
    QTest::newRow("chunk size unreadable")
        << PlatformAnswer::rawBytes(head("HTTP/1.1 200 OK", chunked) +
                                    "5\r\n{\"res\r\nzz\r\nult\":\"ok\"}\r\n0\r\n\r\n")
        << int(QNetworkReply::ProtocolFailure) << QByteArray(R"({"res)");
    QTest::newRow("chunked, cut") << PlatformAnswer::rawBytes(head("HTTP/1.1 200 OK", chunked) +
                                                              "f\r\n{\"res")
                                  << int(QNetworkReply::RemoteHostClosedError) << QByteArray(R"({"res)");
    QTest::newRow("redirect not followed")
        << PlatformAnswer::rawBytes(
               head("HTTP/1.1 302 Found", "Location: /elsewhere\r\nContent-Length: 15\r\n") + json)
        << int(QNetworkReply::ProtocolFailure) << QByteArray();
}

void TestTimedRequest::hostileReplies()
{
    QFETCH(PlatformAnswer, answer);
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    hostsim::scriptPlatformAnswer("POST", "/t", answer);
    hostsim::setPlatformDefault("POST", "/elsewhere", PlatformAnswer::reply(200, "followed"));
    RecordingRequest request(5000);
    QSignalSpy answered(&request, &RecordingRequest::answered);
    request.send("{}");
    // Only the reply can answer.
    KTimedRequestTestAccess::timer(request)->stop();
    QVERIFY(answered.wait(10000));
    QCOMPARE(request.results.size(), 1);
    QCOMPARE(int(request.results.first().error), error);
    QCOMPARE(request.results.first().body, body);
    QCOMPARE(hostsim::platformRequests().first().header("Accept-Encoding"), QByteArray("identity"));
    QCOMPARE(hostsim::platformRequestCount(), 1);
}

// A reply's cookie is neither kept nor sent with the next request, which carries only its own.
void TestTimedRequest::noCookieButTheRequestsOwn()
{
    PlatformAnswer setting = PlatformAnswer::reply(200, "{}");
    setting.headers = {{"Set-Cookie", "srv_session=s1; Path=/"}, {"Set-Cookie", "zel_sid=sid-A; Path=/"}};
    hostsim::setPlatformDefault("POST", "/t", setting);
    RecordingRequest request(5000);
    QSignalSpy answered(&request, &RecordingRequest::answered);
    request.send("{}");
    QVERIFY(answered.wait(10000));
    request.send("{}");
    QVERIFY(answered.wait(10000));
    QVERIFY(!hostsim::platformRequests().at(1).hasHeader("Cookie"));
}

HOSTSIM_TEST_MAIN(TestTimedRequest)
#include "tst_timedrequest.moc"
