// The readers of the AI entries' feature configuration, each against a table of small fixtures.
#include "entry/ksartoentryconfig.h"
#include "entry/ksartoentrymgr.h"
#include "host/hostjsonhelper.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ksartoentrymgrtestaccess.h"
#include <QFile>
#include <QJsonDocument>

using BoolMap = QMap<QString, bool>;
using PluginMap = QMap<QString, QStringList>;
// QFETCH and addColumn pass values through Qt's meta-type system, which has to know these maps.
// The aliases also keep the comma of QMap<QString, bool> out of the macro's argument list.
Q_DECLARE_METATYPE(BoolMap)
Q_DECLARE_METATYPE(PluginMap)

namespace
{
// Loads the configuration named row from one of the fixture files.
bool loadFixture(const QString &file, const QString &row)
{
    // The directory macro must expand to a string literal, as it is joined with "/" at compile
    // time.
    QFile f(QStringLiteral(SARTO_FIXTURES_DIR "/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Text that does not parse gives an empty object, so a broken fixture file ends in false below
    // like an unknown row.
    const QJsonObject all = QJsonDocument::fromJson(f.readAll()).object();
    // Without contains(), a misspelt row would load an empty configuration and could pass in rows
    // that expect nothing to be read.
    return all.contains(row) && hostsim::loadDyxcombJson(all.value(row).toObject());
}

} // namespace

// In the fixture-driven cases the row name is also the key of the configuration in the JSON file,
// and the _data functions hold just the expected results. Renaming a row means renaming its
// fixture, or loadFixture() fails.
class TestEntryConfig : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readDyxEntryList_data();
    void readDyxEntryList();
    void readEmbeddedEntryList_data();
    void readEmbeddedEntryList();
    void readDyxSwitchLists_data();
    void readDyxSwitchLists();
    void readSpecialEntryList_data();
    void readSpecialEntryList();
    void loadSartoMap_data();
    void loadSartoMap();
    void loadBetaLabelConfig_data();
    void loadBetaLabelConfig();
    void betaLabelsLoadOnce();
    void getAiTipsSwitchOn_data();
    void getAiTipsSwitchOn();
    void readersWithoutCentre();
    void currentAppId_data();
    void currentAppId();
    void childTable();
    void valueConverters();
    void logFormatters();
};

// Qt Test calls this before each data row as well as each function, so no row sees the
// configuration or application name set by the one before.
void TestEntryConfig::init()
{
    hostsim::reset();
}

void TestEntryConfig::readDyxEntryList_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("missing") << QStringList();
    QTest::newRow("invalid") << QStringList();
    QTest::newRow("no children") << QStringList();
    // The list is returned as configured, neither sorted nor freed of repeats: b comes before a,
    // and a twice.
    QTest::newRow("ids in order") << QStringList{"zel_b_visible", "zel_a_visible", "zel_a_visible"};
    QTest::newRow("only the first child") << QStringList{"first"};
    // Elements that are not strings are kept as empty strings and not dropped, so the positions of
    // the others do not move.
    QTest::newRow("non-string element") << QStringList{"a", "", "", "b"};
    QTest::newRow("text not JSON") << QStringList();
    QTest::newRow("entryList not an array") << QStringList();
    QTest::newRow("text given explicitly") << QStringList{"from text"};
    // This reader depends on the group; readEmbeddedEntryList() finds its child in another group
    // as well.
    QTest::newRow("other group") << QStringList();
}

void TestEntryConfig::readDyxEntryList()
{
    QFETCH(QStringList, expected);
    QVERIFY(loadFixture(QStringLiteral("entrylist.json"), QTest::currentDataTag()));
    // 40954 is the id that childTable() expects under "allEntryListID".
    QCOMPARE(KSartoEntryConfig::readDyxEntryList(40954), expected);
}

void TestEntryConfig::readEmbeddedEntryList_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("missing") << QStringList();
    // The entries here are the names of properties, so they come in name order, unlike the
    // configured order of readDyxEntryList().
    QTest::newRow("true properties in name order") << QStringList{"zel_a_visible", "zel_b_visible"};
    // Nodes are read one after another and their results appended, so x is listed again for each
    // node that shows it.
    QTest::newRow("across nodes, repeated") << QStringList{"x", "x", "y", "x"};
    QTest::newRow("only the first leaf of a grandchild") << QStringList{"first"};
    QTest::newRow("empty leaf skipped") << QStringList{"shown"};
    // The boolean member is taken without looking at the value's kind, which is why a property of
    // another kind can be listed.
    QTest::newRow("boolean member whatever the kind") << QStringList{"str"};
    QTest::newRow("invalid node still read") << QStringList{"a"};
    QTest::newRow("found by child id in another group") << QStringList{"a"};
    QTest::newRow("null children skipped") << QStringList{"a"};
}

void TestEntryConfig::readEmbeddedEntryList()
{
    QFETCH(QStringList, expected);
    QVERIFY(loadFixture(QStringLiteral("embedded.json"), QTest::currentDataTag()));
    QCOMPARE(KSartoEntryConfig::readEmbeddedEntryList(), expected);
}

// The returned bool tells whether the configuration was found, not whether it held anything. Both
// maps are added to, so each row also expects the content that was there before the call.
void TestEntryConfig::readDyxSwitchLists_data()
{
    QTest::addColumn<bool>("expectRead");
    QTest::addColumn<BoolMap>("expectSwitches");
    QTest::addColumn<PluginMap>("expectPlugins");
    // Every row starts from a plug-in map that names "kept" and, for some rows, "x".
    QTest::newRow("missing") << false << BoolMap{{"before", true}}
                             << PluginMap{{"kept", {"k"}}, {"x", {"old"}}};
    // Found but empty: the result is true while both maps stay as they were.
    QTest::newRow("no children") << true << BoolMap{{"before", true}}
                                 << PluginMap{{"kept", {"k"}}, {"x", {"old"}}};
    // A node's plug-in list belongs to all of its switches, on or off, so a and b both get p1 and
    // p2.
    QTest::newRow("switches and plug-ins")
        << true << BoolMap{{"before", true}, {"zel_a_visible", true}, {"zel_b_visible", false}}
        << PluginMap{{"kept", {"k"}},
                     {"x", {"old"}},
                     {"zel_a_visible", {"p1", "p2"}},
                     {"zel_b_visible", {"p1", "p2"}}};
    QTest::newRow("later node wins") << true << BoolMap{{"before", true}, {"x", false}}
                                     << PluginMap{{"kept", {"k"}}, {"x", {"late"}}};
    QTest::newRow("plugins as one string")
        << true << BoolMap{{"before", true}, {"x", true}} << PluginMap{{"kept", {"k"}}, {"x", {"single"}}};
    // A node without plug-ins still writes an empty list for its switches, so "old" disappears
    // from x and is not kept as a fallback.
    QTest::newRow("no plugins replaces an earlier list")
        << true << BoolMap{{"before", true}, {"x", true}} << PluginMap{{"kept", {"k"}}, {"x", {}}};
    // A boolean property named "plugins" is not taken for a switch: the expected switches have no
    // such key.
    QTest::newRow("plugins of kind bool is no entry")
        << true << BoolMap{{"before", true}, {"x", true}} << PluginMap{{"kept", {"k"}}, {"x", {}}};
    QTest::newRow("non-bool properties ignored")
        << true << BoolMap{{"before", true}, {"x", true}} << PluginMap{{"kept", {"k"}}, {"x", {}}};
    QTest::newRow("plugins of another kind add nothing")
        << true << BoolMap{{"before", true}, {"x", true}} << PluginMap{{"kept", {"k"}}, {"x", {}}};
}

void TestEntryConfig::readDyxSwitchLists()
{
    QFETCH(bool, expectRead);
    QFETCH(BoolMap, expectSwitches);
    QFETCH(PluginMap, expectPlugins);
    QVERIFY(loadFixture(QStringLiteral("switchlists.json"), QTest::currentDataTag()));
    // These starting values must match what the rows expect to survive. "before" and "kept" show
    // that the reader does not clear the maps, "x" shows when it replaces an entry.
    BoolMap switches{{"before", true}};
    PluginMap plugins{{"kept", {"k"}}, {"x", {"old"}}};
    QCOMPARE(KSartoEntryConfig::readDyxSwitchLists(switches, plugins), expectRead);
    QCOMPARE(switches, expectSwitches);
    QCOMPARE(plugins, expectPlugins);
}

void TestEntryConfig::readSpecialEntryList_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("missing") << QStringList();
    QTest::newRow("invalid") << QStringList();
    QTest::newRow("entries") << QStringList{"qor_b_visible", "zel_a_visible"};
    QTest::newRow("list not an array") << QStringList();
}

void TestEntryConfig::readSpecialEntryList()
{
    QFETCH(QStringList, expected);
    QVERIFY(loadFixture(QStringLiteral("special.json"), QTest::currentDataTag()));
    // The order of these values is not part of the result, so they are sorted before comparing.
    // Expected lists must therefore be written in sorted order, as in qor_b before zel_a.
    QStringList got = KSartoEntryConfig::readSpecialEntryList().values();
    got.sort();
    QCOMPARE(got, expected);
}

void TestEntryConfig::loadSartoMap_data()
{
    QTest::addColumn<QVariantMap>("expected");
    // Same content as the map the test passes in. It appears in every expected result because the
    // loader adds to the map and never empties it.
    const QVariantMap before{{"earlier", QVariantMap{{"c", "s"}}}};
    QTest::newRow("missing") << before;
    QTest::newRow("invalid") << before;
    QVariantMap products = before;
    // Product name to a map of intention to source. Numeric-looking intentions such as 101 are
    // plain string keys.
    products.insert("writer", QVariantMap{{"polish", "src3"}, {"101", "src2"}});
    products.insert("sheet", QVariantMap{});
    QTest::newRow("products") << products;
    QVariantMap unnamed = before;
    unnamed.insert("", QVariantMap{{"c", "s"}});
    QTest::newRow("no product name") << unnamed;
    QVariantMap later = before;
    // A repeated product replaces the whole inner map, so only y is left and nothing is merged
    // from the earlier one.
    later.insert("writer", QVariantMap{{"y", "second"}});
    QTest::newRow("later product wins") << later;
    // An array element reads back as no object: an empty product with no intentions.
    QVariantMap array = before;
    array.insert("", QVariantMap{});
    QTest::newRow("array element") << array;
}

void TestEntryConfig::loadSartoMap()
{
    QFETCH(QVariantMap, expected);
    QVERIFY(loadFixture(QStringLiteral("sartomap.json"), QTest::currentDataTag()));
    QVariantMap map{{"earlier", QVariantMap{{"c", "s"}}}};
    KSartoEntryConfig::loadSartoMap(map);
    QCOMPARE(map, expected);
}

// Either both results are set or neither is: a switch that is off or not a bool, and a list that
// is absent or empty, all leave the flag false and the map empty.
void TestEntryConfig::loadBetaLabelConfig_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<bool>("expectLoaded");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("missing") << "zel" << false << QVariantMap();
    QTest::newRow("switch off") << "zel" << false << QVariantMap();
    QTest::newRow("switch not a bool") << "zel" << false << QVariantMap();
    QTest::newRow("no list for the application") << "zel" << false << QVariantMap();
    QTest::newRow("empty list") << "zel" << false << QVariantMap();
    // A label configured as false is stored too, so translate is present with the value false and
    // differs from an unknown key.
    QTest::newRow("labels") << "zel" << true << QVariantMap{{"polish", true}, {"translate", false}};
}

void TestEntryConfig::loadBetaLabelConfig()
{
    QFETCH(QString, appId);
    QFETCH(bool, expectLoaded);
    QFETCH(QVariantMap, expected);
    // Set before the reader runs, because the label list is chosen by the application's name.
    hostsim::setAppId(appId);
    QVERIFY(loadFixture(QStringLiteral("betalabels.json"), QTest::currentDataTag()));
    QVariantMap map;
    bool loaded = false;
    KSartoEntryConfig::loadBetaLabelConfig(map, loaded);
    QCOMPARE(loaded, expectLoaded);
    QCOMPARE(map, expected);
}

// The flag is both input and output: once it is true, a further call leaves the map alone even
// though the configuration has changed.
void TestEntryConfig::betaLabelsLoadOnce()
{
    // The application's list is looked up under the lower-case application name.
    hostsim::setAppId("ZEL");
    QVERIFY(loadFixture(QStringLiteral("betalabels.json"), QStringLiteral("labels")));
    QVariantMap map;
    bool loaded = false;
    KSartoEntryConfig::loadBetaLabelConfig(map, loaded);
    QVERIFY(loaded);
    QVERIFY(loadFixture(QStringLiteral("betalabels.json"), QStringLiteral("missing")));
    // A usable list with a different key. If the second call read it, "other" would show up in the
    // map or push out polish and translate.
    hostsim::loadDyxcombJson(QJsonDocument::fromJson(R"({"128": {"58131": {"properties":
        {"beta_switch": true, "zel": [{"ai_func_key": "other", "beta_show": true}]}}}})")
                                 .object());
    KSartoEntryConfig::loadBetaLabelConfig(map, loaded);
    QCOMPARE(map, (QVariantMap{{"polish", true}, {"translate", false}}));
}

// The switch counts as on unless a child says otherwise, so missing or invalid configuration gives
// true.
void TestEntryConfig::getAiTipsSwitchOn_data()
{
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("expectLog");
    QTest::newRow("missing") << true << false;
    QTest::newRow("invalid") << true << false;
    // The only row that logs: the configuration is there but no child carries the switch. A
    // missing or invalid one falls back to true silently.
    QTest::newRow("no child has it") << true << true;
    QTest::newRow("off") << false << false;
    QTest::newRow("on") << true << false;
    QTest::newRow("invalid child skipped") << false << false;
    QTest::newRow("first child that has it") << false << false;
}

void TestEntryConfig::getAiTipsSwitchOn()
{
    QFETCH(bool, expected);
    QFETCH(bool, expectLog);
    // Created before the fixture is loaded and the log cleared, so lines written by the
    // constructor or by loading do not enter the count below.
    KSartoEntryMgr mgr;
    QVERIFY(loadFixture(QStringLiteral("aitips.json"), QTest::currentDataTag()));
    hostsim::clearLogs();
    QCOMPARE(KSartoEntryMgrTestAccess::getAiTipsSwitchOn(mgr), expected);
    QCOMPARE(hostsim::countLogs("func: KSartoEntryMgr::getAiTipsSwitchOn, info: "
                                "KSartoEntryMgr::getAiTipsSwitchOn : ai tips config pull was failed"),
             expectLog ? 1 : 0);
}

// Each reader must cope with an absent configuration centre by returning nothing and leaving its
// output arguments empty.
void TestEntryConfig::readersWithoutCentre()
{
    // Loaded before the centre is taken away, so the readers face a centre that is gone and not
    // merely one without data.
    QVERIFY(loadFixture(QStringLiteral("betalabels.json"), QStringLiteral("labels")));
    hostsim::setDyxcombAvailable(false);
    BoolMap switches;
    PluginMap plugins;
    QVariantMap sarto, beta;
    bool loaded = false;
    QVERIFY(KSartoEntryConfig::readDyxEntryList(40954).isEmpty());
    QVERIFY(KSartoEntryConfig::readEmbeddedEntryList().isEmpty());
    QVERIFY(!KSartoEntryConfig::readDyxSwitchLists(switches, plugins));
    QVERIFY(KSartoEntryConfig::readSpecialEntryList().isEmpty());
    KSartoEntryConfig::loadSartoMap(sarto);
    KSartoEntryConfig::loadBetaLabelConfig(beta, loaded);
    QVERIFY(sarto.isEmpty() && beta.isEmpty() && !loaded);
}

void TestEntryConfig::currentAppId_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("word processor") << "zel"
                                    << "zel";
    QTest::newRow("spreadsheet") << "tix"
                                 << "tix";
    QTest::newRow("presentation") << "qor"
                                  << "qor";
    QTest::newRow("pdf reader") << "rhe"
                                << "rhe";
    QTest::newRow("suite") << "zeloffice"
                           << "zeloffice";
    // The comparison is exact: ZEL is not zel and falls back to dependApp. The beta label lookup
    // differs, as it lower-cases the name first.
    QTest::newRow("other letter case") << "ZEL"
                                       << "dependApp";
    QTest::newRow("unknown") << "mailer"
                             << "dependApp";
}

void TestEntryConfig::currentAppId()
{
    QFETCH(QString, appId);
    QFETCH(QString, expected);
    hostsim::setAppId(appId);
    QCOMPARE(KSartoEntryConfig::currentAppId(), expected);
    // Repeated for every row, so the list is shown not to depend on the current application. Its
    // order is part of the check, and dependApp is not a member.
    QCOMPARE(KSartoEntryConfig::knownAppIds(), (QStringList{"zel", "qor", "tix", "rhe", "zeloffice"}));
}

// The full set of ids is compared first, which catches additions and removals; then seven of the
// nine are checked by name. 45855 and 48148 are covered by the first check alone.
void TestEntryConfig::childTable()
{
    QList<int> ids = KSartoEntryConfig::dyxChildIds().values();
    // The map yields its values in the order of their names, so they are sorted to compare by
    // number.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int>{40954, 40956, 40958, 40960, 42982, 45729, 45855, 48148, 50139}));
    const QMap<QString, int> named = KSartoEntryConfig::dyxChildIds();
    // The names are lookup keys and must match letter for letter, odd spellings included. value()
    // gives 0 for an unknown name, which fails the comparison.
    QCOMPARE(named.value("mainSwitchID"), 40956);
    QCOMPARE(named.value("allEntryListID"), 40954);
    QCOMPARE(named.value("embeddedListID"), 40958);
    QCOMPARE(named.value("switchsEntryID"), 40960);
    QCOMPARE(named.value("aiEnergyListId"), 42982);
    QCOMPARE(named.value("pulbicTestUserEntryList"), 45729);
    QCOMPARE(named.value("visibleForNoLoginUserList"), 50139);
}

void TestEntryConfig::valueConverters()
{
    // Sets only the kind; the caller fills the member that goes with it: 0 bool, 1 number, 2
    // string, 3 object, 4 array. Kind 9 is none of these.
    auto value = [](int kind) {
        auto v = KDyxcombValuePtr::create();
        v->kind = kind;
        return v;
    };
    auto b = value(0);
    b->boolValue = true;
    auto n = value(1);
    n->numberValue = 2.5;
    auto s = value(2);
    s->stringValue = "text";
    auto other = value(9);
    auto inner = value(4);
    // The null pointer in the middle is dropped on conversion, giving [true,2.5] with no gap.
    inner->arrayValue = {b, KDyxcombValuePtr(), n};
    auto object = value(3);
    object->objectValue = {{"s", s}, {"nested", inner}, {"gone", KDyxcombValuePtr()}};

    QJsonObject out;
    // Two ways to have no value: a null pointer loses its key altogether ("null" and "gone"),
    // while a value of unknown kind keeps its key with a JSON null ("x").
    KSartoEntryConfig::dyxValueMapToJson(
        {{"b", b}, {"o", object}, {"x", other}, {"null", KDyxcombValuePtr()}}, out);
    QCOMPARE(QJsonDocument(out).toJson(QJsonDocument::Compact),
             QByteArray(R"({"b":true,"o":{"nested":[true,2.5],"s":"text"},"x":null})"));
    QJsonArray list;
    // Three elements go in and two come out, so a position in the JSON list need not be the
    // position in the source list.
    KSartoEntryConfig::dyxValueListToJson({s, KDyxcombValuePtr(), object}, list);
    QCOMPARE(QJsonDocument(list).toJson(QJsonDocument::Compact),
             QByteArray(R"(["text",{"nested":[true,2.5],"s":"text"}])"));
}

void TestEntryConfig::logFormatters()
{
    // One JSON object per entry, in key order: b is given first but a is printed first.
    QCOMPARE(KSartoEntryConfig::switchMapToLogLines({{"b", false}, {"a", true}}),
             (QStringList{R"({"a":true})", R"({"b":false})"}));
    QCOMPARE(KSartoEntryConfig::pluginMapToLogLines({{"x", {"p1", "p2"}}, {"y", {}}}),
             (QStringList{R"({"x":["p1","p2"]})", R"({"y":[]})"}));

    // Ids that need escaping come out as the host's JSON writer writes them.
    const QStringList odd{"quo\"te",
                          "back\\slash",
                          "tab\there",
                          QString::fromUtf8("caf\xc3\xa9_\xe6\x96\x87"),
                          QString(QChar(0xd800)) + "lone",
                          QString()};
    // One entry at a time, so each id is compared on its own. The set includes half a surrogate
    // pair and a null string, both of which must come out just as the JSON writer puts them.
    for (const QString &id : odd) {
        QCOMPARE(KSartoEntryConfig::switchMapToLogLines({{id, true}}),
                 QStringList{HostJsonHelper::convertQJsonToString(QJsonObject{{id, true}})});
        // The id serves as key and as plug-in name, which covers escaping in both places. With a
        // single entry the separator must not appear, not even at the end.
        QCOMPARE(KSartoEntryConfig::pluginMapToLogText({{id, {id}}}, ';'),
                 HostJsonHelper::convertQJsonToString(QJsonObject{{id, QJsonArray{id}}}));
    }
}

HOSTSIM_TEST_MAIN(TestEntryConfig)
#include "tst_entryconfig.moc"
