#include "host/hostfunctions.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "module/kaddonmodule.h"
#include "module/kboundedjson.h"
#include "module/ksartoentryutil.h"
#include "tests/support/hostsimtest.h"
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

using hostsim::Service;
using StringMap = std::map<std::string, std::string>;
// Makes the map storable in a QVariant, which addColumn and QFETCH need for the errors column. The
// alias is required because the macro would split std::map<std::string, std::string> at its comma.
Q_DECLARE_METATYPE(StringMap)

namespace
{
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// levels maps in all (variant, JSON or CBOR ones), each holding refs references to the one below, built
// bottom-up: small in memory however many values they expand to.
template <typename Map> Map levelsOf(int levels, int refs, const Map &leaf)
{
    Map level = leaf;
    for (int i = 1; i < levels; ++i) {
        Map above;
        for (int r = 0; r < refs; ++r)
            above.insert(QString::number(r), level);
        level = above;
    }
    return level;
}

QVariantMap mapLevels(int levels, int refs)
{
    return levelsOf(levels, refs, QVariantMap{{"leaf", 1}});
}

// The same levels as lists, JSON objects and CBOR maps, under one key of a map.
QVariantMap listLevels(int levels, int refs)
{
    QVariantList level{1};
    for (int i = 1; i < levels; ++i) {
        QVariantList above;
        for (int r = 0; r < refs; ++r)
            above.append(QVariant(level));
        level = above;
    }
    return {{"list", level}};
}

QVariantMap jsonLevels(int levels, int refs)
{
    return {{"json", levelsOf(levels, refs, QJsonObject{{"leaf", 1}})}};
}

QVariantMap cborLevels(int levels, int refs)
{
    return {{"cbor", QVariant::fromValue(levelsOf(levels, refs, QCborMap{{QStringLiteral("leaf"), 1}}))}};
}

QStringList strings(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("x"));
    return list;
}

QVariantMap flatMap(int values)
{
    QVariantMap map;
    for (int i = 0; i < values; ++i)
        map.insert(QString::number(i), i);
    return map;
}
} // namespace

class TestUtil : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void placement_data();
    void placement();
    void placementOfARealWidget();
    void parseVersion_data();
    void parseVersion();
    void checkModuleFile_data();
    void checkModuleFile();
    void moduleFolderCandidates_data();
    void moduleFolderCandidates();
    void reportFields_data();
    void reportFields();
    void revokedFlag_data();
    void revokedFlag();
    void addonLibraryPath_data();
    void addonLibraryPath();
    void vrnsidSwitch();
    void stringConversions();
    void boundedJson_data();
    void boundedJson();
};

// Qt Test calls this before every test function and again before every data row. Tests that expect
// exactly one report or log line depend on starting from this reset.
void TestUtil::init()
{
    hostsim::reset();
}

// The expected point is left + (screen width - widget width) / 2 and top + (screen height - widget
// height) / 5, on the screen holding the cursor. For the primary screen that is (1920 - 400) / 2 =
// 760 and (1080 - 300) / 5 = 156.
void TestUtil::placement_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QPoint>("expected");
    const QRect primary(0, 0, 1920, 1080);
    QTest::newRow("primary screen") << QList<QRect>{primary} << QPoint(10, 10) << QSize(400, 300)
                                    << QPoint(760, 156);
    QTest::newRow("screen directly to the left") << QList<QRect>{primary, QRect(-1920, 0, 1920, 1080)}
                                                 << QPoint(-100, 10) << QSize(400, 300) << QPoint(-1160, 156);
    // The gap between the two screens matters: the result must start from the screen's real left
    // edge, -3840 + 760 = -3080, not from one screen width left of the primary.
    QTest::newRow("screen further left than one width")
        << QList<QRect>{primary, QRect(-3840, 0, 1920, 1080)} << QPoint(-3000, 10) << QSize(400, 300)
        << QPoint(-3080, 156);
    // The vertical share does not divide evenly: (1024 - 300) / 5 is 144.8, and the integer
    // division gives 144.
    QTest::newRow("screen to the right") << QList<QRect>{primary, QRect(1920, 0, 1280, 1024)}
                                         << QPoint(2000, 10) << QSize(400, 300) << QPoint(2360, 144);
    QTest::newRow("screen whose top is not 0") << QList<QRect>{primary, QRect(1920, 200, 1280, 1024)}
                                               << QPoint(2000, 500) << QSize(400, 300) << QPoint(2360, 344);
    QTest::newRow("cursor outside every screen: last screen")
        << QList<QRect>{primary, QRect(1920, 0, 1280, 1024)} << QPoint(-5000, -5000) << QSize(400, 300)
        << QPoint(2360, 144);
    // Both differences are negative: (100 - 301) / 2 = -100 and (100 - 106) / 5 = -1. Rounding
    // down would give -101 and -2, so floor-style arithmetic fails here.
    QTest::newRow("widget wider than the screen truncates toward zero")
        << QList<QRect>{QRect(0, 0, 100, 100)} << QPoint(1, 1) << QSize(301, 106) << QPoint(-100, -1);
}

void TestUtil::placement()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, cursor);
    QFETCH(QSize, widget);
    QFETCH(QPoint, expected);
    QCOMPARE(KSartoEntryUtil::cursorScreenPosition(screens, screens.first(), cursor, widget), expected);
}

void TestUtil::placementOfARealWidget()
{
    QWidget w;
    w.resize(200, 100);
    KSartoEntryUtil::moveToCursorScreen(&w);
    // The expected position comes from the primary screen, so the test relies on the cursor's
    // screen, or the one used as fallback, being the primary one.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(w.pos(),
             QPoint(screen.left() + (screen.width() - 200) / 2, screen.top() + (screen.height() - 100) / 5));
    KSartoEntryUtil::moveToCursorScreen(nullptr); // no widget: nothing
}

// Empty parts are dropped before counting, so "2..0.1" still has three parts. Any count other than
// three gives 0.0.0 as a whole, while a non-numeric part turns only itself into 0.
void TestUtil::parseVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<uint>>("expected");
    QTest::newRow("three parts") << "1.9.3" << QList<uint>{1, 9, 3};
    QTest::newRow("empty parts skipped") << "2..0.1" << QList<uint>{2, 0, 1};
    QTest::newRow("not a number is 0") << "1.x.3" << QList<uint>{1, 0, 3};
    QTest::newRow("two parts") << "1.0" << QList<uint>{0, 0, 0};
    QTest::newRow("four parts") << "1.0.0.4" << QList<uint>{0, 0, 0};
    QTest::newRow("empty") << "" << QList<uint>{0, 0, 0};
}

void TestUtil::parseVersion()
{
    QFETCH(QString, text);
    QFETCH(QList<uint>, expected);
    const ModuleVersion v = KAddonModule::parseModuleVersion(text);
    // The extra parentheses keep the preprocessor from treating the commas inside the braces as
    // macro argument separators.
    QCOMPARE((QList<uint>{v.major, v.minor, v.patch}), expected);
}

void TestUtil::checkModuleFile_data()
{
    QTest::addColumn<bool>("withLibrary");
    QTest::addColumn<QString>("tag"); // empty: no tag file
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1.9.3 against 1.0.0") << true << "1.9.3\nignored" << true;
    // A newer version is not enough: 2.0.0 is refused against 1.0.0 while 1.9.3 passes, so a
    // different major number rules a module out.
    QTest::newRow("2.0.0 against 1.0.0") << true << "2.0.0" << false;
    QTest::newRow("missing tag file") << true << "" << false;
    // "1.0" has only two parts and parses to 0.0.0, which does not satisfy 1.0.0.
    QTest::newRow("unparsable tag") << true << "1.0" << false;
    QTest::newRow("missing library") << false << "1.0.0" << false;
}

// The library and its version.tag must both be present in the folder. A refused module yields an
// empty string, and so does an empty folder path.
void TestUtil::checkModuleFile()
{
    QFETCH(bool, withLibrary);
    QFETCH(QString, tag);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    if (withLibrary)
        writeFile(dir.filePath("libkzelcloudskin.so"), "x");
    if (!tag.isEmpty())
        writeFile(dir.filePath("version.tag"), tag.toUtf8());
    const QString hit = KAddonModule::checkModuleFile(dir.path(), "kzelcloudskin", "1.0.0");
    QCOMPARE(hit, accepted ? dir.path() + "/libkzelcloudskin.so" : QString());
    QVERIFY(KAddonModule::checkModuleFile(QString(), "kzelcloudskin", "1.0.0").isEmpty());
}

// The angle-bracket tokens stand for folders known only when the test runs, such as the temporary
// one; the test turns them into real paths.
void TestUtil::moduleFolderCandidates_data()
{
    QTest::addColumn<QString>("configPath"); // "<addons>", "<outside-good>", "<outside-empty>" or literal
    QTest::addColumn<QString>("pluginPath");
    QTest::addColumn<bool>("withPluginMgr");
    QTest::addColumn<QString>("expected"); // "<addons>", "<outside-good>" or empty
    QTest::newRow("configured in the add-ons folder") << "<addons>"
                                                      << "" << true << "<addons>";
    QTest::newRow("plug-in folder under the install root") << ""
                                                           << "<root-plugin>" << true << "<addons>";
    QTest::newRow("configured outside the install root") << "<outside-good>"
                                                         << "" << true << "<outside-good>";
    // The configured folder is never created, so the lookup has to move on to the add-ons folder
    // instead of giving up.
    QTest::newRow("outside and empty: add-ons folder") << "<outside-empty>"
                                                       << "" << true << "<addons>";
    QTest::newRow("nothing configured, no plug-in manager") << ""
                                                            << "" << false << "";
}

void TestUtil::moduleFolderCandidates()
{
    QFETCH(QString, configPath);
    QFETCH(QString, pluginPath);
    QFETCH(bool, withPluginMgr);
    QFETCH(QString, expected);
    QTemporaryDir outside;
    const QString good = outside.filePath("good");
    writeFile(good + "/libkzelcloudskin.so", "x");
    writeFile(good + "/version.tag", "1.2.3");
    // This test writes no library here, so the rows expecting the add-ons folder rely on one
    // already being in place.
    const QString addons = corvo::dirs::frameworks() + "/addons/kzelcloudskin";
    // Text that matches no token is returned unchanged, so a row may also hold a literal path.
    auto resolve = [&](const QString &s) {
        if (s == "<addons>")
            return addons;
        if (s == "<outside-good>")
            return good;
        if (s == "<outside-empty>")
            return outside.filePath("empty");
        if (s == "<root-plugin>")
            return corvo::dirs::officeInstallRoot() + "/plugins/kzelcloudskin";
        return s;
    };
    if (!configPath.isEmpty())
        hostsim::setPluginConfigPath("kzelcloudskin", resolve(configPath));
    if (!pluginPath.isEmpty())
        hostsim::setPluginPath("kzelcloudskin", resolve(pluginPath));
    hostsim::setServiceAvailable(Service::AppPluginMgr, withPluginMgr);
    const QString hit = KAddonModule::findAddonModulePath(KAddonModule::cloudSkinModuleInfo());
    QCOMPARE(hit, expected.isEmpty() ? QString() : resolve(expected) + "/libkzelcloudskin.so");
}

void TestUtil::reportFields_data()
{
    QTest::addColumn<bool>("ipc");
    QTest::addColumn<int>("state");
    QTest::addColumn<StringMap>("errors");
    QTest::addColumn<QString>("knetwork");
    QTest::addColumn<QString>("qnetwork");
    QTest::newRow("empty error map") << false << 0 << StringMap{} << "0"
                                     << "0";
    QTest::newRow("both errors") << true << -3 << StringMap{{"kNetworkError", "12"}, {"qNetworkError", "5"}}
                                 << "12"
                                 << "5";
    // A missing kNetworkError is reported as "0", and the unrelated key "x" must not reach the
    // report.
    QTest::newRow("one error, unrelated key")
        << true << 200 << StringMap{{"qNetworkError", "99"}, {"x", "1"}} << "0"
        << "99";
}

void TestUtil::reportFields()
{
    QFETCH(bool, ipc);
    QFETCH(int, state);
    QFETCH(StringMap, errors);
    QFETCH(QString, knetwork);
    QFETCH(QString, qnetwork);
    hostsim::setAppId("tix");
    KSartoEntryUtil::reportAIAccessRequest("agreement", ipc, state, errors);
    QCOMPARE(hostsim::reports().size(), 1);
    const hostsim::ReportEvent ev = hostsim::reports().first();
    QCOMPARE(ev.name, QStringLiteral("ai_access_request"));
    QHash<QString, QString> expected{
        {"type", "agreement"}, {"ipc", ipc ? "1" : "0"},    {"state", QString::number(state)},
        {"app_name", "tix"},   {"knetworkerror", knetwork}, {"qnetworkerror", qnetwork}};
    // Comparing the whole hash also catches extra fields, not just wrong or missing ones.
    QCOMPARE(ev.fields, expected);

    // The first report has to go, or the check for an empty list would fail even when nothing new
    // was sent.
    hostsim::clearReports();
    hostsim::setServiceAvailable(Service::DataCollector, false);
    KSartoEntryUtil::reportAIAccessRequest("agreement", ipc, state, errors);
    QVERIFY(hostsim::reports().isEmpty());
}

void TestUtil::revokedFlag_data()
{
    QTest::addColumn<bool>("accountExists");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("storedFor"); // user whose flag is stored true
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("logsLoginFirst");
    QTest::newRow("no assistant account") << false << false << "u1" << false << false;
    QTest::newRow("signed out") << true << false << "u1" << false << true;
    QTest::newRow("signed in, flag stored") << true << true << "u1" << true << false;
    // The flag is stored per user: u1 is signed in, but only u2 has it set, so the answer is
    // false.
    QTest::newRow("signed in, flag of another user") << true << true << "u2" << false << false;
}

void TestUtil::revokedFlag()
{
    QFETCH(bool, accountExists);
    QFETCH(bool, signedIn);
    QFETCH(QString, storedFor);
    QFETCH(bool, expected);
    QFETCH(bool, logsLoginFirst);
    if (accountExists)
        hostsim::setAccount("ktaskpanelsarto", signedIn, signedIn ? "u1" : "", signedIn ? "sid" : "");
    else
        hostsim::removeAccount("ktaskpanelsarto");
    // The flag is stored in every row, even without an account, so a false result comes from the
    // account state or the user id and not from an empty settings store.
    hostsim::setSettingValue("plugins", "ksartoentrylite/" + storedFor + "/hasEverRevokedAgreement", true);
    QCOMPARE(KSartoEntryUtil::getEverRevokedAgreement(), expected);
    QCOMPARE(hostsim::countLogs("userId is empty,please login first"), logsLoginFirst ? 1 : 0);
}

void TestUtil::addonLibraryPath_data()
{
    QTest::addColumn<QString>("addon");
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("found");
    QTest::newRow("empty add-on name") << ""
                                       << "ksartoclient" << false;
    QTest::newRow("existing library") << "ksartosdk"
                                      << "ksartoclient" << true;
    QTest::newRow("library named after the add-on") << "ksartoclient"
                                                    << "" << true;
    QTest::newRow("missing library") << "ksartosdk"
                                     << "other" << false;
    QTest::newRow("parent folder in the add-on name") << ".."
                                                      << "ksartoclient" << false;
    // This path leads back to the ksartosdk folder, where the library does exist, so a plain
    // existence check would accept it. The name has to be refused for its separators.
    QTest::newRow("path in the add-on name") << "ksartosdk/../ksartosdk"
                                             << "ksartoclient" << false;
    QTest::newRow("path in the library name") << "ksartosdk"
                                              << "../ksartosdk/ksartoclient" << false;
    QTest::newRow("backslash") << "ksartosdk\\x"
                               << "ksartoclient" << false;
}

void TestUtil::addonLibraryPath()
{
    QFETCH(QString, addon);
    QFETCH(QString, library);
    QFETCH(bool, found);
    const QString addons = corvo::dirs::frameworks() + "/addons";
    writeFile(addons + "/ksartosdk/libksartoclient.so", "x");
    writeFile(addons + "/ksartoclient/libksartoclient.so", "x");
    // With an empty library name the add-on name is used for both parts, giving
    // ksartoclient/libksartoclient.so.
    const QString path = KSartoEntryUtil::addonLibraryPath(addon, library);
    if (found)
        QCOMPARE(path, QStringLiteral("%1/%2/%3")
                           .arg(addons, addon, corvo::getLibFileName(library.isEmpty() ? addon : library)));
    else
        QCOMPARE(path, QString());
}

// With nothing stored the switch reads as on. The second read must see the new value in the same
// process, so a result cached by the first read would fail.
void TestUtil::vrnsidSwitch()
{
    QVERIFY(KSartoEntryUtil::readUsingVrnsidEnabled());
    hostsim::setSettingValue("common", "usingVrnsidEnabled", false);
    QVERIFY(!KSartoEntryUtil::readUsingVrnsidEnabled());
}

void TestUtil::stringConversions()
{
    const QString text = QStringLiteral("AI \u52a9\u624b \u00e9");
    QCOMPARE(KSartoEntryUtil::stdStringToQString(KSartoEntryUtil::qStringToStdString(text)), text);
    // The round trip alone would pass with any lossless encoding, so the bytes are checked as
    // well. They must be UTF-8: three bytes for each Chinese character and two for the accented e.
    QCOMPARE(KSartoEntryUtil::qStringToStdString(text), std::string("AI \xe5\x8a\xa9\xe6\x89\x8b \xc3\xa9"));
}

void TestUtil::boundedJson_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("error"); // empty: converted as Qt converts it
    const QString tooDeep = QStringLiteral("params nest deeper than 64 levels");
    const QString tooMany = QStringLiteral("params hold more than 100000 values");
    QTest::newRow("ordinary params") << QVariantMap{{"s", "x"},
                                                    {"n", 2},
                                                    {"b", true},
                                                    {"l", QVariantList{1, "two"}},
                                                    {"sl", QStringList{"a", "b"}},
                                                    {"m", QVariantMap{{"k", 1.5}}},
                                                    {"h", QVariantHash{{"k", "v"}}}}
                                     << "";
    QTest::newRow("64 levels") << mapLevels(64, 1) << "";
    QTest::newRow("65 levels") << mapLevels(65, 1) << tooDeep;
    QTest::newRow("65 levels of lists") << listLevels(64, 1) << tooDeep;
    QTest::newRow("64 levels of JSON objects") << jsonLevels(63, 1) << "";
    QTest::newRow("65 levels of JSON objects") << jsonLevels(64, 1) << tooDeep;
    QTest::newRow("100000 values") << flatMap(100000) << "";
    QTest::newRow("100001 values") << flatMap(100001) << tooMany;
    QTest::newRow("a string list's entries count") << QVariantMap{{"sl", strings(100000)}} << tooMany;
    QTest::newRow("shared map levels") << mapLevels(40, 3) << tooMany;
    QTest::newRow("shared list levels") << listLevels(40, 3) << tooMany;
    QTest::newRow("shared JSON levels") << jsonLevels(40, 3) << tooMany;
    QTest::newRow("shared CBOR levels") << cborLevels(40, 3) << tooMany;
    QTest::newRow("2000 shared levels") << mapLevels(2000, 3) << tooDeep;
}

void TestUtil::boundedJson()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, error);
    const QJsonObject untouched{{"untouched", true}};
    QJsonObject out = untouched;
    QString text;
    QCOMPARE(KBoundedJson::fromVariantMap(map, &out, &text), error.isEmpty());
    QCOMPARE(text, error);
    QCOMPARE(out, error.isEmpty() ? QJsonObject::fromVariantMap(map) : untouched);
}

// The Q_OBJECT class is defined in a .cpp file, so the generated moc code has to be included after
// it for the slots to be found.
HOSTSIM_TEST_MAIN(TestUtil)
#include "tst_util.moc"
