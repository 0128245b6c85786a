// The full configuration load and the cache replay of the AI entries against the plain JSON parse of the
// same configuration, at growing entry counts. Every list grows with the entry count; decision logs off.
#include "entry/ksartoentrymgr.h"
#include "host/hostapplication.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reset.h"
#include "tests/support/entryconfigfixture.h"
#include "tests/support/ksartoentrymgrtestaccess.h"
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace
{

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

struct Setup {
    QByteArray json;
    std::unique_ptr<KSartoEntryMgr> mgr;
};

// One configuration and one manager per size, made outside the timed loops.
Setup &setupFor(int count)
{
    static std::map<int, Setup> setups;
    Setup &s = setups[count];
    if (!s.mgr) {
        hostsim::reset();
        hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, QStringLiteral("bench-user"));
        for (int p = 0; p < 7; ++p)
            hostsim::setPluginState(QStringLiteral("kplugin%1").arg(p), 3);
        const QJsonObject config = makeConfig(count).toJson();
        s.json = QJsonDocument(config).toJson(QJsonDocument::Compact);
        hostsim::loadDyxcombJson(config);
        hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
        hostsim::setDyxcombInitFinished(60, false);
        s.mgr = std::make_unique<KSartoEntryMgr>();
        hostsim::setDyxcombInitFinished(60, true, false);
    }
    hostsim::loadDyxcombJson(QJsonDocument::fromJson(s.json).object());
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, QStringLiteral("bench-user"));
    return s;
}

void BM_LoadDyxCfgData(benchmark::State &state)
{
    Setup &s = setupFor(int(state.range(0)));
    KSartoEntryMgrTestAccess::loadDyxCfgData(*s.mgr);
    int n = 0;
    for (auto _ : state) {
        KSartoEntryMgrTestAccess::loadDyxCfgData(*s.mgr);
        if (++n % 16 == 0)
            hostsim::clearLogs();
    }
    hostsim::clearLogs();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ParseConfigJson(benchmark::State &state)
{
    const QByteArray json = setupFor(int(state.range(0))).json;
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(json);
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CacheReplay(benchmark::State &state)
{
    Setup &s = setupFor(int(state.range(0)));
    KSartoEntryMgrTestAccess::loadDyxCfgData(*s.mgr); // writes the cache of this size
    hostsim::clearLogs();
    for (auto _ : state)
        KSartoEntryMgrTestAccess::loadEntryVisibleFromCache(*s.mgr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_LoadDyxCfgData)->Arg(50)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseConfigJson)->Arg(50)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheReplay)->Arg(50)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    HostApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    hostsim::reset();
    return 0;
}
