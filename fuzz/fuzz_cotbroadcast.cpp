// The suite's reasoning-display broadcast into stores of two applications: a variant map of mixed value
// types built from the input through onBroadCastEx, and the input's text through onBroadCastExV7. The map's
// input is NUL-separated pairs of key and value; a value's first byte gives its type. Whatever comes in, a
// store's version never goes back, nothing is written or sent on, and the count of switches on stays whole.
#include "entry/kcotstatusmanager.h"
#include "fuzzapplication.h"
#include "host/hostapplication.h"
#include "hostsim/control/account.h"
#include "hostsim/control/cloudservice.h"
#include "hostsim/control/configstore.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "tests/support/cotstatustestaccess.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using Access = KCotStatusTestAccess;

void fail(const char *what)
{
    std::fprintf(stderr, "broadcast: %s\n", what);
    std::abort();
}

void startHost()
{
    fuzzApplication("fuzz_cotbroadcast");
    hostsim::reset();
    hostsim::setLogRecording(false);
    hostsim::signIn(QStringLiteral("fuzz-user"), QStringLiteral("fuzz-session"));
}

QVariant valueOf(const QByteArray &text, int depth);

// Pairs of key and value, up to a small nesting depth for maps inside maps.
QVariantMap mapOf(const QList<QByteArray> &parts, int depth)
{
    QVariantMap map;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        map.insert(QString::fromUtf8(parts[i]), valueOf(parts[i + 1], depth));
    return map;
}

QVariant valueOf(const QByteArray &text, int depth)
{
    if (text.isEmpty())
        return QVariant();
    const QByteArray rest = text.mid(1);
    const QString restText = QString::fromUtf8(rest);
    switch (text[0]) {
    case 'i':
        return rest.toLongLong();
    case 'u':
        return rest.toULongLong();
    case 'd':
        return rest.toDouble();
    case 'b':
        return rest == "1" || rest == "true";
    case 'y':
        return rest;
    case 'l':
        return restText.split(QLatin1Char(','));
    case 'm':
        return depth < 3 ? QVariant(mapOf(rest.split('\x01'), depth + 1)) : QVariant();
    case 'n':
        return QVariant();
    default:
        return restText;
    }
}

struct Snapshot {
    quint64 version = 0;
    QMap<QString, bool> status;
};

Snapshot snapshot(const KAppCotStatusManager &store)
{
    return {store.version(), Access::keyStatus(store)};
}

void check(const KAppCotStatusManager &store, const Snapshot &before)
{
    if (store.version() < before.version)
        fail("a version went back");
    if (store.version() == before.version && Access::keyStatus(store) != before.status)
        fail("switches changed without a newer version");
    if (Access::enabledCount(store) != Access::keyStatus(store).values().count(true))
        fail("the count of switches on is off");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startHost();
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));

    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys(QStringLiteral("zel"), QStringLiteral("A"), QStringLiteral("c1"));
    mgr.insertCotStatusMgrKeys(QStringLiteral("rhe"), QStringLiteral("ai_insight"), QStringLiteral("c2"));
    mgr.setCotStatus(QStringLiteral("zel"), QStringLiteral("A"), true);
    const QList<KAppCotStatusManager *> stores = {mgr.appManager(QStringLiteral("zel"), false),
                                                  mgr.appManager(QStringLiteral("rhe"), false)};
    for (KAppCotStatusManager *store : stores)
        if (!store)
            fail("no store for a known application");
    const int writes = hostsim::configStoreWriteCount();
    const int calls = hostsim::cloudServiceCalls().size();

    QList<Snapshot> before;
    for (KAppCotStatusManager *store : stores)
        before << snapshot(*store);
    const QList<QByteArray> parts = input.split('\0');
    // A leading '#' sends the map inside a list: not a map, so not a broadcast.
    const QVariant variant = mapOf(parts, 0);
    mgr.onBroadCastEx(input.startsWith('#') ? QVariant(QVariantList{variant}) : variant);
    for (int i = 0; i < stores.size(); ++i)
        check(*stores[i], before[i]);

    before.clear();
    for (KAppCotStatusManager *store : stores)
        before << snapshot(*store);
    mgr.onBroadCastExV7(QString::fromUtf8(input));
    for (int i = 0; i < stores.size(); ++i)
        check(*stores[i], before[i]);

    if (hostsim::configStoreWriteCount() != writes || hostsim::cloudServiceCalls().size() != calls)
        fail("a remote change was written or sent on");
    return 0;
}
