// Queued access checks against the simulated AI platform answering "available": 1000 checks queued at once
// against 1000 sequential plain POSTs of the same request (its headers and body as the module sent them) to
// the same server, in the same run. The checks also report the longest gap between ticks of a 1 ms precise
// timer while they run: the GUI thread must stay responsive. Run with repetitions; no timed test.
#include "access/ksartoentryaitips.h"
#include "bench/benchargs.h"
#include "bench/benchcount.h"
#include "host/hostapplication.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/reset.h"
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

// BENCH_CHECKS overrides the count only when it parses to a positive number; unset, zero, negative
// or non-numeric values all give 1000.
const int kChecks = qEnvironmentVariableIntValue("BENCH_CHECKS") > 0
                        ? qEnvironmentVariableIntValue("BENCH_CHECKS")
                        : 1000;
const QByteArray kCanUse = "/privilege_auth/v2/can_use";

// Receives the answers of the checks. They are delivered to a slot named by the string "onAnswer",
// so the class needs Q_OBJECT and the moc include at the end, and renaming the slot means changing
// those strings too.
class Counter : public QObject
{
    Q_OBJECT
public:
    int answers = 0;
    int successes = 0;
public slots:
    void onAnswer(bool ok, const QVariantMap &)
    {
        // A failed check still counts as an answer, so the waiting loops end; the gap between
        // answers and successes then exposes it.
        ++answers;
        successes += ok ? 1 : 0;
    }
};

QVariantMap checkParams()
{
    return {{"product_name", "writer"},
            {"intention_code", "polish"},
            {"open_position", "menu"},
            {"comp", "zel"},
            {"track_id", "bench"}};
}

void startServer()
{
    hostsim::reset();
    hostsim::startPlatformServer();
    hostsim::setPlatformDefault(
        "POST", kCanUse,
        hostsim::PlatformAnswer::reply(200, R"({"result":"ok","msg":"","data":{"ai_available":true}})"));
}

// A 1 ms precise timer that keeps the longest gap between its ticks. It runs beside both cases, so that
// its own cost is on both sides of the CPU-time ratio.
class TickProbe
{
public:
    explicit TickProbe(double &maxGapMs)
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this, &maxGapMs] {
            maxGapMs = std::max(maxGapMs, m_sinceTick.nsecsElapsed() / 1e6);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_ticker.start();
    }

private:
    QElapsedTimer m_sinceTick;
    QTimer m_ticker;
};

void BM_QueuedChecks(benchmark::State &state)
{
    startServer();
    double maxGapMs = 0;
    for (auto _ : state) {
        KSartoEntryAiTips tips;
        Counter counter;
        QElapsedTimer clock;
        clock.start();
        auto probe = std::make_unique<TickProbe>(maxGapMs);
        {
            // The server's threads are counted too, on both sides.
            const BenchCounted counted;
            for (int i = 0; i < kChecks; ++i)
                tips.checkAIAccess(checkParams(), &counter, QStringLiteral("onAnswer"));
            while (counter.answers < kChecks)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        probe.reset();
        if (counter.successes != kChecks)
            state.SkipWithError("a check was not answered available");
        hostsim::clearLogs();
        hostsim::clearPlatformRequests();
    }
    state.counters["max_tick_gap_ms"] = maxGapMs;
}

void BM_PlainPosts(benchmark::State &state)
{
    startServer();
    // The request exactly as a check sends it.
    {
        KSartoEntryAiTips tips;
        Counter counter;
        tips.checkAIAccess(checkParams(), &counter, QStringLiteral("onAnswer"));
        while (counter.answers < 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const hostsim::PlatformRequest sent = hostsim::platformRequests().value(0);
    QNetworkRequest request(QUrl(hostsim::platformOrigin() + QString::fromLatin1(kCanUse)));
    for (const auto &header : sent.headers) {
        if (header.first.startsWith("X-") || header.first.startsWith("Client-") ||
            header.first == "Content-Type" || header.first == "Cookie")
            request.setRawHeader(header.first, header.second);
    }
    QNetworkAccessManager manager;
    double maxGapMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const TickProbe probe(maxGapMs);
        const BenchCounted counted;
        for (int i = 0; i < kChecks; ++i) {
            QNetworkReply *reply = manager.post(request, sent.body);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            reply->readAll();
            reply->deleteLater();
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        hostsim::clearPlatformRequests();
    }
}

BENCHMARK(BM_QueuedChecks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainPosts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    HostApplication app(argc, argv);
    // Three repetitions unless asked otherwise.
    BenchArgs args(argc, argv, {"--benchmark_repetitions=3"});
    args.initialize();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    hostsim::reset();
    return 0;
}

#include "bench_accesscheck.moc"
