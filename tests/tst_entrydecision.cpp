// The load's decision rule on its own: memberships in, the flags and the logged steps out, with no host.
#include "entry/kentrydecision.h"
#include <QtTest>

using namespace KEntryDecision;

namespace
{
const char *const kTabbar = "zel_tabbarAIEntry_visible";
const char *const kOther = "zel_aiEntry_visible";

// "switchOff:0 notNoLogin:0 special:1": each step with the flag as it stood then.
QString stepsText(const Result &result)
{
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
};

void TestEntryDecision::decide_data()
{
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
    QTest::newRow("other switched on but embedded")
        << kOther << int(SwitchedOn | InEmbedded) << false << false << true << "switchOn:1 embedded:0";
    QTest::newRow("other switched off, not embedded: still visible")
        << kOther << 0 << true << false << true << "switchOff:0 notNoLogin:0";
    QTest::newRow("tab-bar public test")
        << kTabbar << int(InPublicTest) << true << true << true << "switchOff:0 publicTest:1";
    QTest::newRow("public test comes before no login") << kTabbar << int(InPublicTest | InNoLogin | InSpecial)
                                                       << true << true << false << "switchOff:0 publicTest:1";
    QTest::newRow("tab-bar no login")
        << kTabbar << int(InNoLogin) << true << true << false << "switchOff:0 noLogin:1";
    QTest::newRow("tab-bar special") << kTabbar << int(InSpecial) << true << true << true
                                     << "switchOff:0 notNoLogin:0 special:1";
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

QTEST_APPLESS_MAIN(TestEntryDecision)
#include "tst_entrydecision.moc"
