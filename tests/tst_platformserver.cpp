// The simulated AI platform as the module's HTTP client sees it: each kind of scripted answer through
// QNetworkAccessManager, and the record of what was sent.
#include "host/hostapplication.h"
#include "host/hostservices.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/reset.h"
#include "tests/support/hostsimtest.h"
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <memory>

using hostsim::PlatformAnswer;
// Lets QVariant carry the type, which the QList<PlatformAnswer> column of the data table needs. It
// has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(hostsim::PlatformAnswer)

class TestPlatformServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void recordsWhatWasSent();
    void holdUntilReleased();
    void delayIsWaitedOut();
    void stopEndsHeldRequestsAndResetForgets();

private:
    QNetworkReply *post(const QByteArray &target, const QByteArray &body);
    // Renewed for each row, so no connection kept open to an earlier server is used again.
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

void TestPlatformServer::init()
{
    // Has to come before the start, because a reset also stops the server and drops its scripts
    // and records.
    hostsim::reset();
    QVERIFY(hostsim::startPlatformServer());
    m_nam = std::make_unique<QNetworkAccessManager>();
    // Keeps a proxy configured on the machine from getting between the client and the local
    // server.
    m_nam->setProxy(QNetworkProxy::NoProxy);
}

void TestPlatformServer::cleanup()
{
    // The manager goes first and takes its unfinished replies with it, so no request is still open
    // from this side when the server stops.
    m_nam.reset();
    hostsim::reset();
}

// The reply is a child of m_nam. Tests call deleteLater() on it, and one left behind by a failed
// check goes with the manager in cleanup().
QNetworkReply *TestPlatformServer::post(const QByteArray &target, const QByteArray &body)
{
    QNetworkRequest request(QUrl(hostsim::platformOrigin() + QString::fromUtf8(target)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // A fixed value, which the echo row expects back in its answer.
    request.setRawHeader("X-Request-ID", "{r1}");
    return m_nam->post(request, body);
}

void TestPlatformServer::answers_data()
{
    QTest::addColumn<QList<PlatformAnswer>>("script");
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("requestsSeen");

    const QByteArray ok = R"({"result":"ok"})";
    QTest::newRow("status and body") << QList<PlatformAnswer>{PlatformAnswer::reply(201, ok)} << false << 201
                                     << int(QNetworkReply::NoError) << ok << 1;
    QTest::newRow("server error keeps its body")
        << QList<PlatformAnswer>{PlatformAnswer::reply(500, ok)} << false << 500
        << int(QNetworkReply::InternalServerError) << ok << 1;
    // The request is still recorded, hence a count of 1 without any script.
    QTest::newRow("unscripted path is 404") << QList<PlatformAnswer>{} << false << 404
                                            << int(QNetworkReply::ContentNotFoundError) << QByteArray() << 1;
    QTest::newRow("default after the script") << QList<PlatformAnswer>{} << true << 200
                                              << int(QNetworkReply::NoError) << QByteArray("default") << 1;
    // The header placeholder becomes {r1}. The body member t holds a"b, and its quote is escaped
    // again when put into the answer, which keeps the JSON valid.
    QTest::newRow("echo of a header and a body member")
        << QList<PlatformAnswer>{PlatformAnswer::reply(200,
                                                       R"({"id":"${header:X-Request-ID}","t":"${body:t}"})")}
        << false << 200 << int(QNetworkReply::NoError) << QByteArray(R"({"id":"{r1}","t":"a\"b"})") << 1;
    // Qt sends the request once more on the closed connection: the script covers both.
    QTest::newRow("close without answer, twice")
        << QList<PlatformAnswer>{PlatformAnswer::closed(2)} << false << 0
        << int(QNetworkReply::RemoteHostClosedError) << QByteArray() << 2;
    // Only the first 5 bytes, {"res, arrive. The client has already seen status 200, so the cut
    // shows in the error and the short body alone.
    QTest::newRow("body cut short") << QList<PlatformAnswer>{PlatformAnswer::cut(
                                           R"({"result":"ok","msg":"long"})", 5)}
                                    << false << 200 << int(QNetworkReply::RemoteHostClosedError)
                                    << QByteArray(R"({"res)") << 1;
    // The bytes form the whole response, status line included, so Content-Length must match the
    // body: 2 for "hi".
    QTest::newRow("raw bytes as scripted")
        << QList<PlatformAnswer>{PlatformAnswer::rawBytes("HTTP/1.1 203 Told\r\nContent-Length: 2\r\n\r\nhi")}
        << false << 203 << int(QNetworkReply::NoError) << QByteArray("hi") << 1;
}

void TestPlatformServer::answers()
{
    QFETCH(QList<PlatformAnswer>, script);
    QFETCH(bool, withDefault);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    QFETCH(int, requestsSeen);

    // Queues the answers for one method and path; the default serves requests that find no
    // scripted answer.
    for (const PlatformAnswer &answer : script)
        hostsim::scriptPlatformAnswer("POST", "/p", answer);
    if (withDefault)
        hostsim::setPlatformDefault("POST", "/p", PlatformAnswer::reply(200, "default"));
    QNetworkReply *reply = post("/p", R"({"t":"a\"b"})");
    // Attaching the spy after the post loses nothing, because the reply can't finish before the
    // event loop runs in wait().
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    // A connection closed without an answer has no status attribute, and the invalid QVariant
    // converts to 0.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(int(reply->error()), error);
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(hostsim::platformRequestCount(), requestsSeen);
    reply->deleteLater();
}

void TestPlatformServer::recordsWhatWasSent()
{
    hostsim::setPlatformDefault("POST", "/r", PlatformAnswer::reply(200, "{}"));
    QNetworkRequest request(QUrl(hostsim::platformOrigin() + "/r?a=1&b=%20"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Set in reverse alphabetical order, so the comparison below tells the order sent from a
    // sorted one.
    request.setRawHeader("Z-Last", "z");
    request.setRawHeader("A-First", "a");
    request.setRawHeader("Cookie", "zel_sid=s1; other=2");
    QNetworkReply *reply = m_nam->post(request, QByteArray("{\"k\":1}"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    reply->deleteLater();

    const QList<hostsim::PlatformRequest> seen = hostsim::platformRequests();
    QCOMPARE(seen.size(), 1);
    // Refers into the local list, so it stays usable while the second request changes the server's
    // record.
    const hostsim::PlatformRequest &r = seen.first();
    QCOMPARE(r.method, QByteArray("POST"));
    // The target keeps the query and its %20 undecoded, while the path stops before the question
    // mark.
    QCOMPARE(r.target, QByteArray("/r?a=1&b=%20"));
    QCOMPARE(r.path, QByteArray("/r"));
    QCOMPARE(r.body, QByteArray("{\"k\":1}"));
    const QList<QByteArray> names = r.headerNames();
    QVERIFY(names.indexOf("Z-Last") >= 0);
    QVERIFY(names.indexOf("Z-Last") < names.indexOf("A-First"));
    // The one Cookie header is split into name and value pairs, in the order they were written.
    QCOMPARE(r.cookies, (hostsim::PlatformHeaders{{"zel_sid", "s1"}, {"other", "2"}}));
    // The route table takes any method.
    hostsim::setPlatformDefault("DELETE", "/api/user/agreement", PlatformAnswer::reply(204, QByteArray()));
    QNetworkReply *del =
        m_nam->deleteResource(QNetworkRequest(QUrl(hostsim::platformOrigin() + "/api/user/agreement")));
    QSignalSpy deleted(del, &QNetworkReply::finished);
    QVERIFY(deleted.wait(10000));
    QCOMPARE(del->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
    QCOMPARE(hostsim::platformRequests().last().method, QByteArray("DELETE"));
    del->deleteLater();
}

void TestPlatformServer::holdUntilReleased()
{
    PlatformAnswer held = PlatformAnswer::reply(200, "first");
    held.hold = true;
    hostsim::scriptPlatformAnswer("POST", "/h", held);
    hostsim::scriptPlatformAnswer("POST", "/h", PlatformAnswer::reply(200, "second"));
    QNetworkReply *first = post("/h", "1");
    // The answers are used up in order of arrival. Waiting here makes sure that the first request
    // has taken the held one before the second is sent.
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    // The record has the held request already.
    QCOMPARE(hostsim::platformRequestCount(), 1);
    QNetworkReply *second = post("/h", "2");
    QSignalSpy secondDone(second, &QNetworkReply::finished);
    QVERIFY(secondDone.wait(10000));
    QCOMPARE(second->readAll(), QByteArray("second"));
    // The later request has overtaken the first, so a held answer doesn't block the server for
    // others.
    QVERIFY(!first->isFinished());
    hostsim::releasePlatformHeld();
    QSignalSpy firstDone(first, &QNetworkReply::finished);
    QVERIFY(firstDone.wait(10000));
    QCOMPARE(first->readAll(), QByteArray("first"));
    QCOMPARE(hostsim::platformHeldCount(), 0);
    first->deleteLater();
    second->deleteLater();
}

void TestPlatformServer::delayIsWaitedOut()
{
    PlatformAnswer late = PlatformAnswer::reply(200, "late");
    late.delayMs = 300;
    hostsim::scriptPlatformAnswer("POST", "/d", late);
    QElapsedTimer clock;
    // Started before the post, so the measured time covers the full delay. Only the lower bound is
    // checked, as a slow machine may take longer.
    clock.start();
    QNetworkReply *reply = post("/d", "");
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(reply->readAll(), QByteArray("late"));
    reply->deleteLater();
}

void TestPlatformServer::stopEndsHeldRequestsAndResetForgets()
{
    HostDomainMgr *domains = HostApplication::instance()->getDomainMgr();
    QVERIFY(domains);
    // The host's domain manager must point to the running server, or code that asks it for the
    // address would go elsewhere.
    QCOMPARE(domains->getDomainUrl("quorelink"), hostsim::platformOrigin());
    PlatformAnswer held = PlatformAnswer::reply(200, "never");
    held.hold = true;
    // Held as a default rather than a scripted answer, so the 404 at the end shows that a reset
    // forgets defaults too.
    hostsim::setPlatformDefault("POST", "/s", held);
    QNetworkReply *reply = post("/s", "");
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    hostsim::reset();
    QVERIFY(!hostsim::platformServerRunning());
    QCOMPARE(hostsim::platformRequestCount(), 0);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The reply may have finished before the spy was attached, in which case no further signal
    // comes; hence the check of isFinished() first.
    QVERIFY(reply->isFinished() || finished.wait(10000));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    reply->deleteLater();
    // Started again, the script is gone.
    QVERIFY(hostsim::startPlatformServer());
    // post() asks for the origin anew, so the request reaches the restarted server even if its
    // address has changed.
    QNetworkReply *again = post("/s", "");
    QSignalSpy againDone(again, &QNetworkReply::finished);
    QVERIFY(againDone.wait(10000));
    QCOMPARE(again->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    again->deleteLater();
}

HOSTSIM_TEST_MAIN(TestPlatformServer)
#include "tst_platformserver.moc"
