/*
 * Shows how the add-in picks up a brand and a later change of it. prepareHost fills both
 * configurations with round 1 before the add-in loads; run reads the map, or waits for the first
 * announcement while logos are downloading, and printStart prints it and sets off round 2.
 * onBrandMapChanged then counts announcements and ends the scene after the second. m_changed
 * separates the starting announcement from those after the change, and a guard timer ends the
 * scene if they fail to come.
 */
#include "brandscene.h"
#include "demohost.h"
#include "host/hostbizconfig.h"
#include "host/hostfunctions.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/downloads.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/onlineconfig.h"
#include "hostsim/control/registry.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

namespace
{
const char kCloud[] = "https://cloud.demo.test";
// How long the scene waits for an announcement before it says none came.
constexpr int kGuardMs = 5000;

QString jsonText(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QByteArray pngLogo(const QColor &color)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 40, 40);
    // The painter has to let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray svgLogo(const QString &color)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                          "<circle cx=\"24\" cy=\"24\" r=\"20\" fill=\"%1\"/></svg>")
        .arg(color)
        .toUtf8();
}

// The brand of one configuration round: round 2 is the change.
QVariantMap intranetBrand(int round)
{
    // The round is part of the query, so round 2 names different downloads from round 1 although
    // the logos are called the same. Each logo appends its own name and type, and scriptIntranet
    // puts kCloud in front.
    const QString query = QStringLiteral("/brand/logo?round=%1&name=").arg(round);
    return {{QStringLiteral("name"), round == 1 ? QStringLiteral("Muse") : QStringLiteral("Lyra")},
            {QStringLiteral("desc"), QStringLiteral("writing help")},
            {QStringLiteral("logo"), query + QStringLiteral("logo&type=png")},
            {QStringLiteral("markLogo"), query + QStringLiteral("mark&type=svg")},
            {QStringLiteral("subLogo"), query + QStringLiteral("sub&type=png")},
            {QStringLiteral("mobileLogo"), query + QStringLiteral("mobile&type=png")}};
}

void scriptIntranet(int round)
{
    const QVariantMap brand = intranetBrand(round);
    // The brand is JSON text inside JSON: the inner map is serialised first and stored as the
    // string under "values".
    hostsim::setOnlineConfigValue(QStringLiteral("ai"),
                                  jsonText({{QStringLiteral("values"), jsonText(brand)}}));
    int delay = 40;
    for (const QString &key :
         {QStringLiteral("logo"), QStringLiteral("markLogo"), QStringLiteral("subLogo")}) {
        hostsim::DownloadScript script;
        script.outcome = hostsim::DownloadScript::Bytes;
        script.bytes =
            key == QLatin1String("markLogo") ? svgLogo(QStringLiteral("#3a7bd5")) : pngLogo(Qt::darkCyan);
        // The delays come out as 70, 100 and 130 ms, with 60 for the failing mobile logo below, so
        // no two are equal.
        script.delayMs = delay += 30;
        hostsim::scriptDownload(QLatin1String(kCloud) + brand.value(key).toString(), script);
    }
    // The mobile logo is not on the server: its download fails and it gets no data URL.
    hostsim::DownloadScript missing;
    missing.errorMessage = QStringLiteral("HTTP 404 for the mobile logo");
    missing.delayMs = 60;
    hostsim::scriptDownload(QLatin1String(kCloud) + brand.value(QStringLiteral("mobileLogo")).toString(),
                            missing);
}

// Round 2 changes the name and points the sub logo at gone.png, a file prepareHost does not write,
// while the other two paths stay the same. As in scriptIntranet, the values are JSON text nested
// in JSON.
QString bizConfig(int round, const QString &folder)
{
    const QVariantMap values{
        {QStringLiteral("name"), round == 1 ? QStringLiteral("Muse") : QStringLiteral("Lyra")},
        {QStringLiteral("desc"), QStringLiteral("writing help")},
        {QStringLiteral("logo"), folder + QStringLiteral("/logo.png")},
        {QStringLiteral("mark_logo"), folder + QStringLiteral("/mark.svg")},
        {QStringLiteral("sub_logo"),
         folder + (round == 1 ? QStringLiteral("/sub.png") : QStringLiteral("/gone.png"))}};
    return jsonText({{QStringLiteral("data"), QVariantMap{{QStringLiteral("values"), jsonText(values)}}}});
}

QString brandFolder()
{
    return hostsim::homeDir() + QStringLiteral("/brand");
}

// Text of up to 48 characters, and any that is not a data URL, prints whole. A data URL of 1000
// characters prints its first 40 followed by the full length, 1000.
QString shortened(const QVariant &value)
{
    // Paths below the simulated home, which is a new temporary folder each run, print the same every time.
    const QString text = value.toString().replace(hostsim::homeDir(), QStringLiteral("<home>"));
    if (!text.startsWith(QLatin1String("data:")) || text.size() <= 48)
        return text;
    return text.left(40) + QStringLiteral("… (%1 characters)").arg(text.size());
}

bool isIntranet()
{
    return ambrel::isSupported(kHostIntranetEdition);
}
} // namespace

void BrandScene::prepareHost(DemoHost *host)
{
    hostsim::setDomainUrl(QStringLiteral("cloud"), QLatin1String(kCloud));
    scriptIntranet(1);
    const QString folder = brandFolder();
    QDir().mkpath(folder);
    const QList<QPair<QString, QByteArray>> files{
        {QStringLiteral("logo.png"), pngLogo(Qt::darkCyan)},
        {QStringLiteral("mark.svg"), svgLogo(QStringLiteral("#3a7bd5"))},
        {QStringLiteral("sub.png"), pngLogo(Qt::darkMagenta)}};
    for (const auto &file : files) {
        QFile out(folder + QLatin1Char('/') + file.first);
        if (out.open(QIODevice::WriteOnly))
            out.write(file.second);
    }
    hostsim::setBizConfigValue(QString::fromLatin1(corvo::cloudconfig::aiConfigSection),
                               bizConfig(1, folder));
    host->print(
        isIntranet()
            ? QStringLiteral("brand: in the online configuration, logos on %1").arg(QLatin1String(kCloud))
            : QStringLiteral("brand: in the business configuration, logos in <home>/brand"));
}

void BrandScene::run(DemoHost *host)
{
    m_host = host;
    QObject *mgr = host->manager();
    if (!mgr) {
        end(QStringLiteral("no add-in loaded"));
        return;
    }
    m_guard = new QTimer(this);
    m_guard->setSingleShot(true);
    m_guard->setInterval(kGuardMs);
    connect(m_guard, &QTimer::timeout, this, [this] { end(QStringLiteral("no further announcement came")); });
    // Connected before the map is read, so an announcement between the two steps is not lost. The
    // string form is needed because the manager is known here just as a QObject.
    connect(mgr, SIGNAL(sigAiBrandCfgMapChanged(QVariantMap)), this, SLOT(onBrandMapChanged(QVariantMap)));

    QVariantMap brand;
    QMetaObject::invokeMethod(mgr, "getAIBrandCfgMap", Q_RETURN_ARG(QVariantMap, brand));
    // On the intranet the load's own announcement waits for the logos' downloads.
    const bool downloading = isIntranet() && !brand.contains(QStringLiteral("logo_data"));
    // No map is printed yet: the first announcement reaches onBrandMapChanged with m_changed still
    // false and goes on to printStart from there.
    if (downloading) {
        m_host->print(QStringLiteral("-- the logos are still downloading"));
        m_guard->start();
        return;
    }
    printStart(brand);
}

void BrandScene::printStart(const QVariantMap &brandMap)
{
    m_host->print(QStringLiteral("brand map at start:"));
    printMap(brandMap);
    printRegistry();
    changeConfiguration();
}

void BrandScene::changeConfiguration()
{
    // Set before the change is triggered, as an announcement arriving while the trigger call is
    // still running would otherwise be taken for the starting one. The guard is started once, so
    // its 5 s cover both announcements.
    m_changed = true;
    m_guard->start();
    if (isIntranet()) {
        m_host->print(QStringLiteral("-- the online configuration names another brand (Lyra) and new logos"));
        // The new value and the download answers must be in place before the update is signalled.
        scriptIntranet(2);
        hostsim::emitOnlineCfgUpdate();
    } else {
        m_host->print(
            QStringLiteral("-- the business configuration names another brand (Lyra); its sub logo is gone"));
        const QString section = QString::fromLatin1(corvo::cloudconfig::aiConfigSection);
        hostsim::setBizConfigValue(section, bizConfig(2, brandFolder()));
        hostsim::fireBizConfigWatch(section);
    }
}

void BrandScene::onBrandMapChanged(const QVariantMap &brandMap)
{
    if (!m_changed) {
        m_guard->stop();
        printStart(brandMap);
        return;
    }
    ++m_announcements;
    m_host->print(QStringLiteral("announcement %1 after the change:").arg(m_announcements));
    printMap(brandMap);
    // The scene expects two announcements for one change and reads the registry after the second;
    // a lone one leaves the ending to the guard.
    if (m_announcements == 2) {
        printRegistry();
        end();
    }
}

void BrandScene::printMap(const QVariantMap &brandMap)
{
    if (brandMap.isEmpty())
        m_host->print(QStringLiteral("  (empty)"));
    // The map iterates in key order, which keeps the lines in the same order from run to run.
    for (auto it = brandMap.cbegin(); it != brandMap.cend(); ++it)
        m_host->print(QStringLiteral("  %1: %2").arg(it.key(), shortened(it.value())));
}

void BrandScene::printRegistry()
{
    QString name;
    QString logo;
    // A later entry in the list replaces an earlier one, so the last write of each value is shown.
    // Entries are matched by value name alone, whatever key they went to.
    for (const hostsim::RegistryWrite &write : hostsim::registryWrites()) {
        if (write.name == QLatin1String("name"))
            name = write.value.toString();
        else if (write.name == QLatin1String("logo"))
            logo = write.value.toString();
    }
    m_host->print(QStringLiteral("registry aibrandcfg: name \"%1\", logo \"%2\"").arg(name, shortened(logo)));
}

// Works without an add-in too, when there is neither guard nor manager. Disconnecting keeps a late
// announcement from printing or ending the scene a second time.
void BrandScene::end(const QString &why)
{
    if (m_guard)
        m_guard->stop();
    if (QObject *mgr = m_host ? m_host->manager() : nullptr)
        disconnect(mgr, nullptr, this, nullptr);
    if (!why.isEmpty() && m_host)
        m_host->print(QStringLiteral("-- %1").arg(why));
    emit finished();
}
