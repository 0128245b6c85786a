/*
 * Checks the gate's static helpers for request ids, for the dark skin and for the two access
 * reports. Each test puts the simulated host into a state, calls one helper and compares what it
 * returns or which report the host recorded. The helpers take the skin, the application name and
 * the data collector from the host, so init() resets it before each data row.
 */
#include "gate/kgateutil.h"
#include "hostsim/control/application.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/skin.h"
#include "tests/support/hostsimtest.h"
#include <QRegularExpression>

using hostsim::Service;
using Fields = QHash<QString, QString>;

class TestGateUtil : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void requestIds();
    void darkSkin_data();
    void darkSkin();
    void accessReports_data();
    void accessReports();
};

void TestGateUtil::init()
{
    hostsim::reset();
    // Comes after the reset, which would put the name back to its default. The reports below
    // expect this id in their comp field.
    hostsim::setAppId(QStringLiteral("rhe"));
}

void TestGateUtil::requestIds()
{
    const QString first = KGateUtil::createRequestId();
    const QString second = KGateUtil::createRequestId();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(first).hasMatch(), qPrintable(first));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(second).hasMatch());
    // Answers are matched to their requests by this id, so two calls must not share one.
    QVERIFY(first != second);
}

void TestGateUtil::darkSkin_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("skinManager");
    QTest::addColumn<bool>("theme");
    QTest::addColumn<bool>("expected");
    QTest::newRow("dark theme") << true << true << true << true;
    QTest::newRow("light theme") << false << true << true << false;
    // The dark flag is still set here, but without a skin manager, or in the next row without a
    // current theme, the answer falls back to false.
    QTest::newRow("no skin manager") << true << false << true << false;
    QTest::newRow("no current theme") << true << true << false << false;
}

void TestGateUtil::darkSkin()
{
    QFETCH(bool, dark);
    QFETCH(bool, skinManager);
    QFETCH(bool, theme);
    QFETCH(bool, expected);
    hostsim::setDarkSkin(dark);
    hostsim::setSkinManagerAvailable(skinManager);
    hostsim::setThemeAvailable(theme);
    QCOMPARE(KGateUtil::isDarkSkin(), expected);
}

void TestGateUtil::accessReports_data()
{
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("collector");
    QTest::addColumn<QString>("event");
    QTest::addColumn<Fields>("fields");
    QTest::newRow("show") << false << true << "ai_access_show"
                          << Fields{{"open_position", "tabbar"}, {"comp", "rhe"}};
    QTest::newRow("click") << true << true << "ai_access_click"
                           << Fields{{"item", "agree"},
                                     {"resultcode", "1"},
                                     {"open_position", "tabbar"},
                                     {"comp", "rhe"}};
    // With no collector the call has to pass quietly. The empty event name tells accessReports()
    // to expect no report.
    QTest::newRow("no data collection") << true << false << "" << Fields{};
}

void TestGateUtil::accessReports()
{
    QFETCH(bool, click);
    QFETCH(bool, collector);
    QFETCH(QString, event);
    // The alias is needed here: the comma in QHash<QString, QString> would split the macro's
    // arguments.
    QFETCH(Fields, fields);
    hostsim::setServiceAvailable(Service::DataCollector, collector);
    if (click)
        KGateUtil::reportAccessClick(QStringLiteral("agree"), QStringLiteral("1"), QStringLiteral("tabbar"));
    else
        KGateUtil::reportAccessShow(QStringLiteral("tabbar"));
    const QList<hostsim::ReportEvent> reports = hostsim::reports();
    QCOMPARE(reports.size(), event.isEmpty() ? 0 : 1);
    if (!event.isEmpty()) {
        QCOMPARE(reports.first().name, event);
        // Compares the whole map, so a field too many fails the row just as a missing one does.
        QCOMPARE(reports.first().fields, fields);
    }
}

HOSTSIM_TEST_MAIN(TestGateUtil)
#include "tst_gateutil.moc"
