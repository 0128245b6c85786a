// Feature-configuration trees in the simulated centre's fixture form, through a new manager's full load, a
// change notice on every child and a reload; then the cached entry map and the gate cache's texts read back.
// The input is up to five texts separated by NUL bytes: the configuration, the cached entry map, and the
// certification record, accepted ids and latest agreements of the gate cache. A missing text is empty.
#include "entry/kentrycache.h"
#include "entry/ksartoentryconfig.h"
#include "entry/ksartoentrymgr.h"
#include "fuzzapplication.h"
#include "gate/kgatecache.h"
#include "host/hostapplication.h"
#include "host/hostconfigstore.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/configstore.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "tests/support/ksartoentrymgrtestaccess.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

namespace
{
const QString kUser = QStringLiteral("fuzz-user");

void startHost()
{
    fuzzApplication("fuzz_entryconfig");
    // Fresh for every input: the centre keeps the watches of every manager it has seen, so a long run would
    // otherwise slow down with each one.
    hostsim::reset();
    hostsim::setLogRecording(false);
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, kUser);
}

void setGateCacheText(const char *key, const QByteArray &text)
{
    hostsim::setConfigStoreValue(kUser, corvo::configstore::commonPerfix() + QLatin1String(key),
                                 QString::fromUtf8(text));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startHost();
    QList<QByteArray> texts = QByteArray(reinterpret_cast<const char *>(data), int(size)).split('\0');
    while (texts.size() < 5)
        texts.append(QByteArray());

    const QJsonObject config = QJsonDocument::fromJson(texts[0]).object();
    hostsim::loadDyxcombJson(config);
    hostsim::setDyxcombInitFinished(KSartoEntryConfig::kEntryGroup, true, false);
    const QString cacheKey = QStringLiteral("ksartoentrylite/%1/entryInfoMap").arg(kUser);
    {
        KSartoEntryMgr mgr;
        for (const int child : KSartoEntryConfig::dyxChildIds())
            hostsim::notifyDyxcombChanged(KSartoEntryConfig::kEntryGroup, child);
        KSartoEntryMgrTestAccess::loadDyxCfgData(mgr);
        QVariantMap sarto;
        mgr.getAiSartoMap(sarto);
        mgr.getSartoBetaMap();
        KSartoEntryMgrTestAccess::getAiTipsSwitchOn(mgr);

        hostsim::setSettingValue(QStringLiteral("plugins"), cacheKey, QString::fromUtf8(texts[1]));
        KSartoEntryMgrTestAccess::loadEntryVisibleFromCache(mgr);
        KEntryCache::decode(QString::fromUtf8(texts[1]));
    }

    setGateCacheText("certification/info", texts[2]);
    setGateCacheText("agreement/accepted", texts[3]);
    setGateCacheText("agreement/latest", texts[4]);
    Cache::getCacheCertification();
    Cache::getCachedAgreementAccepted(true);
    Cache::getCachedAgreementLatest();

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
