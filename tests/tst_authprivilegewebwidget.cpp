// The verification dialog on the scripted page view: its size and address from the caller's parameters,
// the extension-API check after each load, the way out of a failing page, and the ways the dialog ends.
#include "gate/dialogs/kauthcefviewwidget.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "hostsim/control/account.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "tests/support/hostsimtest.h"
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

namespace
{
// Already has a query, so what the dialog adds must follow an & and leave from=ai in place.
const QString kPage = QStringLiteral("https://vas.zel.test/privilege?from=ai");
// Has to stay letter for letter as the dialog logs it, because the log counts below depend on it.
const QString kNoApi = QStringLiteral("privilege auth: web containter has not Extention api space");

using Params = QVariantMap;

// Wraps a layout the way the caller's parameters carry it: "type" names the key under which the
// layout itself is stored, here "auth".
Params vesper(const QVariantMap &layout)
{
    return {{QStringLiteral("type"), QStringLiteral("auth")}, {QStringLiteral("auth"), layout}};
}

// Counts only those dialog results whose "name" field marks a page error; other reports of the
// same event are passed over.
int pageErrorReports()
{
    int count = 0;
    for (const hostsim::ReportEvent &event : hostsim::reports()) {
        if (event.name == QLatin1String("vas_dialog_result") &&
            event.fields.value(QStringLiteral("name")) == QLatin1String("airealname_page_error"))
            ++count;
    }
    return count;
}

// Waits until every 700 ms check armed before this call has run: a precise timer of the same interval
// started later fires after them.
bool passChecks()
{
    QTimer marker;
    marker.setSingleShot(true);
    // A coarse timer may fire a few percent early, and then ahead of the check it is meant to
    // follow.
    marker.setTimerType(Qt::PreciseTimer);
    QSignalSpy spy(&marker, &QTimer::timeout);
    marker.start(700);
    // Runs the event loop, so pending deletions happen here too. Gives false if the marker has not
    // fired after five seconds.
    return spy.wait(5000);
}

KAuthCefViewWidget *viewOf(KAuthPrivilegeWebWidget *dialog)
{
    return dialog->findChild<KAuthCefViewWidget *>();
}

// Sent straight to the dialog and handled before the function returns, so neither focus nor the
// event loop plays a part.
void pressEscape(QWidget *dialog)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &press);
}
} // namespace

class TestAuthPrivilegeWebWidget : public QObject
{
    Q_OBJECT
private slots:
    // Signs a user in before each row, so that the later signOut() in dialogEnds() is a real
    // change of login.
    void init()
    {
        hostsim::reset();
        hostsim::signIn(QStringLiteral("u-1"), QStringLiteral("sid-secret"));
    }

    void pageSize_data();
    void pageSize();
    void pageViewSetUp();
    void queryParams_data();
    void queryParams();
    void addressKeepsItsQuery();
    void extensionApiCheck_data();
    void extensionApiCheck();
    void loadedPageIsReleased();
    void wayOut_data();
    void wayOut();
    void dialogEnds_data();
    void dialogEnds();
    void followsTheViewsResize();
};

// The size comes from the reason code and the isNewRealName flag, then a layout replaces width and
// height one by one. Tip boxes have their own default of 440 by 191.
void TestAuthPrivilegeWebWidget::pageSize_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<QSize>("size");
    const QString code = QStringLiteral("reason_code");
    const QString isNew = QStringLiteral("isNewRealName");
    const QString tip = QStringLiteral("isTipBox");
    QTest::newRow("2102") << Params{{code, 2102}} << QSize(480, 344);
    QTest::newRow("2102 new") << Params{{code, 2102}, {isNew, true}} << QSize(440, 272);
    QTest::newRow("2103") << Params{{code, 2103}} << QSize(480, 387);
    QTest::newRow("2103 new") << Params{{code, 2103}, {isNew, true}} << QSize(420, 188);
    // A code without a size of its own falls back to 480 by 364.
    QTest::newRow("other code") << Params{{code, 2199}} << QSize(480, 364);
    QTest::newRow("no code, new") << Params{{isNew, true}} << QSize(440, 332);
    // Only the width is given, so the height stays at the 387 of code 2103.
    QTest::newRow("layout width only")
        << Params{{code, 2103}, {QStringLiteral("vesper"), vesper({{"windowWidth", 500}})}}
        << QSize(500, 387);
    // "wide" is no number, so the width stays 480, while the 300 beside it is still taken as the
    // height.
    QTest::newRow("layout not numeric")
        << Params{{code, 2102},
                  {QStringLiteral("vesper"), vesper({{"windowWidth", "wide"}, {"windowHeight", 300}})}}
        << QSize(480, 300);
    // The type says "auth" but the layout sits under "other", so the 9 is never read and the
    // default size holds.
    QTest::newRow("layout of another type")
        << Params{{QStringLiteral("vesper"),
                   QVariantMap{{"type", "auth"}, {"other", QVariantMap{{"windowWidth", 9}}}}}}
        << QSize(480, 364);
    // The reason code has no effect on a tip box: 2103 would otherwise give 387 as the height.
    QTest::newRow("tip box bare") << Params{{tip, true}, {code, 2103}} << QSize(440, 191);
    QTest::newRow("tip box layout") << Params{{tip, true},
                                              {QStringLiteral("vesper"),
                                               vesper({{"windowWidth", 300}, {"windowHeight", 120}})}}
                                    << QSize(300, 120);
    // The layout names an inner type, so the values are read from its "box" map only. That map has
    // a height of 150 but no width; the 300 outside it is ignored and the width falls back to 440.
    QTest::newRow("tip box inner type")
        << Params{{tip, true},
                  {QStringLiteral("vesper"),
                   vesper(
                       {{"type", "box"}, {"windowWidth", 300}, {"box", QVariantMap{{"windowHeight", 150}}}})}}
        << QSize(440, 150);
}

void TestAuthPrivilegeWebWidget::pageSize()
{
    QFETCH(Params, params);
    QFETCH(QSize, size);
    QCOMPARE(KAuthPrivilegeWebWidget::pageSize(params), size);
}

void TestAuthPrivilegeWebWidget::pageViewSetUp()
{
    hostsim::setDpiScale(2.0);
    QPointer<KAuthPrivilegeWebWidget> dialog =
        new KAuthPrivilegeWebWidget(kPage, {{QStringLiteral("reason_code"), 2103}}, nullptr);
    KAuthCefViewWidget *view = viewOf(dialog);
    QVERIFY(view);
    // Scaled by the kit, dialog and view alike, until the page is ready.
    QCOMPARE(dialog->minimumSize(), QSize(960, 774));
    QCOMPARE(dialog->maximumSize(), QSize(960, 774));
    QCOMPARE(view->maximumSize(), QSize(960, 774));
    const CefViewParams params = hostsim::cefViewParams(view);
    QCOMPARE(params.name, QStringLiteral("authprivilegewidget"));
    QVERIFY(params.url.startsWith(kPage + QLatin1Char('&')));
    QCOMPARE(hostsim::cefViewDragAreas(view), QList<QRect>{QRect(0, 0, 960, 120)});
    QCOMPARE(hostsim::cefViewBackgroundColor(view), QColor(Qt::white));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(!hostsim::isDefaultCloseBtnVisible(dialog));
    delete dialog.data();
}

void TestAuthPrivilegeWebWidget::queryParams_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("bools") << Params{{"a", true}, {"b", false}} << QStringList{"a=true", "b=false"};
    // Both an empty text and an invalid QVariant are left out, key included.
    QTest::newRow("empty text skipped")
        << Params{{"a", ""}, {"b", "x"}, {"c", QVariant()}} << QStringList{"b=x"};
    QTest::newRow("number") << Params{{"reason_code", 2103}} << QStringList{"reason_code=2103"};
    QTest::newRow("map as encoded JSON")
        << Params{{"m", QVariantMap{{"k", "v w"}, {"n", 1}}}}
        << QStringList{QStringLiteral("m=") +
                       QString::fromLatin1(QUrl::toPercentEncoding("{\"k\":\"v w\",\"n\":1}"))};
    // QVariantMap iterates by key, so "a" comes before "c" although it is written last here, and
    // the empty "b" vanishes.
    QTest::newRow("mixed, in key order")
        << Params{{"c", QVariantMap{{"x", true}}}, {"b", ""}, {"a", true}}
        << QStringList{"a=true",
                       QStringLiteral("c=") + QString::fromLatin1(QUrl::toPercentEncoding("{\"x\":true}"))};
}

void TestAuthPrivilegeWebWidget::queryParams()
{
    QFETCH(Params, params);
    QFETCH(QStringList, items);
    QUrlQuery query;
    // Taken before the call, so that "t" can be checked against a range even if the second changes
    // in between.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    KAuthPrivilegeWebWidget::appendQueryParams(params, query);
    // Asks for the items still encoded, to compare the exact text that goes into the address.
    const QList<QPair<QString, QString>> all = query.queryItems(QUrl::FullyEncoded);
    // last() below needs a list that is not empty.
    QVERIFY(!all.isEmpty());
    // "t" comes last, the time in whole seconds.
    QCOMPARE(all.last().first, QStringLiteral("t"));
    bool number = false;
    const qint64 t = all.last().second.toLongLong(&number);
    QVERIFY(number);
    QVERIFY(t >= before && t <= QDateTime::currentSecsSinceEpoch());
    QStringList texts;
    // Stops one short of the end, which leaves out "t", whose value changes from run to run.
    for (int i = 0; i + 1 < all.size(); ++i)
        texts.append(all.at(i).first + QLatin1Char('=') + all.at(i).second);
    QCOMPARE(texts, items);
    // A map decodes once to its compact JSON.
    for (auto it = params.begin(); it != params.end(); ++it) {
        // Decoding undoes a single layer of percent-encoding, so a map encoded twice would fail to
        // parse here.
        if (it.value().type() == QVariant::Map)
            QCOMPARE(QJsonDocument::fromJson(query.queryItemValue(it.key(), QUrl::FullyDecoded).toUtf8())
                         .toVariant()
                         .toMap(),
                     it.value().toMap());
    }
}

// Parses the address the view was really given, to check that the page's own item and the added
// ones live side by side.
void TestAuthPrivilegeWebWidget::addressKeepsItsQuery()
{
    QPointer<KAuthPrivilegeWebWidget> dialog =
        new KAuthPrivilegeWebWidget(kPage, {{QStringLiteral("isNewRealName"), true}}, nullptr);
    const QUrlQuery query(QUrl(hostsim::cefViewParams(viewOf(dialog)).url));
    QCOMPARE(query.queryItemValue(QStringLiteral("from")), QStringLiteral("ai"));
    QCOMPARE(query.queryItemValue(QStringLiteral("isNewRealName")), QStringLiteral("true"));
    QVERIFY(query.hasQueryItem(QStringLiteral("t")));
    delete dialog.data();
}

// The expected number covers both loads, with one page error report for each check that finds no
// announcement.
void TestAuthPrivilegeWebWidget::extensionApiCheck_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("reports");
    // Two loads each: the check follows every finished load, successful or not.
    QTest::newRow("never announced") << "none" << 2;
    QTest::newRow("announced before the check") << "announce" << 0;
    // The first check reports, then the announcement keeps the second one quiet.
    QTest::newRow("announced after a report") << "late" << 1;
    // The dialog is gone before its check is due, so that check must not report, and there is no
    // second load.
    QTest::newRow("closed before the check") << "close" << 0;
}

void TestAuthPrivilegeWebWidget::extensionApiCheck()
{
    QFETCH(QString, page);
    QFETCH(int, reports);
    QPointer<KAuthPrivilegeWebWidget> dialog = new KAuthPrivilegeWebWidget(kPage, {}, nullptr);
    dialog->show();
    // Finishing the load arms the check that passChecks() then waits for.
    hostsim::cefViewFinishLoad(viewOf(dialog), true);
    if (page == QLatin1String("announce"))
        dialog->setHasExtensionApi(true);
    if (page == QLatin1String("close"))
        hostsim::cefViewClose(viewOf(dialog));
    QVERIFY(passChecks());
    if (page == QLatin1String("late"))
        dialog->setHasExtensionApi(true);
    if (dialog) {
        // After one load there can be one report at most: the 2 of the first row is cut to 1,
        // while 1 and 0 stay as they are.
        QCOMPARE(hostsim::countLogs(kNoApi), qMin(reports, 1));
        // This load fails on purpose, to show that the check follows it as well.
        hostsim::cefViewFinishLoad(viewOf(dialog), false);
        QVERIFY(passChecks());
    }
    QCOMPARE(pageErrorReports(), reports);
    QCOMPARE(hostsim::countLogs(kNoApi), reports);
    if (page == QLatin1String("close"))
        QVERIFY(dialog.isNull());
    // In the "close" row the pointer is already null, and deleting null does nothing.
    delete dialog.data();
}

void TestAuthPrivilegeWebWidget::loadedPageIsReleased()
{
    QPointer<KAuthPrivilegeWebWidget> dialog = new KAuthPrivilegeWebWidget(kPage, {}, nullptr);
    KAuthCefViewWidget *view = viewOf(dialog);
    hostsim::cefViewFinishLoad(view, true);
    QCOMPARE(hostsim::cefViewScripts(view),
             QStringList{QStringLiteral("document.documentElement.style.overflow = 'hidden';\n"
                                        "document.body.style.overflow = 'hidden';")});
    // Zero and QWIDGETSIZE_MAX are Qt's own defaults and mean no limit. The fixed size from the
    // constructor is lifted once the page has loaded.
    QCOMPARE(view->minimumSize(), QSize(0, 0));
    QCOMPARE(view->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    delete dialog.data();
}

void TestAuthPrivilegeWebWidget::wayOut_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("wayOut");
    QTest::newRow("page loads and announces") << "ok" << false;
    QTest::newRow("load failed") << "failed" << true;
    QTest::newRow("no extension API") << "noapi" << true;
}

// Walks one dialog through two Escape presses, one before the load ends and one after the check
// has run. Only the second may close it, and only if the page failed.
void TestAuthPrivilegeWebWidget::wayOut()
{
    QFETCH(QString, page);
    QFETCH(bool, wayOut);
    QPointer<KAuthPrivilegeWebWidget> dialog = new KAuthPrivilegeWebWidget(kPage, {}, nullptr);
    dialog->show();
    // Escape does nothing while the page may still work.
    pressEscape(dialog);
    QVERIFY(dialog->isVisible());
    hostsim::cefViewFinishLoad(viewOf(dialog), page != QLatin1String("failed"));
    if (page == QLatin1String("ok"))
        dialog->setHasExtensionApi(true);
    // In the "noapi" row the load succeeds, so the failure is known only after the check has run.
    QVERIFY(passChecks());
    QCOMPARE(hostsim::isDefaultCloseBtnVisible(dialog), wayOut);
    pressEscape(dialog);
    QCOMPARE(dialog->isClosed(), wayOut);
    if (wayOut) {
        // The closed dialog deletes itself from the event loop, so this branch must not delete it.
        QTRY_VERIFY(dialog.isNull());
        return;
    }
    QVERIFY(dialog->isVisible());
    delete dialog.data();
}

// The second column tells whether the view itself ends up hidden, which happens only when the page
// hides.
void TestAuthPrivilegeWebWidget::dialogEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("viewClosed");
    QTest::newRow("page hides") << "hide" << true;
    QTest::newRow("page closes") << "close" << false;
    QTest::newRow("login change") << "login" << false;
    QTest::newRow("default close button") << "button" << false;
    QTest::newRow("rejected") << "reject" << false;
}

void TestAuthPrivilegeWebWidget::dialogEnds()
{
    QFETCH(QString, how);
    QFETCH(bool, viewClosed);
    QPointer<KAuthPrivilegeWebWidget> dialog = new KAuthPrivilegeWebWidget(kPage, {}, nullptr);
    dialog->show();
    // Guarded like the dialog, because the view is found among the dialog's children and goes away
    // with it.
    QPointer<KAuthCefViewWidget> view = viewOf(dialog);
    if (how == QLatin1String("hide")) {
        hostsim::cefViewHide(view);
    } else if (how == QLatin1String("close")) {
        hostsim::cefViewClose(view);
    } else if (how == QLatin1String("login")) {
        hostsim::signOut();
    } else if (how == QLatin1String("button")) {
        // The default close button is only there once a load has failed, so that has to come
        // before the click.
        hostsim::cefViewFinishLoad(view, false);
        QVERIFY(hostsim::clickDefaultCloseBtn(dialog));
    } else {
        dialog->reject();
    }
    // These checks run before the event loop does, while the dialog and its view still exist.
    QVERIFY(dialog->isClosed());
    QVERIFY(!dialog->isVisible());
    // Inside a hidden dialog no child is visible, however the dialog ended. isHidden() makes the
    // difference: it is true only if the view itself was hidden.
    QCOMPARE(!view->isVisible() && view->isHidden(), viewClosed);
    // However it ends, the dialog is deleted later.
    QTRY_VERIFY(dialog.isNull());
}

void TestAuthPrivilegeWebWidget::followsTheViewsResize()
{
    QPointer<KAuthPrivilegeWebWidget> dialog = new KAuthPrivilegeWebWidget(kPage, {}, nullptr);
    dialog->show();
    KAuthCefViewWidget *view = viewOf(dialog);
    // The view's size is tied to the dialog's until the page is ready, so this has to come before
    // the resize.
    hostsim::cefViewPageReady(view);
    hostsim::cefViewResize(view, QSize(600, 420));
    QCOMPARE(dialog->size(), QSize(600, 420));
    // The maximum has to move as well, or a later growth of the page would be stopped at the old
    // size.
    QCOMPARE(dialog->maximumSize(), QSize(600, 420));
    delete dialog.data();
}

// The test class is declared with Q_OBJECT in this .cpp file and needs its moc output included
// below.
HOSTSIM_TEST_MAIN(TestAuthPrivilegeWebWidget)
#include "tst_authprivilegewebwidget.moc"
