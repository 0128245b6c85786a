// The AI server's available-models answer applied to a store with registered keys and codes. The first byte
// picks the question (bit 0: all codes) and whether "error_code" comes as text (bit 1); the rest is the
// "error_code" and the "data" text, separated by a NUL byte. Whatever the answer, the store answers its
// own question at most once, keeps its counts whole and registers no key it was not given.
#include "entry/kcotstatusmanager.h"
#include "fuzzapplication.h"
#include "host/hostapplication.h"
#include "hostsim/control/account.h"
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
    std::fprintf(stderr, "available models: %s\n", what);
    std::abort();
}

void startHost()
{
    fuzzApplication("fuzz_availablemodels");
    hostsim::reset();
    hostsim::setLogRecording(false);
    hostsim::signIn(QStringLiteral("fuzz-user"), QStringLiteral("fuzz-session"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    startHost();
    const bool getAll = data[0] & 1;
    const bool codeAsText = data[0] & 2;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const int cut = rest.indexOf('\0');
    const QString codeText = QString::fromUtf8(cut < 0 ? QByteArray() : rest.left(cut));
    const QString dataText = QString::fromUtf8(cut < 0 ? rest : rest.mid(cut + 1));

    ksarto::KSartoIpcResult result;
    if (!codeText.isEmpty()) {
        if (codeAsText)
            result.values.insert(QStringLiteral("error_code"), codeText);
        else
            result.values.insert(QStringLiteral("error_code"), codeText.toInt());
    }
    result.values.insert(QStringLiteral("error_message"), QStringLiteral("fuzz"));
    result.values.insert(QStringLiteral("data"), dataText);

    KCotStatusManager mgr;
    const QStringList keys = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    mgr.insertCotStatusMgrKeys(QStringLiteral("zel"), keys[0], QStringLiteral("c1"));
    mgr.insertCotStatusMgrKeys(QStringLiteral("zel"), keys[1], QStringLiteral("c2"));
    mgr.insertCotStatusMgrKeys(QStringLiteral("zel"), keys[2], QStringLiteral("1001"));
    KAppCotStatusManager *store = mgr.appManager(QStringLiteral("zel"), false);
    if (!store)
        fail("no store for a known application");

    int visibleAnswers = 0;
    int hasAnswers = 0;
    QObject::connect(&mgr, &KCotStatusManager::sigCotVisible, &mgr,
                     [&](bool, const QString &, std::pair<bool, bool> &) { ++visibleAnswers; });
    QObject::connect(&mgr, &KCotStatusManager::sigHasCotFunction, &mgr, [&](bool, bool) { ++hasAnswers; });

    store->parsenAIAvailableModelsResult(QStringLiteral("fuzz-task"), result, getAll);

    if (getAll ? (visibleAnswers != 0 || hasAnswers > 1) : hasAnswers != 0)
        fail("answered a question that was not asked, or twice");
    for (const QString &key : Access::registeredKeys(*store))
        if (!keys.contains(key))
            fail("a key registered from the answer");
    const QMap<QString, bool> status = Access::keyStatus(*store);
    if (Access::enabledCount(*store) != status.values().count(true))
        fail("the count of switches on is off");
    if (Access::allForced(*store) != 0 && Access::allForced(*store) != 1)
        fail("all-forced is neither on nor off");
    if (Access::allForced(*store) == 1 && !store->cotStatus(QStringLiteral("all")))
        fail("all forced but not on");
    return 0;
}
