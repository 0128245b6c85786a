// The load's decision rule on its own: memberships in, the flags and the logged steps out, with no host.
#include "entry/kcodeunitorder.h"
#include "entry/kentrydecision.h"
#include <QRandomGenerator>
#include <QtTest>

using namespace KEntryDecision;

namespace
{
// The second underscore-separated segment is tabbarAIEntry, so this id takes the tab-bar path in
// decide(); kOther has a different second segment and stands for the remaining entries.
const char *const kTabbar = "zel_tabbarAIEntry_visible";
const char *const kOther = "zel_aiEntry_visible";

// "switchOff:0 notNoLogin:0 special:1": each step with the flag as it stood then.
QString stepsText(const Result &result)
{
    // Indexed by the numeric value of a step's reason, so the order here must follow the enum. A
    // reason added to the enum without a name here would read past the end of the array.
    static const char *const names[] = {"switchOn",   "switchOff", "publicTest", "noLogin",
                                        "notNoLogin", "special",   "embedded"};
    QStringList out;
    for (int i = 0; i < result.stepCount; ++i)
        out.append(QStringLiteral("%1:%2")
                       .arg(QLatin1String(names[int(result.steps[i].reason)]))
                       .arg(result.steps[i].visible ? 1 : 0));
    return out.join(QLatin1Char(' '));
}
} // namespace

class TestEntryDecision : public QObject
{
    Q_OBJECT
private slots:
    void decide_data();
    void decide();
    void isTabbarEntry_data();
    void isTabbarEntry();
    void codeUnitOrderIsQStringOrder_data();
    void codeUnitOrderIsQStringOrder();
    void codeUnitOrderOnRandomIds();
};

void TestEntryDecision::decide_data()
{
    // The steps column fixes the path as well as the outcome: two rows can agree on all three
    // flags and still differ in the rules they passed through.
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<int>("memberships");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("forceSendSig");
    QTest::addColumn<bool>("needLogin");
    QTest::addColumn<QString>("steps");

    QTest::newRow("tab-bar switched on: forced")
        << kTabbar << int(SwitchedOn) << true << true << true << "switchOn:1";
    QTest::newRow("tab-bar switched on ignores the embedded list")
        << kTabbar << int(SwitchedOn | InEmbedded) << true << true << true << "switchOn:1";
    QTest::newRow("other switched on, not embedded")
        << kOther << int(SwitchedOn) << true << false << true << "switchOn:1";
    // The switch turns the entry on, then the embedded list turns it off again, which gives
    // switchOn:1 embedded:0. The same memberships leave kTabbar visible, because a forced result
    // skips the embedded rule.
    QTest::newRow("other switched on but embedded")
        << kOther << int(SwitchedOn | InEmbedded) << false << false << true << "switchOn:1 embedded:0";
    // Being switched off does not hide an entry by itself. With no list matching, the embedded
    // rule decides, and an entry outside that list is visible. No step is logged for that, so the
    // last step still reads 0.
    QTest::newRow("other switched off, not embedded: still visible")
        << kOther << 0 << true << false << true << "switchOff:0 notNoLogin:0";
    QTest::newRow("tab-bar public test")
        << kTabbar << int(InPublicTest) << true << true << true << "switchOff:0 publicTest:1";
    // The public test match ends the walk, so neither noLogin nor special appears in the steps.
    // needLogin is still false, because it follows the no-login membership and not the step that
    // settled the flag.
    QTest::newRow("public test comes before no login") << kTabbar << int(InPublicTest | InNoLogin | InSpecial)
                                                       << true << true << false << "switchOff:0 publicTest:1";
    QTest::newRow("tab-bar no login")
        << kTabbar << int(InNoLogin) << true << true << false << "switchOff:0 noLogin:1";
    QTest::newRow("tab-bar special") << kTabbar << int(InSpecial) << true << true << true
                                     << "switchOff:0 notNoLogin:0 special:1";
    // A tab-bar entry is forced when the switch or one of the lists matches. Here nothing does, so
    // forceSendSig stays false.
    QTest::newRow("tab-bar nothing: the embedded rule, unforced")
        << kTabbar << 0 << true << false << true << "switchOff:0 notNoLogin:0";
    QTest::newRow("tab-bar nothing, embedded")
        << kTabbar << int(InEmbedded) << false << false << true << "switchOff:0 notNoLogin:0 embedded:0";
    QTest::newRow("longest path: other special and embedded")
        << kOther << int(InSpecial | InEmbedded) << false << false << true
        << "switchOff:0 notNoLogin:0 special:1 embedded:0";
    QTest::newRow("other no login keeps needLogin off")
        << kOther << int(InNoLogin | InEmbedded) << false << false << false
        << "switchOff:0 noLogin:1 embedded:0";
}

// QTEST compares with the current row's column of that name and leaves the function on a mismatch.
// The steps come first, so a failure shows the path taken before any single flag.
void TestEntryDecision::decide()
{
    QFETCH(QString, entryId);
    QFETCH(int, memberships);
    const Result result = KEntryDecision::decide(entryId, quint8(memberships));
    QTEST(stepsText(result), "steps");
    QTEST(result.visible, "visible");
    QTEST(result.forceSendSig, "forceSendSig");
    QTEST(result.needLogin, "needLogin");
}

void TestEntryDecision::isTabbarEntry_data()
{
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<bool>("tabbar");
    QTest::newRow("tab-bar") << "zel_tabbarAIEntry_visible" << true;
    QTest::newRow("no third segment") << "qor_tabbarAIEntry" << true;
    // The doubled underscore makes the second segment empty and moves tabbarAIEntry to third
    // place, where it does not count.
    QTest::newRow("empty second segment") << "zel__tabbarAIEntry_visible" << false;
    QTest::newRow("first segment only") << "tabbarAIEntry_visible" << false;
    QTest::newRow("longer segment") << "zel_tabbarAIEntryX_visible" << false;
    QTest::newRow("case differs") << "zel_TabbarAIEntry_visible" << false;
    QTest::newRow("no separator") << "tabbarAIEntry" << false;
}

void TestEntryDecision::isTabbarEntry()
{
    QFETCH(QString, entryId);
    QTEST(KEntryDecision::isTabbarEntry(entryId), "tabbar");
}

// The load sorts ids with its own compare; the cache text and log lines depend on it giving QString's order.
void TestEntryDecision::codeUnitOrderIsQStringOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("equal") << "zel_tabbarAIEntry_visible"
                           << "zel_tabbarAIEntry_visible";
    QTest::newRow("empty and one unit") << ""
                                        << "a";
    QTest::newRow("prefix of four units") << "zel_"
                                          << "zel_a";
    // Seen in groups of four units, index 4 opens the second group; the next row differs at index
    // 7, which closes it, and the one after at index 8, past two full groups.
    QTest::newRow("differs in the first unit of a block") << "abcdXfgh"
                                                          << "abcdYfgh";
    QTest::newRow("differs in the last unit of a block") << "abcdefgX"
                                                         << "abcdefgY";
    QTest::newRow("differs in the tail") << "abcdefghi"
                                         << "abcdefghj";
    QTest::newRow("upper before lower") << "zel_Entry"
                                        << "zel_entry";
    // U+0100 sorts after U+00FF, but its low byte is 0x00 against 0xFF. A compare that looked at
    // the low byte first would turn the order round.
    QTest::newRow("above 0x7f in the high byte")
        << QString::fromUtf8("abc\u0100") << QString::fromUtf8("abc\u00ff");
    // The emoji begins with the surrogate 0xD83D, which is below 0xFFFF although its code point is
    // above it. The order goes by UTF-16 units, not by code points.
    QTest::newRow("surrogate against a BMP unit")
        << QString::fromUtf8("ab\U0001F600") << QString::fromUtf8("ab\uffff");
}

// Both directions are checked, so equal strings must give false twice and a compare that behaves
// like less-or-equal fails.
void TestEntryDecision::codeUnitOrderIsQStringOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(KCodeUnitOrder::less(a, b), a < b);
    QCOMPARE(KCodeUnitOrder::less(b, a), b < a);
}

void TestEntryDecision::codeUnitOrderOnRandomIds()
{
    // Ids that share long prefixes and differ at every offset, from a few units that sort far apart.
    const ushort units[] = {0x41, 0x5f, 0x61, 0x7a, 0xff, 0x100, 0xd83d, 0xfffe};
    // The fixed seed gives the same ids on each run, so a failure can be repeated.
    QRandomGenerator random(20261226);
    for (int round = 0; round < 20000; ++round) {
        QString a;
        const int length = random.bounded(1, 14);
        for (int i = 0; i < length; ++i)
            a.append(QChar(units[random.bounded(8)]));
        // b keeps between none and all of a's units, then gains 0 to 3 more. With no extra units
        // it is a prefix of a or equal to it, so length ties are covered as well as differing
        // units.
        QString b = a.left(random.bounded(length + 1));
        const int extra = random.bounded(4);
        for (int i = 0; i < extra; ++i)
            b.append(QChar(units[random.bounded(8)]));
        if (KCodeUnitOrder::less(a, b) != (a < b) || KCodeUnitOrder::less(b, a) != (b < a))
            QFAIL(qPrintable(
                QStringLiteral("order differs for %1 / %2").arg(a.toUtf8().toHex(), b.toUtf8().toHex())));
    }
}

QTEST_APPLESS_MAIN(TestEntryDecision)
#include "tst_entrydecision.moc"
