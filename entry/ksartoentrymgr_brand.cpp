// The manager's brand configuration: loaded at construction and on every change, its logos downloaded on the
// intranet edition, announced to the host and pages, and its name and logo kept in the registry.
#include "ksartoentrymgr.h"
#include "host/hostapplication.h"
#include "host/hostbizconfig.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "host/hostsettings.h"
#include "host/korvanapplication.h"
#include "host/korvanonlinecfgmgr.h"
#include "ksartobrand.h"
#include "ksartodownloadtaskmgr.h"
#include "ksartoentrymgr_p.h"
#include "module/ksartoentrylog.h"
#include <QFile>
#include <QMetaMethod>

// A null result is the normal answer outside the intranet edition, and selects the business
// configuration as the source. watchOnlineConfig and loadAiBrandConfig both branch on it, so the
// source watched and the source read stay the same.
KOrvanOnlineCfgMgr *KSartoEntryMgr::onlineCfgMgr() const
{
    if (!ambrel::isSupported(kHostIntranetEdition))
        return nullptr;
    auto *app = qobject_cast<KOrvanApplication *>(QCoreApplication::instance());
    return app ? app->getOnlineCfgMgr() : nullptr;
}

void KSartoEntryMgr::watchOnlineConfig()
{
    // Made before the first load, which queues its logo downloads here. The parent owns it, so it
    // is deleted with the manager and not with the brand struct.
    if (!m_brand->downloads)
        m_brand->downloads = new KSartoDownloadTaskMgr(this);
    if (KOrvanOnlineCfgMgr *online = onlineCfgMgr()) {
        if (QObject *notifier = online->notifier())
            connect(notifier, SIGNAL(signalOnlineCfgUpdate()), this, SLOT(onOnlineCfgChanged()));
        connect(m_brand->downloads, &KSartoDownloadTaskMgr::sigDownloadTaskFinished, this,
                &KSartoEntryMgr::onDownloadTaskFinished);
    } else {
        // The slot is passed as plain text without a signature, so renaming onOnlineCfgChanged
        // would still compile and break the watch.
        corvo::bizconfig::addWatch({QString::fromLatin1(corvo::cloudconfig::aiConfigSection), this,
                                    QStringLiteral("onOnlineCfgChanged"), QVariantMap()});
    }
    // Runs after the connections above, so the end of the downloads it starts is not missed.
    loadAiBrandConfig();
    saveAiBrandConfig();
}

void KSartoEntryMgr::loadAiBrandConfig()
{
    QVariantMap &brand = m_brand->brandMap;
    brand.clear();
    m_brand->pendingLogos.clear();

    if (KOrvanOnlineCfgMgr *online = onlineCfgMgr()) {
        const QString text = online->configValue(QStringLiteral("ai"));
        QVariantMap inner;
        if (text.isEmpty() || !KSartoBrand::parseIntranetBrandConfig(text, inner))
            return;
        brand.insert(QStringLiteral("name"), inner.value(QStringLiteral("name")).toString());
        brand.insert(QStringLiteral("desc"), inner.value(QStringLiteral("desc")).toString());
        HostApplication *app = HostApplication::instance();
        HostDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
        const QString origin = domains ? domains->getDomainUrl(QStringLiteral("cloud")) : QString();
        for (const QString &key : KSartoBrand::intranetLogoKeys()) {
            const QString url = origin + inner.value(key).toString();
            const QString name = KSartoBrand::logoName(key);
            const QString path = KSartoBrand::brandIconPath(name, url);
            brand.insert(name, path);
            if (path.isEmpty()) {
                SARTO_WARNING(QStringLiteral("logo [%1] skipped: its url gives no file name").arg(name));
                continue;
            }
            // What an earlier round left there must not stand in for a download that fails this time.
            QFile::remove(path);
            m_brand->downloads->addDownloadTask(url, path);
        }
        // Announced by onDownloadTaskFinished once the downloads have ended.
        return;
    }

    const QString text =
        corvo::bizconfig::getStringValue(QString::fromLatin1(corvo::cloudconfig::aiConfigSection), QString());
    QVariantMap parsed;
    if (text.isEmpty() || !KSartoBrand::parseBizBrandConfig(text, parsed))
        return;
    brand = parsed;
    for (const QString &key : KSartoBrand::bizLogoKeys())
        takeLogo(key);
    announceBrandMap();
}

void KSartoEntryMgr::saveAiBrandConfig()
{
    const QString key = QString::fromLatin1(KSartoBrand::kRegistryKey);
    // A name missing from the map is written as an empty string, which removes the old value's
    // text.
    for (const QString &name : {QStringLiteral("name"), QStringLiteral("logo")})
        corvo::settings::setValue(0, key, name, m_brand->brandMap.value(name).toString());
}

void KSartoEntryMgr::onOnlineCfgChanged()
{
    loadAiBrandConfig();
    saveAiBrandConfig();
    announceBrandMap();
}

void KSartoEntryMgr::onDownloadTaskFinished()
{
    for (const QString &key : KSartoBrand::intranetLogoKeys())
        takeLogo(KSartoBrand::logoName(key));
    announceBrandMap();
}

void KSartoEntryMgr::takeLogo(const QString &key)
{
    const QString path = m_brand->brandMap.value(key).toString();
    KSartoBrand::LogoFile logo;
    switch (KSartoBrand::readLogoFile(path, logo)) {
    case KSartoBrand::LogoRead::Ok:
        m_brand->pendingLogos.emplace_back(KSartoBrand::dataUrlKey(key), std::move(logo));
        break;
    case KSartoBrand::LogoRead::TooLarge:
        SARTO_WARNING(QStringLiteral("logo [%1] skipped: %2 is larger than %3 bytes")
                          .arg(key, path)
                          .arg(KSartoBrand::kMaxLogoFileBytes));
        break;
    case KSartoBrand::LogoRead::NotImage:
        SARTO_WARNING(QStringLiteral("logo [%1] skipped: %2 is not an image").arg(key, path));
        break;
    case KSartoBrand::LogoRead::NoFile:
        break;
    }
}

const QVariantMap &KSartoEntryMgr::completeBrandMap()
{
    for (const auto &pending : m_brand->pendingLogos)
        m_brand->brandMap.insert(pending.first, KSartoBrand::logoDataUrl(pending.second));
    m_brand->pendingLogos.clear();
    return m_brand->brandMap;
}

void KSartoEntryMgr::announceBrandMap()
{
    static const QMetaMethod changed = QMetaMethod::fromSignal(&KSartoEntryMgr::sigAiBrandCfgMapChanged);
    emit sigAiBrandCfgMapChanged(isSignalConnected(changed) ? completeBrandMap() : m_brand->brandMap);
}

QVariantMap KSartoEntryMgr::getAIBrandCfgMap()
{
    return completeBrandMap();
}
