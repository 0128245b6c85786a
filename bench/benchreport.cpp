// Reads the Google Benchmark JSON files of one bench run (a folder of <program>.json) and prints each
// performance ratio beside its goal. Ratios pair a numerator and a denominator of the same repetition, so an
// interleaved run gives one ratio per repetition: minimum, median and maximum are printed.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Filled by readRuns and read by the three report sections. The outer key names a case, the inner
// one a repetition, so two cases' figures can be matched repetition by repetition. Counters keep
// no repetition number, as they are only summarised and not divided by one another.
struct Runs {
    // (function, argument) -> repetition -> seconds per iteration
    QMap<QPair<QString, QString>, QMap<int, double>> seconds;
    // the same for the benchmark thread's CPU time
    QMap<QPair<QString, QString>, QMap<int, double>> cpuSeconds;
    // (function, counter) -> values of every repetition
    QMap<QPair<QString, QString>, std::vector<double>> counters;
};

// Factor that turns a figure in the given unit into seconds: 250 with "us" becomes 250 * 1e-6 =
// 0.00025. Any other text, "s" or empty included, leaves the figure as it is.
double unitSeconds(const QString &unit)
{
    if (unit == QLatin1String("ns"))
        return 1e-9;
    if (unit == QLatin1String("us"))
        return 1e-6;
    if (unit == QLatin1String("ms"))
        return 1e-3;
    return 1;
}

// Missing or unreadable: the program was not built or did not run.
bool readRuns(const QString &path, Runs &runs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Text that is not valid JSON gives an empty object here, so the test for "benchmarks" below
    // also catches a truncated or empty file.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (!root.contains(QLatin1String("benchmarks")))
        return false;
    // Numeric fields that belong to the report format. Any other number in a run is kept as a
    // counter, so a numeric field missing from this list would turn up among the counters.
    static const QStringList known{QStringLiteral("name"),
                                   QStringLiteral("family_index"),
                                   QStringLiteral("run_name"),
                                   QStringLiteral("run_type"),
                                   QStringLiteral("repetitions"),
                                   QStringLiteral("repetition_index"),
                                   QStringLiteral("threads"),
                                   QStringLiteral("iterations"),
                                   QStringLiteral("real_time"),
                                   QStringLiteral("cpu_time"),
                                   QStringLiteral("time_unit"),
                                   QStringLiteral("items_per_second"),
                                   QStringLiteral("per_family_instance_index")};
    for (const QJsonValue &value : root.value(QLatin1String("benchmarks")).toArray()) {
        const QJsonObject run = value.toObject();
        // With repetitions the output also holds mean, median and similar aggregate rows. Taken
        // in, they would pass for measured repetitions; a row without an index would even land on
        // repetition 0.
        if (run.value(QLatin1String("run_type")).toString() != QLatin1String("iteration") ||
            run.value(QLatin1String("error_occurred")).toBool())
            continue;
        // "BM_Reload/500" or "BM_FirstLoad/500/manual_time": the function and its numeric argument.
        const QStringList parts = run.value(QLatin1String("run_name")).toString().split(QLatin1Char('/'));
        const QString function = parts.value(0);
        // A second part that is no number, as in "BM_X/manual_time", leaves the argument empty,
        // which is the key that ratio's default argument looks up.
        bool numeric = false;
        parts.value(1).toLongLong(&numeric);
        const QString arg = numeric ? parts.value(1) : QString();
        const int rep = run.value(QLatin1String("repetition_index")).toInt();
        const double unit = unitSeconds(run.value(QLatin1String("time_unit")).toString());
        // Parts after the second are not in the key, so two cases that differ only there share a
        // slot and the later row replaces the earlier one.
        runs.seconds[{function, arg}][rep] = run.value(QLatin1String("real_time")).toDouble() * unit;
        runs.cpuSeconds[{function, arg}][rep] = run.value(QLatin1String("cpu_time")).toDouble() * unit;
        for (auto it = run.begin(); it != run.end(); ++it) {
            if (it.value().isDouble() && !known.contains(it.key()))
                runs.counters[{function, it.key()}].push_back(it.value().toDouble());
        }
    }
    return true;
}

// A count of 0 means that there was nothing to measure. The other fields are then placeholders,
// and printRow prints no numbers from them.
struct Spread {
    double min = 0, median = 0, max = 0;
    int count = 0;
};

// Takes its own copy because it sorts. For {4, 1, 3, 2} the middle index is 2 and the median (2 +
// 3) / 2 = 2.5; for {3, 1, 2} it is index 1, so 2.
Spread spreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t m = values.size() / 2;
    s.min = values.front();
    s.max = values.back();
    s.median = values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
    s.count = int(values.size());
    return s;
}

using Figures = QMap<QPair<QString, QString>, QMap<int, double>>;

// Divides within each repetition first and summarises afterwards, so a slow spell that hits both
// cases of a repetition largely cancels out. Numerators 6 and 9 over denominators 2 and 3 give 3
// and 3. A missing case leaves the spread empty.
Spread ratioOf(const Figures &figures, const QString &num, const QString &den, const QString &arg)
{
    const auto n = figures.constFind({num, arg});
    const auto d = figures.constFind({den, arg});
    std::vector<double> ratios;
    if (n != figures.cend() && d != figures.cend()) {
        for (auto it = n->cbegin(); it != n->cend(); ++it) {
            const auto other = d->constFind(it.key());
            // A repetition that only one side has, or whose denominator is zero, is dropped and
            // lowers the count.
            if (other != d->cend() && *other > 0)
                ratios.push_back(*it / *other);
        }
    }
    return spreadOf(ratios);
}

Spread ratio(const Runs &runs, const QString &num, const QString &den, const QString &arg = QString())
{
    return ratioOf(runs.seconds, num, den, arg);
}

// goal: the median must be at most (or, strict, under) this; 0 for none.
void printRow(const char *label, const QString &arg, const Spread &s, double goal, bool strict = false)
{
    const QString goalText =
        goal <= 0 ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(strict ? "<" : "<=").arg(goal);
    if (!s.count) {
        std::printf("  %-40s %7s %8s %8s %8s %9s  no figures\n", label, arg.isEmpty() ? "-" : qPrintable(arg),
                    "", "", "", qPrintable(goalText));
        return;
    }
    // At exactly 16 with a goal of 16, a strict row is missed and an ordinary one is met. Without
    // a goal the result is unused and the verdict stays blank.
    const bool met = strict ? s.median < goal : s.median <= goal;
    std::printf("  %-40s %7s %8.2f %8.2f %8.2f %9s  %s\n", label, arg.isEmpty() ? "-" : qPrintable(arg),
                s.min, s.median, s.max, qPrintable(goalText),
                goal <= 0 ? ""
                : met     ? "met"
                          : "missed");
}

void printNotBuilt(const char *what, const char *program)
{
    std::printf("%s: not built (%s)\n", what, program);
}

void printHeader(const char *what)
{
    std::printf("%s\n  %-40s %7s %8s %8s %8s %9s\n", what, "ratio", "entries", "min", "median", "max",
                "goal");
}

// An instruction-count folder holds one iteration per case: its ratios are of instructions, and times of
// threads other than the counted ones mean nothing there.
bool s_instructions = false;

// Returns the bytes by value: callers use constData() within the same full expression, since a
// pointer kept longer would dangle.
QByteArray title(const char *what)
{
    return s_instructions ? QByteArray(what) + " (callgrind instructions, one iteration per case)"
                          : QByteArray(what);
}

void entryLoad(const QDir &dir)
{
    Runs runs;
    if (!readRuns(dir.filePath(QStringLiteral("bench_entryload.json")), runs)) {
        printNotBuilt(title("P0 library load, P1 configuration load").constData(), "bench_entryload");
        return;
    }
    printHeader(title("P0 library load, P1 configuration load").constData());
    // The order matters: the rows below pick 500 and 5000 by index 1 and 2.
    const QStringList sizes{QStringLiteral("50"), QStringLiteral("500"), QStringLiteral("5000"),
                            QStringLiteral("50000")};
    const struct {
        const char *label;
        const char *num;
        const char *den;
        // Applies to the 500-entry row alone. Being above 0 also gives the case its growth goal
        // further down.
        double goalAt500;
    } rows[] = {{"first load / parse of its text", "BM_FirstLoad", "BM_LoadParse", 3},
                {"steady reload / parse of its text", "BM_Reload", "BM_LoadParse", 3},
                {"cache replay / parse of the cache", "BM_CacheReplay", "BM_CacheParse", 0}};
    for (const auto &row : rows) {
        for (const QString &size : sizes)
            printRow(row.label, size, ratio(runs, QLatin1String(row.num), QLatin1String(row.den), size),
                     size == QLatin1String("500") ? row.goalAt500 : 0);
    }
    // A reload after one list changed, beside the steady one: no goal.
    for (const QString &size : {sizes[1], sizes[2]})
        printRow("reload after one change / parse", size,
                 ratio(runs, "BM_ReloadOneChanged", "BM_LoadParse", size), 0);
    // The growth from 500 to 5000 entries, median against median.
    for (const auto &row : rows) {
        const Spread at500 = ratio(runs, QLatin1String(row.num), QLatin1String(row.den), sizes[1]);
        const Spread at5000 = ratio(runs, QLatin1String(row.num), QLatin1String(row.den), sizes[2]);
        Spread growth;
        if (at500.count && at5000.count && at500.median > 0) {
            // Both medians are already relative to parsing the same size, so cost that grows in
            // step with parsing gives 1. Medians of 2.0 at 500 and 2.6 at 5000 give 1.3, within
            // the goal of 1.5.
            growth.min = growth.median = growth.max = at5000.median / at500.median;
            growth.count = 1;
        }
        printRow(qPrintable(QStringLiteral("%1, 5000 vs 500").arg(QLatin1String(row.num).mid(3))), {}, growth,
                 row.goalAt500 > 0 ? 1.5 : 0);
    }
    printRow("P0 library load / empty add-in", {}, ratio(runs, "BM_LibraryLoad", "BM_EmptyAddinLoad"), 4);
    printRow("P0 demo set-up load / empty add-in", {}, ratio(runs, "BM_LibraryLoadDemo", "BM_EmptyAddinLoad"),
             4);
    // The counter is read directly in milliseconds, without the unit conversion that times get.
    const auto gap = runs.counters.constFind({QStringLiteral("BM_LibraryLoadGap"), "max_tick_gap_ms"});
    if (gap != runs.counters.cend() && !s_instructions)
        printRow("P4 longest timer gap, library load (ms)", {}, spreadOf(*gap), 16, true);
}

void pageCall(const QDir &dir)
{
    Runs runs;
    if (!readRuns(dir.filePath(QStringLiteral("bench_pagehandle.json")), runs)) {
        printNotBuilt(title("P2 page call").constData(), "bench_pagehandle");
        return;
    }
    printHeader(title("P2 page call").constData());
    // Each BM_Page<Call> against BM_Direct<Call>, the same manager method invoked by name.
    bool any = false;
    // Pairs are found by name, so a new BM_Page case with its BM_Direct partner gets a row without
    // a change here. "BM_Page" has 7 characters, hence mid(7).
    for (auto it = runs.seconds.cbegin(); it != runs.seconds.cend(); ++it) {
        const QString &function = it.key().first;
        if (!function.startsWith(QLatin1String("BM_Page")))
            continue;
        const QString direct = QStringLiteral("BM_Direct") + function.mid(7);
        printRow(qPrintable(function.mid(7) + QStringLiteral(": page / direct")), it.key().second,
                 ratio(runs, function, direct, it.key().second), 3);
        // Set for a page case without a partner too; its row then reads "no figures".
        any = true;
    }
    if (!any)
        std::printf("  no BM_Page<call> / BM_Direct<call> pairs in its output\n");
}

void accessCheck(const QDir &dir)
{
    Runs runs;
    if (!readRuns(dir.filePath(QStringLiteral("bench_accesscheck.json")), runs)) {
        printNotBuilt(title("P3 access checks, P4 timer gap during them").constData(), "bench_accesscheck");
        return;
    }
    printHeader(title("P3 access checks, P4 timer gap during them").constData());
    printRow("queued checks / plain POSTs", {}, ratio(runs, "BM_QueuedChecks", "BM_PlainPosts"),
             s_instructions ? 0 : 1.2);
    // The rows below rest on CPU time and a timer, which an instruction count cannot supply.
    if (s_instructions)
        return;
    // The GUI thread's CPU time: the server's threads are not in it.
    printRow("queued checks / plain POSTs, CPU time", {},
             ratioOf(runs.cpuSeconds, QStringLiteral("BM_QueuedChecks"), QStringLiteral("BM_PlainPosts"), {}),
             2);
    const auto gap = runs.counters.constFind({QStringLiteral("BM_QueuedChecks"), "max_tick_gap_ms"});
    // A missing counter still gets its row, with an empty spread.
    printRow("P4 longest timer gap, checks (ms)", {}, gap == runs.counters.cend() ? Spread() : spreadOf(*gap),
             16, true);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the sections run, as they read it for titles, goals and skipped rows.
    s_instructions = argc == 3 && QByteArray(argv[1]) == "--instructions";
    if (argc != 2 && !s_instructions) {
        std::fprintf(stderr, "usage: %s [--instructions] <folder of Google Benchmark JSON files>\n", argv[0]);
        return 2;
    }
    // The folder is the last argument in both accepted forms.
    const QDir dir(QString::fromLocal8Bit(argv[argc - 1]));
    entryLoad(dir);
    pageCall(dir);
    accessCheck(dir);
    // Missed goals and absent files show only in the printed text, not in the exit status.
    return 0;
}
