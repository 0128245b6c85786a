// What a host pays at start-up, each case against its baseline: the first configuration load of a new
// manager and the steady reload against the parse of the text that a load parses, the cache replay against
// the parse of the cache text, and the library load against loading an empty Qt add-in. Every list grows
// with the entry count; decision logs off. Run with repetitions (the defaults below) and random
// interleaving; the table at the end gives the minimum, median and maximum of each ratio over the
// repetitions, each numerator paired with the denominator of its own repetition.
#include "bench/benchargs.h"
#include "bench/benchcount.h"
#include "entry/ksartoentrymgr.h"
#include "host/hostapplication.h"
#include "host/hostbizconfig.h"
#include "host/kdyxcomb.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/onlineconfig.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "tests/support/entryconfigfixture.h"
#include "tests/support/ksartoentrymgrtestaccess.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

const qint64 kEntryGroup = 60;
const QString kUser = QStringLiteral("bench-user");

QString entryId(int i)
{
    // A tenth of the entries are tab-bar entries of the four applications.
    static const char *const apps[] = {"zel", "tix", "qor", "rhe"};
    const QString app = QLatin1String(apps[i % 4]);
    return i % 10 == 0 ? QStringLiteral("%1_tabbarAIEntry%2_visible").arg(app).arg(i)
                       : QStringLiteral("%1_aiEntry%2_visible").arg(app).arg(i);
}

EntryConfigFixture makeConfig(int count)
{
    EntryConfigFixture cfg;
    EntryConfigFixture::SwitchNode node;
    for (int i = 0; i < count; ++i) {
        const QString id = entryId(i);
        cfg.allEntries.append(id);
        if (i % 4 == 1)
            cfg.embedded.append(id);
        if (i % 2 == 0) {
            node.switches.insert(id, i % 6 != 0);
            if (node.switches.size() == 10) {
                node.plugins = QStringList{QStringLiteral("kplugin%1").arg(i % 7)};
                cfg.switchNodes.append(node);
                node = {};
            }
        }
        if (i % 10 == 3)
            cfg.publicTest.append(id);
        if (i % 10 == 5)
            cfg.special.append(id);
        if (i % 10 == 7)
            cfg.noLogin.append(id);
    }
    if (!node.switches.isEmpty())
        cfg.switchNodes.append(node);
    return cfg;
}

// The bench's only calls into the manager.
namespace mgr
{
std::unique_ptr<KSartoEntryMgr> make()
{
    return std::make_unique<KSartoEntryMgr>();
}
void reload(KSartoEntryMgr &m)
{
    KSartoEntryMgrTestAccess::loadDyxCfgData(m);
}
void replay(KSartoEntryMgr &m)
{
    KSartoEntryMgrTestAccess::loadEntryVisibleFromCache(m);
}
} // namespace mgr

QString cacheKey()
{
    return QStringLiteral("ksartoentrylite/%1/entryInfoMap").arg(kUser);
}

void clearCache()
{
    hostsim::setSettingValue(QStringLiteral("plugins"), cacheKey(), QVariant());
}

// The texts a load hands to the JSON parser: the first child of each list it reads as text (the entry
// lists and the special list). The main switch, the embedded list and the switch tree it walks as trees.
QStringList parsedTexts()
{
    QStringList texts;
    KDyxcomb *centre = KDyxcomb::getInstance();
    for (const qint64 child : {40954, 45729, 45855, 50139}) {
        const KDyxcombDataPtr node = centre ? centre->getData(kEntryGroup, child) : KDyxcombDataPtr();
        const QList<KDyxcombDataPtr> children = node ? node->children() : QList<KDyxcombDataPtr>();
        if (!children.isEmpty() && children.first())
            texts.append(children.first()->toText());
    }
    return texts;
}

// As the host's JSON helper parses a text.
void parse(const QString &text)
{
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    benchmark::DoNotOptimize(doc);
}

// The brand a construction loads: the business configuration naming five logo files of a real logo's size,
// which the manager reads into data URLs. SARTO_BENCH_NO_BRAND=1 leaves it out, for a comparison.
void setUpBrand()
{
    if (qEnvironmentVariableIntValue("SARTO_BENCH_NO_BRAND"))
        return;
    const QString folder = hostsim::homeDir() + QStringLiteral("/bench-logos");
    QDir().mkpath(folder);
    QVariantMap values{{QStringLiteral("name"), QStringLiteral("Muse")},
                       {QStringLiteral("desc"), QStringLiteral("writing help")}};
    const struct {
        const char *key;
        const char *file;
        int kilobytes;
    } logos[] = {{"logo", "logo.png", 48},
                 {"mark_logo", "mark.svg", 24},
                 {"mark_logo_black", "mark_black.svg", 24},
                 {"sub_logo", "sub.png", 36},
                 {"sub_logo_black", "sub_black.png", 60}};
    for (const auto &logo : logos) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(logo.file);
        if (!QFile::exists(path)) {
            // Compressed image data is close to random bytes; an SVG is text. Each starts as its format
            // does, or the manager would skip it.
            const bool svg = QLatin1String(logo.file).endsWith(QLatin1String(".svg"));
            QByteArray bytes(logo.kilobytes * 1024, 'a');
            for (char &c : bytes)
                c = svg ? char('a' + QRandomGenerator::global()->bounded(26))
                        : char(QRandomGenerator::global()->bounded(256));
            const QByteArray head = svg ? QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\">")
                                        : QByteArray("\x89PNG\r\n\x1a\n");
            bytes.replace(0, head.size(), head);
            QFile out(path);
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
        }
        values.insert(QLatin1String(logo.key), path);
    }
    const QJsonObject config{
        {QStringLiteral("data"),
         QJsonObject{
             {QStringLiteral("values"),
              QString::fromUtf8(
                  QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact))}}}};
    hostsim::setBizConfigValue(QString::fromLatin1(corvo::cloudconfig::aiConfigSection),
                               QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
}

struct Setup {
    QByteArray json;
    QStringList loadTexts;
    QString cacheText;
    std::unique_ptr<KSartoEntryMgr> steady; // the manager the reload and the replay use
};

// The centre initialised with the configuration of this size, the user signed in; made once per size.
std::map<int, Setup> &setups()
{
    static std::map<int, Setup> bySize;
    return bySize;
}

Setup &setupFor(int count)
{
    Setup &s = setups()[count];
    if (s.json.isEmpty())
        s.json = QJsonDocument(makeConfig(count).toJson()).toJson(QJsonDocument::Compact);
    hostsim::loadDyxcombJson(QJsonDocument::fromJson(s.json).object());
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, kUser);
    hostsim::setDyxcombInitFinished(kEntryGroup, true, false);
    setUpBrand();
    if (!s.steady) {
        s.loadTexts = parsedTexts();
        clearCache();
        s.steady = mgr::make();
        s.cacheText = hostsim::settingValue(QStringLiteral("plugins"), cacheKey()).toString();
        hostsim::clearLogs();
    }
    return s;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FirstLoad(benchmark::State &state)
{
    setupFor(int(state.range(0)));
    for (auto _ : state) {
        clearCache();
        hostsim::clearLogs();
        const Clock::time_point start = Clock::now();
        std::unique_ptr<KSartoEntryMgr> m;
        {
            const BenchCounted counted;
            m = mgr::make();
        }
        state.SetIterationTime(secondsSince(start));
    }
    hostsim::clearLogs();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Reload(benchmark::State &state)
{
    Setup &s = setupFor(int(state.range(0)));
    mgr::reload(*s.steady);
    int n = 0;
    for (auto _ : state) {
        {
            const BenchCounted counted;
            mgr::reload(*s.steady);
        }
        if (++n % 16 == 0)
            hostsim::clearLogs();
    }
    hostsim::clearLogs();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A reload after one list's text changed: the all-entry list alternates between two texts of the same size
// (its last id's last character flipped), the cost of a real configuration change beside the steady reload.
// The centre's node is replaced outside the timed part; both ids are stored before, so that every iteration
// does the same work.
void BM_ReloadOneChanged(benchmark::State &state)
{
    const int count = int(state.range(0));
    Setup &s = setupFor(count);
    const QStringList ids = makeConfig(count).allEntries;
    QStringList flipped = ids;
    QString &last = flipped.last();
    last[last.size() - 1] =
        last.at(last.size() - 1) == QLatin1Char('e') ? QLatin1Char('f') : QLatin1Char('e');
    const QJsonObject lists[] = {EntryConfigFixture::entryListNode(flipped),
                                 EntryConfigFixture::entryListNode(ids)};
    for (const QJsonObject &list : lists) {
        hostsim::setDyxcombChild(kEntryGroup, 40954, list, false);
        mgr::reload(*s.steady);
    }
    int n = 0;
    for (auto _ : state) {
        hostsim::setDyxcombChild(kEntryGroup, 40954, lists[n % 2], false);
        const Clock::time_point start = Clock::now();
        {
            const BenchCounted counted;
            mgr::reload(*s.steady);
        }
        state.SetIterationTime(secondsSince(start));
        if (++n % 16 == 0)
            hostsim::clearLogs();
    }
    // Back to the setup's list, for the other cases.
    hostsim::setDyxcombChild(kEntryGroup, 40954, lists[1], false);
    mgr::reload(*s.steady);
    hostsim::clearLogs();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadParse(benchmark::State &state)
{
    const QStringList texts = setupFor(int(state.range(0))).loadTexts;
    for (auto _ : state) {
        const BenchCounted counted;
        for (const QString &text : texts)
            parse(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CacheReplay(benchmark::State &state)
{
    Setup &s = setupFor(int(state.range(0)));
    hostsim::setSettingValue(QStringLiteral("plugins"), cacheKey(), s.cacheText);
    for (auto _ : state) {
        const BenchCounted counted;
        mgr::replay(*s.steady);
    }
    hostsim::clearLogs();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CacheParse(benchmark::State &state)
{
    const QString text = setupFor(int(state.range(0))).cacheText;
    for (auto _ : state) {
        const BenchCounted counted;
        parse(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The demo's entry configuration, for the load with the demo's set-up.
QJsonObject demoEntryConfig()
{
    QFile file(QStringLiteral(SARTO_DEMO_ENTRY_CONFIG));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Load, resolve, construct (the add-in builds its manager at load), timed; the unload is not. Run in a
// fresh process, as at a host's start-up: OpenSSL is never unmapped once loaded (it is marked
// NODELETE), so a second load in one process would not pay for it. By default the centre is not yet
// initialised and the cache empty, so the add-in's manager only registers and waits; with the demo's
// set-up the centre is up with the demo's entries, so the first configuration load runs inside the load.
double loadOnce(const QString &path, bool demoSetup)
{
    hostsim::loadDyxcombJson(demoSetup ? demoEntryConfig() : makeConfig(50).toJson());
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, kUser);
    hostsim::setDyxcombInitFinished(kEntryGroup, demoSetup, false);
    if (!demoSetup)
        setUpBrand();
    // The simulated installation is laid out on first use, copying files: a host is installed before it
    // starts, so that is not part of the load.
    hostsim::rootDir();
    QLibrary library(path);
    const Clock::time_point start = Clock::now();
    QObject *object = nullptr;
    {
        const BenchCounted counted;
        const bool loaded = library.load();
        auto get =
            loaded ? reinterpret_cast<QObject *(*)()>(library.resolve("getSartoEntryObject")) : nullptr;
        object = get ? get() : nullptr;
    }
    const double seconds = secondsSince(start);
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return -1;
    }
    library.unload();
    return seconds;
}

// The longest gap between ticks of a 1 ms precise timer while a tick loads the add-in, the centre
// initialised so that the construction makes the first configuration load: the stall the host's GUI thread
// sees at start-up. In milliseconds; negative when the load failed.
double loadGapOnce(const QString &path)
{
    hostsim::loadDyxcombJson(makeConfig(500).toJson());
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, kUser);
    hostsim::setDyxcombInitFinished(kEntryGroup, true, false);
    setUpBrand();
    hostsim::rootDir();
    QLibrary library(path);
    QObject *object = nullptr;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    Clock::time_point last = Clock::now();
    double longest = 0;
    int ticks = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (++ticks == 10) {
            auto get = library.load()
                           ? reinterpret_cast<QObject *(*)()>(library.resolve("getSartoEntryObject"))
                           : nullptr;
            object = get ? get() : nullptr;
            if (!object)
                loop.quit();
        } else if (ticks == 60) {
            loop.quit();
        }
    });
    probe.start();
    last = Clock::now();
    loop.exec();
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return -1;
    }
    library.unload();
    return longest;
}

const char *const kLoadOnceFlag = "--load-once";
const char *const kLoadOnceDemoFlag = "--load-once-demo";
const char *const kLoadGapFlag = "--load-gap";

// This program run again with flag and path: the figure it prints, or 0 when it failed.
double inChild(const char *flag, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(flag), path});
    const bool finished = child.waitForFinished(60000);
    const double figure = child.readAllStandardOutput().trimmed().toDouble();
    return finished && child.exitCode() == 0 && figure > 0 ? figure : 0;
}

void libraryLoad(benchmark::State &state, const QString &path, const char *flag = kLoadOnceFlag)
{
    for (auto _ : state) {
        const double seconds = inChild(flag, path);
        if (seconds <= 0) {
            state.SkipWithError("the loading process failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

QString addinPath()
{
    const QString path = qEnvironmentVariable("SARTO_BENCH_ADDIN");
    return path.isEmpty() ? QStringLiteral(SARTO_ADDIN_PATH) : path;
}

void BM_LibraryLoad(benchmark::State &state)
{
    libraryLoad(state, addinPath());
}

void BM_EmptyAddinLoad(benchmark::State &state)
{
    libraryLoad(state, QStringLiteral(SARTO_EMPTY_ADDIN_PATH));
}

void BM_LibraryLoadDemo(benchmark::State &state)
{
    libraryLoad(state, addinPath(), kLoadOnceDemoFlag);
}

// In a fresh process for the same reason as the load itself.
void BM_LibraryLoadGap(benchmark::State &state)
{
    double longest = 0;
    for (auto _ : state) {
        const double ms = inChild(kLoadGapFlag, addinPath());
        if (ms <= 0) {
            state.SkipWithError("the loading process failed");
            break;
        }
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["max_tick_gap_ms"] = longest;
}

} // namespace

#define SARTO_SIZES ->Arg(50)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_FirstLoad) SARTO_SIZES->UseManualTime();
BENCHMARK(BM_Reload) SARTO_SIZES;
BENCHMARK(BM_ReloadOneChanged)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_LoadParse) SARTO_SIZES;
BENCHMARK(BM_CacheReplay) SARTO_SIZES;
BENCHMARK(BM_CacheParse) SARTO_SIZES;
BENCHMARK(BM_LibraryLoad)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_EmptyAddinLoad)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_LibraryLoadDemo)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_LibraryLoadGap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

namespace
{

// Keeps each repetition's time per iteration, for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // (function, argument) → seconds per iteration, by repetition
    std::map<std::pair<std::string, std::string>, std::map<int64_t, double>> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                times[{run.run_name.function_name, run.run_name.args}][run.repetition_index] =
                    run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const std::string &label, const std::string &num, const std::string &den,
                    const std::string &arg) const
    {
        const auto n = times.find({num, arg});
        const auto d = times.find({den, arg});
        if (n == times.end() || d == times.end())
            return;
        std::vector<double> ratios;
        for (const auto &[rep, seconds] : n->second) {
            const auto other = d->second.find(rep);
            if (other != d->second.end() && other->second > 0)
                ratios.push_back(seconds / other->second);
        }
        if (ratios.empty())
            return;
        std::sort(ratios.begin(), ratios.end());
        const size_t m = ratios.size() / 2;
        const double median = ratios.size() % 2 ? ratios[m] : (ratios[m - 1] + ratios[m]) / 2;
        std::printf("%-30s %7s %8.2f %8.2f %8.2f %5zu\n", label.c_str(), arg.empty() ? "-" : arg.c_str(),
                    ratios.front(), median, ratios.back(), ratios.size());
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    HostApplication app(argc, argv);
    hostsim::reset();
    hostsim::setLogRecording(false);
    if (argc == 3 && std::string(argv[1]) == kLoadGapFlag) {
        const double ms = loadGapOnce(QString::fromLocal8Bit(argv[2]));
        std::printf("%.3f\n", ms);
        hostsim::reset();
        return ms > 0 ? 0 : 1;
    }
    if (argc == 3 && (std::string(argv[1]) == kLoadOnceFlag || std::string(argv[1]) == kLoadOnceDemoFlag)) {
        const double seconds =
            loadOnce(QString::fromLocal8Bit(argv[2]), std::string(argv[1]) == kLoadOnceDemoFlag);
        std::printf("%.9f\n", seconds);
        hostsim::reset();
        return seconds > 0 ? 0 : 1;
    }
    for (int p = 0; p < 7; ++p)
        hostsim::setPluginState(QStringLiteral("kplugin%1").arg(p), 3);

    BenchArgs args(argc, argv, {"--benchmark_repetitions=10", "--benchmark_enable_random_interleaving=true"});
    args.initialize();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-30s %7s %8s %8s %8s %5s\n", "ratio", "entries", "min", "median", "max", "reps");
    for (const char *arg : {"50", "500", "5000", "50000"}) {
        reporter.printRatio("first load / parse", "BM_FirstLoad", "BM_LoadParse", arg);
        reporter.printRatio("steady reload / parse", "BM_Reload", "BM_LoadParse", arg);
        reporter.printRatio("one-change reload / parse", "BM_ReloadOneChanged", "BM_LoadParse", arg);
        reporter.printRatio("cache replay / cache parse", "BM_CacheReplay", "BM_CacheParse", arg);
    }
    reporter.printRatio("library load / empty add-in", "BM_LibraryLoad", "BM_EmptyAddinLoad", "");
    reporter.printRatio("demo set-up load / empty add-in", "BM_LibraryLoadDemo", "BM_EmptyAddinLoad", "");
    for (const auto &[n, s] : setups()) {
        int parsed = 0;
        for (const QString &text : s.loadTexts)
            parsed += text.size();
        std::printf("%6d entries: a load parses %d of the configuration's %d characters (%.0f %%)\n", n,
                    parsed, int(s.json.size()), 100.0 * parsed / s.json.size());
    }
    hostsim::reset();
    return 0;
}
