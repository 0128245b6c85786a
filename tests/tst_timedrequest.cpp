// The module's one HTTP request pattern against the simulated platform: one answer per request, a reply
// that is not the current one's dropped, the time-out and an early end give no reply answer.
#include "hostsim/control/platformserver.h"
#include "hostsim/control/reset.h"
#include "module/ktimedrequest.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ktimedrequesttestaccess.h"
#include <QNetworkRequest>
#include <QSignalSpy>

using hostsim::PlatformAnswer;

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
    // Kept in arrival order, so a test compares the whole list and a second or wrong answer shows
    // up as well as a lacking one.
    QStringList answers;

signals:
    void answered();

protected:
    void onFinished(QNetworkReply *reply) override
    {
        const ReplyResult result = readReply(reply);
        // Appended before the signal, so a test woken by answered() already finds the entry in the
        // list.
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
    QVERIFY(request.isRunning());
    // The wait outlasts the 5000 ms time-out, so a lost reply would end it with "timeout" in the
    // list and fail the comparison below.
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
    // Only the first request gets 100 ms. Its reply is held, so nothing but the time-out can
    // answer it.
    KTimedRequestTestAccess::setTimeoutMs(request, 100);
    QSignalSpy answered(&request, &RecordingRequest::answered);
    request.send(R"({"n":"first"})");
    QVERIFY(answered.wait(10000));
    QCOMPARE(request.answers, QStringList{"timeout"});
    // Must be raised before the second send: with 100 ms the second request would time out during
    // the 300 ms of silence checked below.
    KTimedRequestTestAccess::setTimeoutMs(request, 5000);
    request.send(R"({"n":"second"})");
    // The timed-out request still counts as held. Waiting for both makes sure the second is in
    // place before one is released.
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
    late.delayMs = 200;
    hostsim::setPlatformDefault("POST", "/t", late);
    // The reply is due at 200 ms and the time-out at 300 ms, so the 600 ms wait below covers both.
    RecordingRequest request(300);
    QSignalSpy answered(&request, &RecordingRequest::answered);
    request.send("{}");
    // Ensures the abort meets a request that the server has already received.
    QTRY_COMPARE(hostsim::platformRequestCount(), 1);
    request.abortRequest();
    QVERIFY(!request.isRunning());
    QVERIFY(!answered.wait(600));
    QVERIFY(request.answers.isEmpty());

    // Gone while its request runs: the abort in its destructor answers nobody.
    auto *gone = new RecordingRequest(300);
    gone->send("{}");
    // The count includes the aborted request, so 2 means this one has arrived too and is pending
    // when the object is deleted.
    QTRY_COMPARE(hostsim::platformRequestCount(), 2);
    delete gone;
}

HOSTSIM_TEST_MAIN(TestTimedRequest)
#include "tst_timedrequest.moc"
