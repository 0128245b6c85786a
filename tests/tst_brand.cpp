// The brand configuration: data URLs and icon paths, the business configuration's load, the intranet
// edition's icon downloads through the simulated download service, and the registry values.
#include "entry/ksartobrand.h"
#include "entry/ksartodownloadtaskmgr.h"
#include "entry/ksartoentrymgr.h"
#include "host/hostbizconfig.h"
#include "host/hostjsonhelper.h"
#include "hostsim/control/application.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/downloads.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/jsonhelper.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/onlineconfig.h"
#include "hostsim/control/registry.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/web.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ksartoentrymgrtestaccess.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <memory>
#include <sys/stat.h>

namespace
{
// The tests set, watch and fire this section through the product's own constant, so they follow it
// if its text changes.
const QString kSection = QString::fromLatin1(corvo::cloudconfig::aiConfigSection);
// Written out here instead of being taken from the product code, so a changed key makes verifySave
// fail.
const QString kRegistryKey =
    QStringLiteral("Software\\brathe\\Office\\6.0\\plugins\\ksartoentrylite\\aibrandcfg");
// init() registers this as the "cloud" domain. The brand's icon paths are relative, and the
// requests are expected to carry this prefix.
const QString kCloud = QStringLiteral("https://cloud.example.test");

// Also builds nested configurations: a result passed in again as a member's value becomes an
// escaped JSON string, not an object.
QString jsonText(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// The online configuration's "ai" text: the brand as JSON text inside "values".
QString intranetConfig(const QVariantMap &inner)
{
    // The inner map is serialized first and then embedded as text: name "Muse" gives
    // {"values":"{\"name\":\"Muse\"}"}. A reader therefore has to parse twice.
    return jsonText({{QStringLiteral("values"), jsonText(inner)}});
}

// Ids 1 to 4 follow the order in which the icons are requested, and only id 2 is an SVG; the loops
// that script downloads rely on both. The camelCase names of this source turn into mark_logo,
// sub_logo and mobile_logo in the brand map.
QVariantMap intranetBrand(const QString &name = QStringLiteral("Muse"))
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("desc"), QStringLiteral("writing help")},
            {QStringLiteral("logo"), QStringLiteral("/brand/icon?id=1&type=png")},
            {QStringLiteral("markLogo"), QStringLiteral("/brand/icon?id=2&type=svg")},
            {QStringLiteral("subLogo"), QStringLiteral("/brand/icon?id=3&type=png")},
            {QStringLiteral("mobileLogo"), QStringLiteral("/brand/icon?id=4&type=png")}};
}

// A different delay for each script makes the downloads end at different times, which shows
// whether the code under test waits for the last one.
hostsim::DownloadScript bytes(const QByteArray &data, int delayMs = 0)
{
    hostsim::DownloadScript s;
    s.outcome = hostsim::DownloadScript::Bytes;
    s.bytes = data;
    s.delayMs = delayMs;
    return s;
}

// The message matters: intranetOutcomes looks for exactly this text in the log.
hostsim::DownloadScript failure(const QString &message)
{
    hostsim::DownloadScript s;
    s.outcome = hostsim::DownloadScript::Error;
    s.errorMessage = message;
    return s;
}

// Stays open until releaseHeldDownloads(). It carries bytes, so a late release has something to
// deliver, and the callers can check that no file comes of it.
hostsim::DownloadScript held()
{
    hostsim::DownloadScript s = bytes("late");
    s.outcome = hostsim::DownloadScript::Held;
    return s;
}

// Downloaded icon bytes: a logo is made a data URL only when it starts as an image does.
QByteArray pngBytes(const QByteArray &tail)
{
    // The signature is 8 bytes long and holds no zero byte, so building it from a plain literal
    // does not cut it short. logoFileSkipped_data subtracts these 8 bytes when it fills a file up
    // to the size limit.
    return QByteArray("\x89PNG\r\n\x1a\n") + tail;
}

QString iconUrl(int id, const QString &type = QStringLiteral("png"))
{
    return kCloud + QStringLiteral("/brand/icon?id=%1&type=%2").arg(id).arg(type);
}

QString dataUrl(const QString &type, const QByteArray &data)
{
    // The type is taken as given, so an SVG needs "svg+xml" from the caller. arg() runs before the
    // addition and sees only the prefix.
    return QStringLiteral("data:image/%1;base64,").arg(type) + QString::fromLatin1(data.toBase64());
}

QList<hostsim::RegistryWrite> registryWritesFrom(int first)
{
    // Building a manager already writes to the registry. A test that wants only the writes of a
    // later change notes the count first and passes it here.
    return hostsim::registryWrites().mid(first);
}

// The two values of one save, in order, under the brand's key.
void verifySave(const QList<hostsim::RegistryWrite> &writes, const QString &name, const QString &logo)
{
    // The size is checked first so that at(0) and at(1) stay in range. A failing QCOMPARE returns
    // from this helper only: the failure is recorded, but the calling test runs on.
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0).scope, 0);
    QCOMPARE(writes.at(0).key, kRegistryKey);
    QCOMPARE(writes.at(0).name, QStringLiteral("name"));
    QCOMPARE(writes.at(0).value.toString(), name);
    QCOMPARE(writes.at(1).scope, 0);
    QCOMPARE(writes.at(1).key, kRegistryKey);
    QCOMPARE(writes.at(1).name, QStringLiteral("logo"));
    QCOMPARE(writes.at(1).value.toString(), logo);
}

// Relies on the entry manager being the QObject parent of its download manager. The callers use
// the result without a null check, and it is valid only as long as mgr lives.
KSartoDownloadTaskMgr *downloadsOf(KSartoEntryMgr &mgr)
{
    return mgr.findChild<KSartoDownloadTaskMgr *>();
}

// The intranet brand's four icon paths under the home folder, by their names in the brand map.
QVariantMap intranetIconPaths(const QString &home)
{
    // The suffixes come from the type= part of the URLs in intranetBrand(), which is why mark_logo
    // alone ends in .svg. Change the two together.
    const QString folder = home + QStringLiteral("/zel/addons/data/win-x64ksartoentrylite/icons/");
    return {{QStringLiteral("logo"), folder + QStringLiteral("logo.png")},
            {QStringLiteral("mark_logo"), folder + QStringLiteral("mark_logo.svg")},
            {QStringLiteral("sub_logo"), folder + QStringLiteral("sub_logo.png")},
            {QStringLiteral("mobile_logo"), folder + QStringLiteral("mobile_logo.png")}};
}
// A value with its type at every level and its numbers in full, for comparisons that QVariant's own
// (fuzzy for doubles, converting between types) would pass.
QString dump(const QVariant &value)
{
    // Used by the default branch, where it keeps an int 5 and a 64-bit 5 apart although both print
    // as "5".
    const QString type = QString::fromLatin1(value.typeName());
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        QStringList members;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so equal maps give equal text. Each key goes through
        // jsonText, which quotes and escapes it; a key holding "=" or "," cannot then be mistaken
        // for the dump's own separators.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            members << QStringLiteral("%1=%2").arg(jsonText({{QStringLiteral("k"), it.key()}}), dump(*it));
        return QStringLiteral("{%1}").arg(members.join(QLatin1Char(',')));
    }
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant &item : value.toList())
            items << dump(item);
        return QStringLiteral("[%1]").arg(items.join(QLatin1Char(',')));
    }
    case QMetaType::Double:
        // The sign is taken from the sign bit and printed apart from the magnitude, so -0.0 and
        // 0.0 differ: "double:-0" against "double:+0". Seventeen significant digits are enough to
        // tell any two doubles apart.
        return QStringLiteral("double:%1%2")
            .arg(std::signbit(value.toDouble()) ? "-" : "+")
            .arg(std::fabs(value.toDouble()), 0, 'g', 17);
    // Writes the UTF-16 units in hex, so embedded zeros and lone surrogates stay visible: "a", a
    // zero and "b" give "QString:61 0 62".
    case QMetaType::QString: {
        QStringList units;
        for (const QChar c : value.toString())
            units << QString::number(c.unicode(), 16);
        return QStringLiteral("QString:") + units.join(QLatin1Char(' '));
    }
    default:
        return type + QLatin1Char(':') + value.toString();
    }
}
} // namespace

// Each test starts from a reset simulation and an empty home folder. Most of them script the
// simulated host first, then build a KSartoEntryMgr, which loads its brand while being
// constructed, and finally compare the brand map, the announcements and the registry writes.
class TestBrand : public QObject
{
    Q_OBJECT
private slots:
    void init();

    // QTest pairs a test with its rows by name: the function ending in _data runs first and fills
    // the table. Renaming one of the two breaks the pair.
    void imageFileToDataUrl_data();
    void imageFileToDataUrl();
    void brandIconPath_data();
    void brandIconPath();
    void productFolderFromFeature();
    void emptyProductFeatureGivesZel();

    void bizLoad_data();
    void bizLoad();
    void bizChangeAnnouncesTwice();

    void intranetConstructionDownloads();
    void intranetOutcomes();
    void rejectedUrlIsNotCounted();
    void intranetChangeAnnouncesPathsThenData();
    void intranetWithoutOnlineCfgMgr();
    void intranetWithoutDownloadService();

    void timeoutEndsAHeldDownload();
    void secondReportIsDropped();
    void unloadMidDownload();

    void logoFileSkipped_data();
    void logoFileSkipped();
    void failedDownloadGivesNoStaleLogo();
    void urlWithoutFileNameIsNotDownloaded();

    void parseMatchesHostConversion_data();
    void parseMatchesHostConversion();

private:
    // Kept out of the private slots, because QTest would run a slot as a test of its own.
    void setUpIntranet(const QVariantMap &inner);

    // Replaced in init(), which also deletes the previous folder, so a path built from it is good
    // for one test or one data row only.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestBrand::init()
{
    // Comes first: a reset after the calls below would undo the home folder and the domain they
    // set.
    hostsim::reset();
    // A file left by an earlier download would give a failed one a data URL.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    hostsim::setHomeDir(m_home->path());
    hostsim::setDomainUrl(QStringLiteral("cloud"), kCloud);
}

void TestBrand::setUpIntranet(const QVariantMap &inner)
{
    // Call this before building a KSartoEntryMgr, whose constructor reads the configuration and
    // starts the downloads. For a running manager a second call only replaces the stored text; the
    // tests then use emitOnlineCfgUpdate() to have it picked up.
    hostsim::setIntranet(true);
    hostsim::setOnlineConfigValue(QStringLiteral("ai"), intranetConfig(inner));
}

void TestBrand::imageFileToDataUrl_data()
{
    QTest::addColumn<QString>("fileName");
    // The difference between null and empty counts: QByteArray("") is empty but not null and makes
    // an empty file, while QByteArray() makes none.
    QTest::addColumn<QByteArray>("content"); // null: no file made
    QTest::addColumn<QString>("expected");

    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    // The length is given because the content holds zero bytes, at which a plain literal would
    // end: 8 bytes of signature plus 3 more are 11.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    QTest::newRow("svg") << "icon.svg" << svg << dataUrl(QStringLiteral("svg+xml"), svg);
    // Only the lower-case suffix is turned into "svg+xml". "SVG" goes into the data URL unchanged.
    QTest::newRow("SVG keeps its case") << "icon.SVG" << svg << dataUrl(QStringLiteral("SVG"), svg);
    QTest::newRow("png") << "icon.png" << png << dataUrl(QStringLiteral("png"), png);
    const QByteArray jpeg("\xff\xd8\xff\xe0 jfif");
    // A byte order mark, a space, the XML declaration and a comment stand before the root element,
    // so looking for "<svg" at the very start of the file would not be enough.
    const QByteArray svgWithProlog = "\xef\xbb\xbf <?xml version=\"1.0\"?>\n<!-- mark -->\n<svg/>";
    QTest::newRow("jpeg") << "icon.jpg" << jpeg << dataUrl(QStringLiteral("jpg"), jpeg);
    QTest::newRow("svg after a prolog")
        << "icon.svg" << svgWithProlog << dataUrl(QStringLiteral("svg+xml"), svgWithProlog);
    QTest::newRow("empty file is no image") << "empty.png" << QByteArray("") << QString();
    QTest::newRow("text is no image") << "text.png" << QByteArray("not a picture") << QString();
    QTest::newRow("markup without svg is no image") << "page.svg" << QByteArray("<html></html>") << QString();
    // Fills the file to exactly the limit: with 1048576 bytes allowed, 11 bytes of PNG start and
    // 1048565 of padding. The limit itself is still accepted; the next row adds a single byte and
    // gets nothing.
    const QByteArray atLimit = png + QByteArray(int(KSartoBrand::kMaxLogoFileBytes) - png.size(), 'p');
    QTest::newRow("at the size limit") << "limit.png" << atLimit << dataUrl(QStringLiteral("png"), atLimit);
    QTest::newRow("above the size limit") << "large.png" << (atLimit + 'p') << QString();
    QTest::newRow("missing file") << "missing.png" << QByteArray() << QString();
    // The test chooses what to create by the start of the name: "folder" makes a directory and
    // "pipe" a fifo. Other rows with null content create nothing.
    QTest::newRow("directory") << "folder.png" << QByteArray() << QString();
    QTest::newRow("fifo") << "pipe.png" << QByteArray() << QString();
    QTest::newRow("empty path") << "" << QByteArray() << QString();
}

void TestBrand::imageFileToDataUrl()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);

    // filePath() of an empty name would give the home folder, so the empty path is passed on as it
    // is.
    const QString path = fileName.isEmpty() ? QString() : m_home->filePath(fileName);
    if (!content.isNull()) {
        // The file object ends with this block, which closes the file and flushes the content
        // before imageFileToDataUrl reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else if (fileName.startsWith(QLatin1String("folder"))) {
        QVERIFY(QDir().mkpath(path));
    } else if (fileName.startsWith(QLatin1String("pipe"))) {
        // Reading a pipe that nobody writes would block the GUI thread.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    QCOMPARE(KSartoBrand::imageFileToDataUrl(path), expected);
}

void TestBrand::brandIconPath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fileName"); // empty: no path

    QTest::newRow("type=png") << "https://c.test/i?type=png"
                              << "logo.png";
    QTest::newRow("the last type= counts") << "https://c.test/i?type=svg&x=1&type=png"
                                           << "logo.png";
    // The ".png" of the path is not used as a fallback: without type= there is no file name.
    QTest::newRow("no type=") << "https://c.test/i.png" << QString();
    QTest::newRow("empty type") << "https://c.test/i?type=" << QString();
    // The type ends where its letters end, here at "&", and in the next row at "/", so nothing
    // after it can reach the file name.
    QTest::newRow("query after the type") << "https://c.test/i?type=png&v=2"
                                          << "logo.png";
    QTest::newRow("path after the type") << "https://c.test/i?type=png/../../x"
                                         << "logo.png";
    // The first character after type= is a dot, which leaves an empty type and so no path, just
    // like "type=" with nothing behind it.
    QTest::newRow("only a path as type") << "https://c.test/i?type=../../x" << QString();
    // An accented letter does not count as part of the type: "pngé" gives "png".
    QTest::newRow("non-ASCII letters end it") << QStringLiteral("https://c.test/i?type=pngé") << "logo.png";
}

void TestBrand::brandIconPath()
{
    QFETCH(QString, url);
    QFETCH(QString, fileName);

    const QString path = KSartoBrand::brandIconPath(QStringLiteral("logo"), url);
    // Rows without a path end here, since the folder comparison below would put the icons folder
    // in front of an empty name.
    if (fileName.isEmpty()) {
        QCOMPARE(path, QString());
        return;
    }
    // No product feature: the folder "zel"; the module's folder follows the platform's without a separator.
    QCOMPARE(path,
             m_home->path() + QStringLiteral("/zel/addons/data/win-x64ksartoentrylite/icons/") + fileName);
}

void TestBrand::productFolderFromFeature()
{
    // Has to be set before the first path is asked for. That call fixes the folder name, so the
    // later "def" must not show and productFolder() still answers "abc".
    hostsim::setFeatureValue(QStringLiteral("PluginPlatformProductName"),
                             {{QStringLiteral("value"), QStringLiteral("abc")}});
    const QString path =
        KSartoBrand::brandIconPath(QStringLiteral("logo"), QStringLiteral("https://c/?type=png"));
    QCOMPARE(path, m_home->path() + QStringLiteral("/abc/addons/data/win-x64ksartoentrylite/icons/logo.png"));
    // Read once per process.
    hostsim::setFeatureValue(QStringLiteral("PluginPlatformProductName"),
                             {{QStringLiteral("value"), QStringLiteral("def")}});
    QCOMPARE(KSartoBrand::productFolder(), QStringLiteral("abc"));
}

void TestBrand::emptyProductFeatureGivesZel()
{
    // The second member keeps the feature's map from being empty, so it is the empty "value" alone
    // that must lead to the default folder.
    hostsim::setFeatureValue(QStringLiteral("PluginPlatformProductName"),
                             {{QStringLiteral("value"), QString()}, {QStringLiteral("other"), 1}});
    QCOMPARE(KSartoBrand::productFolder(), QStringLiteral("zel"));
}

void TestBrand::bizLoad_data()
{
    QTest::addColumn<QString>("config"); // "@" stands for the fixture folder
    QTest::addColumn<bool>("partialParse");
    QTest::addColumn<QStringList>("expectedKeys");
    QTest::addColumn<int>("expectedAnnouncements");
    QTest::addColumn<QString>("expectedName");

    // The logos cover the cases of a file load: a readable PNG, a missing file, a directory and a
    // readable SVG. mobile_logo names the same readable file as logo, yet no mobile_logo_data is
    // expected from the business configuration.
    const QVariantMap values{{QStringLiteral("name"), QStringLiteral("Muse")},
                             {QStringLiteral("desc"), QStringLiteral("writing help")},
                             {QStringLiteral("logo"), QStringLiteral("@/logo.png")},
                             {QStringLiteral("mark_logo"), QStringLiteral("@/missing.png")},
                             {QStringLiteral("mark_logo_black"), QStringLiteral("@/folder")},
                             {QStringLiteral("sub_logo"), QStringLiteral("@/sub.svg")},
                             {QStringLiteral("mobile_logo"), QStringLiteral("@/logo.png")},
                             {QStringLiteral("extra"), 7}};
    // The business layout has "values" one level deeper than the intranet one, inside "data", and
    // again as JSON text.
    const auto config = [](const QString &valuesText) {
        return jsonText({{QStringLiteral("data"), QVariantMap{{QStringLiteral("values"), valuesText}}}});
    };
    const QStringList valueKeys = values.keys();

    // The 8 given members stay, those with an unreadable path included, and logo_data and
    // sub_logo_data join them: 10 keys in all.
    QTest::newRow("valid: the values plus data URLs of readable files")
        << config(jsonText(values)) << false
        << (QStringList(valueKeys) << QStringLiteral("logo_data") << QStringLiteral("sub_logo_data")) << 1
        << "Muse";
    QTest::newRow("values not JSON") << config(QStringLiteral("name=Muse")) << false << QStringList() << 0
                                     << "";
    // The parser has read the name and the logo when the text ends: only its result says it failed.
    QTest::newRow("values cut short") << config(QStringLiteral("{\"name\":\"Muse\",\"logo\":\"@/logo.png\","))
                                      << true << QStringList() << 0 << "";
    // The layout of the intranet configuration, with "values" at the top, must not be accepted as
    // a business configuration.
    QTest::newRow("data missing") << jsonText({{QStringLiteral("values"), jsonText(values)}}) << false
                                  << QStringList() << 0 << "";
    QTest::newRow("section empty") << QString() << false << QStringList() << 0 << "";
}

void TestBrand::bizLoad()
{
    QFETCH(QString, config);
    QFETCH(bool, partialParse);
    QFETCH(QStringList, expectedKeys);
    QFETCH(int, expectedAnnouncements);
    QFETCH(QString, expectedName);

    // The files, the section and the parser's behaviour all have to be in place before the manager
    // is built, because its constructor loads the brand.
    const QByteArray png = pngBytes("png-bytes");
    const QByteArray svg = "<svg/>";
    QFile logo(m_home->filePath(QStringLiteral("logo.png")));
    QVERIFY(logo.open(QIODevice::WriteOnly) && logo.write(png) == png.size());
    logo.close();
    QFile sub(m_home->filePath(QStringLiteral("sub.svg")));
    QVERIFY(sub.open(QIODevice::WriteOnly) && sub.write(svg) == svg.size());
    sub.close();
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("folder"))));
    // The home folder exists only at run time, so it is put in for "@" here. This happens in the
    // finished JSON text, without escaping.
    hostsim::setBizConfigValue(kSection, QString(config).replace(QLatin1Char('@'), m_home->path()));
    // Makes the simulated host parser leave what it has read so far in its output even when it
    // fails. A load that looked only at the value would then take "Muse" from the text cut short.
    hostsim::setJsonHelperLeavesPartialValue(partialParse);

    auto mgr = std::make_unique<KSartoEntryMgr>();
    // The watch is registered for the failing rows as well, so a later good configuration can
    // still be noticed.
    QCOMPARE(hostsim::bizConfigWatchCount(kSection), 1);
    const QVariantMap brand = mgr->getAIBrandCfgMap();
    // keys() comes out sorted, while the rows append the _data names at the end. Sorting moves
    // logo_data to its place between logo and mark_logo.
    std::sort(expectedKeys.begin(), expectedKeys.end());
    QCOMPARE(brand.keys(), expectedKeys);
    if (expectedKeys.contains(QStringLiteral("logo_data"))) {
        QCOMPARE(brand.value(QStringLiteral("logo_data")).toString(), dataUrl(QStringLiteral("png"), png));
        QCOMPARE(brand.value(QStringLiteral("sub_logo_data")).toString(),
                 dataUrl(QStringLiteral("svg+xml"), svg));
        QCOMPARE(brand.value(QStringLiteral("extra")).toInt(), 7);
    }
    // A failed load is saved too: both registry values are written, and they are empty.
    verifySave(hostsim::registryWrites(), expectedName,
               expectedKeys.isEmpty() ? QString() : m_home->filePath(QStringLiteral("logo.png")));

    // The load itself announces a good configuration, and only that.
    QSignalSpy spy(mgr.get(), &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    // Called directly, so that the count is that of the load alone, without what the handling of a
    // change adds. bizChangeAnnouncesTwice covers the whole path.
    KSartoEntryMgrTestAccess::loadAiBrandConfig(*mgr);
    QCOMPARE(spy.size(), expectedAnnouncements);
    if (expectedAnnouncements)
        QCOMPARE(spy.at(0).at(0).toMap(), brand);
}

void TestBrand::bizChangeAnnouncesTwice()
{
    // Starts from an empty brand, so the name and logo checked later can come only from the
    // change.
    hostsim::setBizConfigValue(kSection, QString());
    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    // The constructor has already saved its empty brand. Counting here leaves those writes out of
    // the check at the end.
    const int writes = hostsim::registryWrites().size();

    // No such file exists, so no logo_data is added and the announced map equals these values
    // exactly.
    const QVariantMap values{{QStringLiteral("name"), QStringLiteral("Muse")},
                             {QStringLiteral("logo"), QStringLiteral("/none.png")}};
    hostsim::setBizConfigValue(
        kSection,
        jsonText({{QStringLiteral("data"), QVariantMap{{QStringLiteral("values"), jsonText(values)}}}}));
    hostsim::fireBizConfigWatch(kSection);
    // One announcement comes from the load, which bizLoad counts as one, and one more from the
    // handling of the change. The two carry the same map, and the registry is still written just
    // once.
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toMap(), values);
    QCOMPARE(spy.at(1).at(0).toMap(), values);
    verifySave(registryWritesFrom(writes), QStringLiteral("Muse"), QStringLiteral("/none.png"));
}

void TestBrand::intranetConstructionDownloads()
{
    setUpIntranet(intranetBrand());
    // The delays are 10, 20, 30 and 40 ms, so the downloads end one by one and an announcement
    // made before the last of them would show as an extra signal.
    for (int id = 1; id <= 4; ++id)
        hostsim::scriptDownload(iconUrl(id, id == 2 ? QStringLiteral("svg") : QStringLiteral("png")),
                                bytes(id == 2 ? QByteArray("<svg/>") : pngBytes("icon"), 10 * id));

    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    const QVariantMap paths = intranetIconPaths(m_home->path());
    QVariantMap expected = paths;
    expected.insert(QStringLiteral("name"), QStringLiteral("Muse"));
    expected.insert(QStringLiteral("desc"), QStringLiteral("writing help"));
    // The paths are in the map as soon as the constructor returns, before any icon has arrived: 4
    // paths, the name and the description.
    QCOMPARE(mgr.getAIBrandCfgMap(), expected);
    verifySave(hostsim::registryWrites(), QStringLiteral("Muse"),
               paths.value(QStringLiteral("logo")).toString());

    const QList<hostsim::DownloadRequest> requests = hostsim::downloadRequests();
    QCOMPARE(requests.size(), 4);
    const QStringList names{QStringLiteral("logo"), QStringLiteral("mark_logo"), QStringLiteral("sub_logo"),
                            QStringLiteral("mobile_logo")};
    // The order of the requests is part of the check: logo, mark_logo, sub_logo, mobile_logo, for
    // ids 1 to 4.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(requests.at(i).url, iconUrl(i + 1, i == 1 ? QStringLiteral("svg") : QStringLiteral("png")));
        QCOMPARE(requests.at(i).savePath, paths.value(names.at(i)).toString());
        QCOMPARE(requests.at(i).operation, 5);
        QCOMPARE(requests.at(i).ssl, true);
        QCOMPARE(requests.at(i).priority, 2);
    }
    QCOMPARE(downloadsOf(mgr)->pendingCount(), 4);

    // Nothing until the last download has ended.
    QTRY_COMPARE(downloadsOf(mgr)->pendingCount(), 0);
    QCOMPARE(spy.size(), 1);
    const QVariantMap brand = spy.at(0).at(0).toMap();
    // The 6 members from construction plus one _data member for each of the 4 icons.
    QCOMPARE(brand.size(), 10);
    QCOMPARE(brand.value(QStringLiteral("mark_logo_data")).toString(),
             dataUrl(QStringLiteral("svg+xml"), "<svg/>"));
    QCOMPARE(mgr.getAIBrandCfgMap(), brand);
}

void TestBrand::intranetOutcomes()
{
    setUpIntranet(intranetBrand());
    hostsim::scriptDownload(iconUrl(1), bytes(pngBytes("one")));
    hostsim::scriptDownload(iconUrl(2, QStringLiteral("svg")), failure(QStringLiteral("connection reset")));
    // This one ends last. Finding its sub_logo_data in the first announcement shows that the
    // manager waited for it, although a failure and two successes came earlier.
    hostsim::scriptDownload(iconUrl(3), bytes(pngBytes("three"), 20));
    hostsim::scriptDownload(iconUrl(4), bytes(pngBytes("four")));

    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    QVERIFY(spy.wait());
    const QVariantMap brand = spy.at(0).at(0).toMap();
    QCOMPARE(brand.value(QStringLiteral("logo_data")).toString(),
             dataUrl(QStringLiteral("png"), pngBytes("one")));
    // A failed icon loses only its data URL. Its path stays in the map, and the other icons are
    // not affected.
    QVERIFY(!brand.contains(QStringLiteral("mark_logo_data")));
    QVERIFY(brand.contains(QStringLiteral("mark_logo")));
    QCOMPARE(brand.value(QStringLiteral("sub_logo_data")).toString(),
             dataUrl(QStringLiteral("png"), pngBytes("three")));
    QCOMPARE(brand.value(QStringLiteral("mobile_logo_data")).toString(),
             dataUrl(QStringLiteral("png"), pngBytes("four")));

    // The download's error text has to appear as a whole log line with the module's tag at info
    // level, with nothing added to it.
    bool plainLine = false;
    for (const hostsim::LogLine &line : hostsim::logLines())
        plainLine = plainLine ||
                    (line.tag == QStringLiteral("ksartoentrylite") && line.level == QStringLiteral("info") &&
                     line.text == QStringLiteral("connection reset"));
    QVERIFY(plainLine);
    QCOMPARE(spy.size(), 1);
}

void TestBrand::rejectedUrlIsNotCounted()
{
    setUpIntranet(intranetBrand());
    for (int id = 1; id <= 4; ++id)
        hostsim::scriptDownload(iconUrl(id, id == 2 ? QStringLiteral("svg") : QStringLiteral("png")),
                                bytes("x"));
    // Set before the manager is built, since the constructor already checks the URLs and starts
    // the downloads.
    hostsim::setCheckUrlFilter([](const QString &url) { return !url.contains(QLatin1String("id=3")); });

    KSartoEntryMgr mgr;
    QSignalSpy finished(downloadsOf(mgr), &KSartoDownloadTaskMgr::sigDownloadTaskFinished);
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    QCOMPARE(hostsim::downloadRequests().size(), 3);
    // A rejected URL must not raise the count. No end would ever be reported for it, so the count
    // would stop at 1 and the finished signal would never come.
    QCOMPARE(downloadsOf(mgr)->pendingCount(), 3);
    QVERIFY(finished.wait());
    QCOMPARE(spy.size(), 1);
    QVERIFY(!spy.at(0).at(0).toMap().contains(QStringLiteral("sub_logo_data")));

    // A second round ends on its own.
    hostsim::emitOnlineCfgUpdate();
    // Exactly 3 again: the first round left nothing behind in the count, and the rejected URL is
    // again not part of it.
    QCOMPARE(downloadsOf(mgr)->pendingCount(), 3);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(downloadsOf(mgr)->pendingCount(), 0);
}

void TestBrand::intranetChangeAnnouncesPathsThenData()
{
    setUpIntranet(intranetBrand());
    KSartoEntryMgr mgr;
    // Waits for the round started by the constructor, so its announcement is over before the spy
    // is attached.
    QTRY_COMPARE(downloadsOf(mgr)->pendingCount(), 0); // unscripted: every download fails
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    const int writes = hostsim::registryWrites().size();

    setUpIntranet(intranetBrand(QStringLiteral("Lyra")));
    for (int id = 1; id <= 4; ++id)
        hostsim::scriptDownload(iconUrl(id, id == 2 ? QStringLiteral("svg") : QStringLiteral("png")),
                                bytes(pngBytes("new")));
    hostsim::emitOnlineCfgUpdate();
    // Checked without running the event loop: the new name and paths are announced during the
    // update itself, not after the downloads.
    QCOMPARE(spy.size(), 1);
    const QVariantMap first = spy.at(0).at(0).toMap();
    QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("Lyra"));
    // Only the name, the description and the 4 paths; no _data member may be there yet.
    QCOMPARE(first.size(), 6);
    verifySave(registryWritesFrom(writes), QStringLiteral("Lyra"),
               first.value(QStringLiteral("logo")).toString());

    QVERIFY(spy.wait());
    // All 4 icons now have data, mark_logo too, although its .svg file received PNG bytes: the
    // content has to be an image, but it need not match the suffix.
    QCOMPARE(spy.at(1).at(0).toMap().size(), 10);
}

void TestBrand::intranetWithoutOnlineCfgMgr()
{
    setUpIntranet(intranetBrand());
    // Without the online configuration manager the intranet edition falls back to the business
    // configuration. The brand has to be "Biz" and not "Muse", with a watch on the section and no
    // downloads.
    hostsim::setOnlineCfgMgrAvailable(false);
    const QVariantMap values{{QStringLiteral("name"), QStringLiteral("Biz")}};
    hostsim::setBizConfigValue(
        kSection,
        jsonText({{QStringLiteral("data"), QVariantMap{{QStringLiteral("values"), jsonText(values)}}}}));

    KSartoEntryMgr mgr;
    QCOMPARE(hostsim::bizConfigWatchCount(kSection), 1);
    QCOMPARE(mgr.getAIBrandCfgMap(), values);
    QVERIFY(hostsim::downloadRequests().isEmpty());
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    hostsim::fireBizConfigWatch(kSection);
    // From here on a change behaves as in the business edition, with its two announcements.
    QTRY_COMPARE(spy.size(), 2);
}

void TestBrand::intranetWithoutDownloadService()
{
    setUpIntranet(intranetBrand());
    hostsim::setDownloadServiceAvailable(false);
    QVariantMap expected = intranetIconPaths(m_home->path());
    expected.insert(QStringLiteral("name"), QStringLiteral("Muse"));
    expected.insert(QStringLiteral("desc"), QStringLiteral("writing help"));
    // Counts over the whole log since the reset, so the numbers add up: 4 after construction, one
    // for each icon, and 8 after the change.
    const auto warnings = [] {
        int count = 0;
        for (const hostsim::LogLine &line : hostsim::logLines())
            count += line.level == QLatin1String("warning") &&
                     line.text.contains(QLatin1String("no download service"));
        return count;
    };

    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    // The names and the paths the icons would have: the pages show the brand without its pictures.
    QCOMPARE(mgr.getAIBrandCfgMap(), expected);
    verifySave(hostsim::registryWrites(), QStringLiteral("Muse"),
               expected.value(QStringLiteral("logo")).toString());
    QCOMPARE(warnings(), 4);
    QVERIFY(hostsim::downloadRequests().isEmpty());
    // Downloads that could not start are not counted as pending; otherwise the count would never
    // get back to 0.
    QCOMPARE(downloadsOf(mgr)->pendingCount(), 0);

    // A change announces the same map once; no download is left to announce it again.
    hostsim::emitOnlineCfgUpdate();
    // Gives a queued second announcement the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toMap(), expected);
    QCOMPARE(warnings(), 8);
    QVERIFY(hostsim::downloadRequests().isEmpty());
    QVERIFY(hostsim::runDownloadUrls().isEmpty());
}

void TestBrand::timeoutEndsAHeldDownload()
{
    hostsim::scriptDownload(iconUrl(1), held());
    hostsim::scriptDownload(iconUrl(2), bytes("two"));
    KSartoDownloadTaskMgr downloads;
    QSignalSpy finished(&downloads, &KSartoDownloadTaskMgr::sigDownloadTaskFinished);
    const QString path = m_home->filePath(QStringLiteral("one.png"));
    downloads.addDownloadTask(iconUrl(1), path);
    downloads.addDownloadTask(iconUrl(2), m_home->filePath(QStringLiteral("two.png")));
    // The second download ends normally and only the held one is left, so the finished signal has
    // to wait.
    QTRY_COMPARE(downloads.pendingCount(), 1);
    QCOMPARE(finished.size(), 0);

    // The timers are found by their object name. One is left because that of the ended download is
    // gone.
    const QList<QTimer *> timers = downloads.findChildren<QTimer *>(QStringLiteral("downloadTimeout"));
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.at(0)->interval(), kDownloadTimeoutMs);
    QVERIFY(timers.at(0)->isSingleShot() && timers.at(0)->isActive());
    // Raises the timer's signal by name, so the test need not wait for the real interval.
    QVERIFY(QMetaObject::invokeMethod(timers.at(0), "timeout"));
    QCOMPARE(downloads.pendingCount(), 0);
    QCOMPARE(finished.size(), 1);

    // The service reporting after all changes nothing.
    hostsim::releaseHeldDownloads();
    QCoreApplication::processEvents();
    QCOMPARE(downloads.pendingCount(), 0);
    QCOMPARE(finished.size(), 1);
    // The held script does carry bytes, so a missing file shows that a report after the timeout
    // leaves nothing on disk.
    QVERIFY(!QFile::exists(path));
}

void TestBrand::secondReportIsDropped()
{
    hostsim::DownloadScript twice = bytes("one");
    // The first download reports its end twice. Counted both times, the 2 pending downloads would
    // drop to 0 and the finished signal would come while the second one is still running.
    twice.twice = true;
    hostsim::scriptDownload(iconUrl(1), twice);
    // The 50 ms keep this download open while both reports of the first one arrive, so the count
    // can be seen resting at 1.
    hostsim::scriptDownload(iconUrl(2), bytes("two", 50));
    KSartoDownloadTaskMgr downloads;
    QSignalSpy finished(&downloads, &KSartoDownloadTaskMgr::sigDownloadTaskFinished);
    downloads.addDownloadTask(iconUrl(1), m_home->filePath(QStringLiteral("one.png")));
    downloads.addDownloadTask(iconUrl(2), m_home->filePath(QStringLiteral("two.png")));
    QTRY_COMPARE(downloads.pendingCount(), 1);
    QCOMPARE(finished.size(), 0);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(downloads.pendingCount(), 0);
}

void TestBrand::unloadMidDownload()
{
    setUpIntranet(intranetBrand());
    for (int id = 1; id <= 4; ++id)
        hostsim::scriptDownload(iconUrl(id, id == 2 ? QStringLiteral("svg") : QStringLiteral("png")), held());
    // A QPointer turns null when its object is destroyed, which makes it possible to check below
    // that the task went away together with the manager.
    QPointer<TesselTask> task;
    {
        KSartoEntryMgr mgr;
        QCOMPARE(downloadsOf(mgr)->pendingCount(), 4);
        task = downloadsOf(mgr)->findChild<TesselTask *>();
        QVERIFY(task);
    }
    QVERIFY(!task);
    // Releases the downloads after their manager is gone: the late reports must neither reach the
    // destroyed objects nor leave a file.
    hostsim::releaseHeldDownloads();
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(m_home->path() +
                           QStringLiteral("/zel/addons/data/win-x64ksartoentrylite/icons/logo.png")));
}

namespace
{
// Covers the whole log since the reset in init(), warnings of the constructor included.
int warningsContaining(const QString &text)
{
    int count = 0;
    for (const hostsim::LogLine &line : hostsim::logLines())
        count += line.level == QLatin1String("warning") && line.text.contains(text);
    return count;
}
} // namespace

void TestBrand::logoFileSkipped_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning"); // empty: the logo is taken

    // 8 bytes of signature and 1048568 of padding make exactly 1048576 bytes, the largest file
    // that is still taken.
    const QByteArray atLimit = pngBytes(QByteArray(int(KSartoBrand::kMaxLogoFileBytes) - 8, 'p'));
    QTest::newRow("at the size limit") << atLimit << QString();
    QTest::newRow("above the size limit")
        << (atLimit + 'p') << QStringLiteral("is larger than 1048576 bytes");
    // The test stores this as logo.png, so the refusal has to come from the content and not from
    // the name.
    QTest::newRow("not an image") << QByteArray("#!/bin/sh\n") << QStringLiteral("is not an image");
}

void TestBrand::logoFileSkipped()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);

    const QString path = m_home->filePath(QStringLiteral("logo.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    const QVariantMap values{{QStringLiteral("name"), QStringLiteral("Muse")},
                             {QStringLiteral("logo"), path}};
    hostsim::setBizConfigValue(
        kSection,
        jsonText({{QStringLiteral("data"), QVariantMap{{QStringLiteral("values"), jsonText(values)}}}}));

    KSartoEntryMgr mgr;
    const QVariantMap brand = mgr.getAIBrandCfgMap();
    // A logo is either turned into a data URL or skipped with a warning. Its path stays in the map
    // in both cases.
    QCOMPARE(brand.contains(QStringLiteral("logo_data")), warning.isEmpty());
    QCOMPARE(brand.value(QStringLiteral("logo")).toString(), path);
    if (warning.isEmpty())
        QCOMPARE(warningsContaining(QStringLiteral("logo [logo]")), 0);
    else
        QCOMPARE(warningsContaining(QStringLiteral("logo [logo] skipped: %1 %2").arg(path, warning)), 1);
}

void TestBrand::failedDownloadGivesNoStaleLogo()
{
    // An earlier round left every icon behind.
    const QVariantMap paths = intranetIconPaths(m_home->path());
    // The old files hold valid PNG starts, so one left in place after a failed download would be
    // read and turned into a data URL.
    for (const QVariant &path : paths) {
        QVERIFY(QDir().mkpath(QFileInfo(path.toString()).absolutePath()));
        QFile file(path.toString());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pngBytes("old")) > 0);
    }
    setUpIntranet(intranetBrand());
    hostsim::scriptDownload(iconUrl(1), failure(QStringLiteral("connection reset")));
    hostsim::scriptDownload(iconUrl(2, QStringLiteral("svg")), bytes("<svg/>"));
    hostsim::scriptDownload(iconUrl(3), bytes(pngBytes("new")));
    hostsim::scriptDownload(iconUrl(4), failure(QStringLiteral("timed out")));

    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigAiBrandCfgMapChanged);
    QVERIFY(spy.wait());
    const QVariantMap brand = spy.at(0).at(0).toMap();
    // The two failed icons must have no data, although a readable picture lay at their paths
    // before the round began.
    QVERIFY(!brand.contains(QStringLiteral("logo_data")));
    QVERIFY(!brand.contains(QStringLiteral("mobile_logo_data")));
    QCOMPARE(brand.value(QStringLiteral("mark_logo_data")).toString(),
             dataUrl(QStringLiteral("svg+xml"), "<svg/>"));
    QCOMPARE(brand.value(QStringLiteral("sub_logo_data")).toString(),
             dataUrl(QStringLiteral("png"), pngBytes("new")));
    // The stale files are removed before each download.
    QVERIFY(!QFile::exists(paths.value(QStringLiteral("logo")).toString()));
    QVERIFY(!QFile::exists(paths.value(QStringLiteral("mobile_logo")).toString()));
}

void TestBrand::urlWithoutFileNameIsNotDownloaded()
{
    QVariantMap inner = intranetBrand();
    // Without type= no file name can be formed, so there is no place to save the icon and the
    // request must not be made at all.
    inner.insert(QStringLiteral("subLogo"), QStringLiteral("/brand/icon?id=3"));
    setUpIntranet(inner);

    KSartoEntryMgr mgr;
    const QList<hostsim::DownloadRequest> requests = hostsim::downloadRequests();
    QCOMPARE(requests.size(), 3);
    for (const hostsim::DownloadRequest &request : requests) {
        QVERIFY(!request.savePath.isEmpty());
        QVERIFY(!request.url.contains(QLatin1String("id=3")));
    }
    QCOMPARE(warningsContaining(QStringLiteral("logo [sub_logo] skipped: its url gives no file name")), 1);
    // The map must not show a path for the skipped icon, unlike a failed download, which keeps its
    // path.
    QCOMPARE(mgr.getAIBrandCfgMap().value(QStringLiteral("sub_logo")).toString(), QString());
    // The other three URLs have no script and end as failures. Waiting for them shows that the
    // skipped icon is not counted as pending.
    QTRY_COMPARE(downloadsOf(mgr)->pendingCount(), 0);
}

// The brand parse converts JsonCpp's value itself: it must give what the host's conversion gives, which
// writes the value as text and has Qt read that back.
void TestBrand::parseMatchesHostConversion_data()
{
    QTest::addColumn<QString>("values");
    // First: the reader is kept, and the parse after its throw must still work.
    QTest::newRow("deeper than the parser goes")
        << QStringLiteral("{\"a\":%1%2}")
               .arg(QString(1200, QLatin1Char('[')), QString(1200, QLatin1Char(']')));
    QTest::newRow("scalars") << R"({"name":"Muse","n":5,"neg":-5,"r":1.5,"whole":2.0,"e18":1e18,"z":-0.0,)"
                                R"("t":true,"f":false,"nil":null,"":"empty key"})";
    // The values sit around the limits of the number types: 9007199254740993 is 2^53+1, which a
    // double cannot hold, 9223372036854775808 is one above the largest signed 64-bit integer, and
    // "umax" is the largest unsigned one. Of the doubles, "two63" and "below" lie outside the
    // signed range and "edge" just inside it.
    QTest::newRow("64-bit integers")
        << R"({"big":9007199254740993,"min":-9223372036854775808,"max":9223372036854775807,)"
           R"("u":9223372036854775808,"umax":18446744073709551615,"over":123456789012345678901234567890,)"
           R"("two63":9.3e18,"below":-9.3e18,"edge":9.223372036854775e18})";
    // The "data" and "values" inside "d" have the names of the outer layout, but they are plain
    // content here and the text "{}" has to stay text.
    QTest::newRow("nested") << R"({"a":[1,"x",null,{"k":[2.5,[]]}],"o":{},"d":{"data":{"values":"{}"}}})";
    // "zh" and "raw" are the same two characters, once as escapes and once directly. "odd pair"
    // puts a letter where the second half of a surrogate pair would belong.
    QTest::newRow("text") << R"({"zh":"\u5199\u4f5c","raw":"写作","emoji":"\ud83d\ude00","nul":"a\u0000b",)"
                             R"("ctl":"\t\n\u001f","esc":"\"\\\/","odd pair":"\ud800\u0041","键":"v"})";
    QTest::newRow("lone low surrogate") << R"({"name":"Muse","lone":"\udc00x","n":1})";
    QTest::newRow("lone low surrogate in a key") << R"({"\udc01":1,"name":"Muse"})";
    // The first number is so small that a double holds it only with reduced precision, and the
    // second is below anything a double can hold.
    QTest::newRow("tiny numbers") << R"({"sub":2e-320,"under":1e-400,"name":"Muse"})";
    QTest::newRow("comments and trailing text") << "{/*c*/\"a\":1 // x\n} trailing";
    QTest::newRow("duplicate keys") << R"({"a":1,"a":"two"})";
    // The brand is a map, so the rows with an array, a string, a number or null at the root check
    // what is left when there are no members to take.
    QTest::newRow("array root") << "[1,2]";
    QTest::newRow("string root") << R"("text")";
    QTest::newRow("number root") << "5";
    QTest::newRow("null root") << "null";
    QTest::newRow("cut short") << R"({"a":)";
    QTest::newRow("number out of range") << R"({"a":1e400})";
    QTest::newRow("empty") << "";
}

void TestBrand::parseMatchesHostConversion()
{
    QFETCH(QString, values);
    Json::Value value;
    // The rows hold no expected result: the host's parser and conversion supply it, success or
    // failure included. If the host helper changes, the brand parse has to follow.
    const bool expectedOk = HostJsonHelper::parseJsonString(value, values);
    // After a failed parse the expected brand is empty, whatever the parser may have left in
    // value.
    const QVariantMap expected =
        expectedOk ? HostJsonHelper::convertJsonCppToQJson(value).toVariantMap() : QVariantMap();

    QVariantMap brand;
    const bool ok = KSartoBrand::parseBizBrandConfig(
        jsonText({{QStringLiteral("data"), QVariantMap{{QStringLiteral("values"), values}}}}), brand);
    QCOMPARE(ok, expectedOk);
    // Compared as dumps, so that a number of the wrong type or a changed text unit fails even
    // where QVariant would call the values equal.
    QCOMPARE(dump(brand), dump(expected));
}

// The moc file is included at the end because the Q_OBJECT class is declared in this source file
// and not in a header.
HOSTSIM_TEST_MAIN(TestBrand)
#include "tst_brand.moc"
