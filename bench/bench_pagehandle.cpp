// What a page pays per call against the host calling the manager itself: getEntryVisible through the
// extension object's invoke against QMetaObject::invokeMethod on the manager, and getInteranetDeepseekConfig
// against getIntranetDeepseekConfig(int&). One real manager with loaded entries; the core's strict mode off.
// The argument block is made outside the loop, the result released inside it.
#include "bench/benchargs.h"
#include "bench/benchcount.h"
#include "entry/ksartoentrymgr.h"
#include "host/hostapplication.h"
#include "host/hostjsapiutil.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/jscore.h"
#include "hostsim/control/reset.h"
#include "pageapi/kjobjsartoentry.h"
#include "pageapi/values/kjsvariant.h"
#include "platform/oleautocounts.h"
#include "tests/support/entryconfigfixture.h"
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Must be one of the entries that page() configures, numbered 0 to 49, for the lookup to hit a
// loaded entry.
const QString kEntry = QStringLiteral("zel_aiEntry7_visible");
const JsCallContext kPage{1, 1};

struct Page {
    std::unique_ptr<KSartoEntryMgr> manager;
    IJSExtentionObject *object = nullptr;
};

// Builds the shared manager and extension object on the first call and returns the same pair
// afterwards, so the page and direct cases measure one manager. The first caller pays for the
// set-up, which is why each benchmark calls this before its loop.
Page &page()
{
    static Page p;
    if (!p.manager) {
        EntryConfigFixture cfg;
        for (int i = 0; i < 50; ++i)
            cfg.allEntries.append(QStringLiteral("zel_aiEntry%1_visible").arg(i));
        hostsim::loadDyxcombJson(cfg.toJson());
        hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
        hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, QStringLiteral("bench-user"));
        // The configuration, feature and account are in place before the centre is marked
        // finished, and all of it precedes the manager, so that the manager can load its entries
        // while it is constructed.
        hostsim::setDyxcombInitFinished(60, true, false);
        p.manager = std::make_unique<KSartoEntryMgr>();
        createExtensionObject(nullptr, nullptr);
        // The object is picked up from the simulator's list of registered objects, so this must
        // directly follow its creation: a later registration would become the last one.
        p.object = hostsim::jsRegisteredObjects().last().object;
        p.object->getMethodTable(nullptr, nullptr);
        p.object->attachEventHost();
    }
    return p;
}

// One call before the timed ones: the first call of a kind finds its methods and binds its symbols, which a
// page pays once, and the one counted iteration under callgrind would otherwise be that call.
template <typename Call> void timeCalls(benchmark::State &state, Call call)
{
    call();
    for (auto _ : state) {
        const BenchCounted counted;
        call();
    }
}

void BM_PageGetEntryVisible(benchmark::State &state)
{
    Page &p = page();
    KJSVariantList args{HostJsApiUtil::ConvertQVariantToJSVariant(QVariantMap{{"entryId", kEntry}})};
    JsArgs jsArgs{std::int64_t(args.size()), args.data()};
    const std::int64_t id = hostsim::jsMemberId(QStringLiteral("getEntryVisible"));
    timeCalls(state, [&] {
        KJSVariant result, error;
        benchmark::DoNotOptimize(p.object->invoke(&kPage, id, &jsArgs, &result, nullptr, &error));
        result.clear();
    });
}
BENCHMARK(BM_PageGetEntryVisible);

void BM_DirectGetEntryVisible(benchmark::State &state)
{
    Page &p = page();
    timeCalls(state, [&] {
        bool visible = false;
        QMetaObject::invokeMethod(p.manager.get(), "getEntryVisible", Q_RETURN_ARG(bool, visible),
                                  Q_ARG(QString, kEntry));
        benchmark::DoNotOptimize(visible);
    });
}
BENCHMARK(BM_DirectGetEntryVisible);

void BM_PageDeepseekConfig(benchmark::State &state)
{
    Page &p = page();
    JsArgs none{0, nullptr};
    const std::int64_t id = hostsim::jsMemberId(QStringLiteral("getInteranetDeepseekConfig"));
    timeCalls(state, [&] {
        KJSVariant result, error;
        benchmark::DoNotOptimize(p.object->invoke(&kPage, id, &none, &result, nullptr, &error));
        result.clear();
    });
}
BENCHMARK(BM_PageDeepseekConfig);

void BM_DirectDeepseekConfig(benchmark::State &state)
{
    Page &p = page();
    timeCalls(state, [&] {
        int displayType = 2;
        QMetaObject::invokeMethod(p.manager.get(), "getIntranetDeepseekConfig", Q_ARG(int &, displayType));
        benchmark::DoNotOptimize(displayType);
    });
}
BENCHMARK(BM_DirectDeepseekConfig);

// Keeps the time per iteration of each benchmark so that ratios can be printed once all have run.
// With repetitions, a later run overwrites the earlier one, so the last repetition is the one
// used.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char *label, const char *num, const char *den)
    {
        // Prints nothing when either benchmark did not run, for example because a filter left it
        // out. With 900 ns against 300 ns it prints 3.00.
        if (seconds.count(num) && seconds.count(den) && seconds[den] > 0)
            std::printf("%-45s %6.2f\n", label, seconds[num] / seconds[den]);
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    HostApplication app(argc, argv);
    hostsim::reset();
    oleauto::setStrict(false);
    // Repetitions, interleaved, unless asked otherwise: the report gives each ratio's spread.
    BenchArgs args(argc, argv, {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true"});
    args.initialize();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.ratio("page getEntryVisible / direct", "BM_PageGetEntryVisible", "BM_DirectGetEntryVisible");
    reporter.ratio("page getInteranetDeepseekConfig / direct", "BM_PageDeepseekConfig",
                   "BM_DirectDeepseekConfig");
    hostsim::closeJsObjects();
    page().manager.reset();
    hostsim::reset();
    return 0;
}
