// The real-name dialog on the scripted page: loads, the one load timer, crashes, the identity report and
// the closes that end the chain false.
#include "gate/dialogs/kcertificationerrorwidget.h"
#include "gate/dialogs/kcertificationloadingwidget.h"
#include "gate/dialogs/kusercertificationwidget.h"
#include "hostsim/control/account.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/web.h"
#include "tests/support/hostsimtest.h"
#include <QPointer>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTimer>

namespace
{
constexpr char kAccount[] = "https://account.zel.test";
const QString kRealName = QStringLiteral("https://account.zel.test/v1/realname?from=pc_aiEntry");

hostsim::ReportEvent lastReport(const QString &name)
{
    hostsim::ReportEvent found;
    for (const hostsim::ReportEvent &event : hostsim::reports()) {
        if (event.name == name)
            found = event;
    }
    return found;
}

// The one container the dialog holds in its stack.
WebViewContainer *containerOf(KUserCertificationWidget *dialog)
{
    for (WebViewContainer *container : hostsim::webContainers()) {
        if (container->parent() == dialog && container->webView() &&
            container->webView()->isVisibleTo(dialog))
            return container;
    }
    const QList<WebViewContainer *> all = hostsim::webContainers();
    return all.isEmpty() ? nullptr : all.last();
}

QWidget *currentPage(KUserCertificationWidget *dialog)
{
    return dialog->findChild<QStackedLayout *>()->currentWidget();
}
} // namespace

class TestUserCertificationWidget : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        hostsim::reset();
        hostsim::setDomainUrl(QStringLiteral("account"), QString::fromLatin1(kAccount));
        hostsim::setAccountUrl(QString::fromLatin1(kAccount));
        hostsim::signIn(QStringLiteral("u-1"), QStringLiteral("sid-secret"));
    }

    void loadTable_data();
    void loadTable();
    void retryGetsAFullTimer();
    void crashTakesTheContainerLater();
    void identityReportedOnce_data();
    void identityReportedOnce();
    void closeEndsFalse();
};

void TestUserCertificationWidget::loadTable_data()
{
    QTest::addColumn<QString>("finalUrl");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("webView");
    QTest::newRow("200 on the real-name page") << kRealName << 200 << true;
    QTest::newRow("404") << kRealName << 404 << false;
    QTest::newRow("another page") << "https://other.test/" << 200 << false;
}

void TestUserCertificationWidget::loadTable()
{
    QFETCH(QString, finalUrl);
    QFETCH(int, status);
    QFETCH(bool, webView);
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Held, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    WebViewContainer *container = containerOf(dialog);
    QVERIFY(hostsim::webCalls(container).contains(QStringLiteral("createBrowser %1 0 1 0").arg(kRealName)));
    QCOMPARE(currentPage(dialog), dialog->findChild<KCertificationLoadingWidget *>());
    QVERIFY(hostsim::webAnswerLoad(container, status, finalUrl));
    auto *timer = dialog->findChild<QTimer *>(QStringLiteral("loadTimer"));
    QVERIFY(timer);
    // A timer that fires later does nothing to the answered load.
    QVERIFY(!timer->isActive());
    QMetaObject::invokeMethod(dialog, "onWebViewLoadWaitTimeout");
    if (webView)
        QCOMPARE(currentPage(dialog), container->webView());
    else
        QCOMPARE(currentPage(dialog), dialog->findChild<KCertificationErrorWidget *>());
    dialog->close();
    QCOMPARE(lastReport("ai_access_click").fields.value("resultcode"),
             webView ? QStringLiteral("namefailed") : QStringLiteral("loadfailed"));
    QTRY_VERIFY(dialog.isNull());
}

void TestUserCertificationWidget::retryGetsAFullTimer()
{
    // The first load fails at once; the retry's load never answers.
    hostsim::setWebLoadReplies({{hostsim::WebLoadTiming::Now, QString(), 404}});
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Held, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    auto *timer = dialog->findChild<QTimer *>(QStringLiteral("loadTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 6000);
    QVERIFY(!timer->isActive());
    auto *error = dialog->findChild<KCertificationErrorWidget *>();
    QCOMPARE(currentPage(dialog), error);
    emit error->sigRetry();
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() > 5000);
    // Retry while loading does nothing.
    const int loads = hostsim::webLoadCount(containerOf(dialog));
    emit error->sigRetry();
    QCOMPARE(hostsim::webLoadCount(containerOf(dialog)), loads);
    // Its time-out ends it, with the aborted finish held back.
    QSignalSpy finished(containerOf(dialog), &WebViewContainer::loadFinishedWithCode);
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(currentPage(dialog), error);
    dialog->close();
    QCOMPARE(lastReport("ai_access_click").fields.value("resultcode"), QStringLiteral("timeoutfailed"));
}

void TestUserCertificationWidget::crashTakesTheContainerLater()
{
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    QPointer<WebViewContainer> old = hostsim::webContainers().last();
    QCOMPARE(currentPage(dialog), old->webView());
    hostsim::webCrashRenderer(old);
    QVERIFY(hostsim::webViolations().isEmpty());
    QCOMPARE(currentPage(dialog), dialog->findChild<KCertificationLoadingWidget *>());
    QTRY_VERIFY(old.isNull());
    WebViewContainer *fresh = hostsim::webContainers().last();
    QCOMPARE(hostsim::webLoadCount(fresh), 0);
    auto *timer = dialog->findChild<QTimer *>(QStringLiteral("loadTimer"));
    QVERIFY(timer->isActive());
    QMetaObject::invokeMethod(dialog, "onWebViewLoadWaitTimeout");
    emit dialog->findChild<KCertificationErrorWidget *>()->sigRetry();
    QVERIFY(hostsim::webCalls(fresh).filter(QStringLiteral("createBrowser ")).size() == 1);
    delete dialog.data();
}

void TestUserCertificationWidget::identityReportedOnce_data()
{
    QTest::addColumn<bool>("byMessage");
    QTest::newRow("page object") << false;
    QTest::newRow("page message") << true;
}

void TestUserCertificationWidget::identityReportedOnce()
{
    QFETCH(bool, byMessage);
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    QSignalSpy finished(dialog.data(), &KUserCertificationWidget::identityFinished);
    WebViewContainer *container = containerOf(dialog);
    QVERIFY(hostsim::webPostMessage(container, QStringLiteral("{\"method\":\"other\"}")));
    QVERIFY(hostsim::webPostMessage(container, QStringLiteral("not json")));
    QCOMPARE(finished.count(), 0);
    for (int i = 0; i < 2; ++i) {
        if (byMessage)
            hostsim::webPostMessage(container, QStringLiteral("{\"method\":\"v1IdentityFinish\"}"));
        else
            hostsim::webCallPageObject(container, "clientAPI", "v1IdentityFinish", {});
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(lastReport("ai_access_click").fields.value("resultcode"), QStringLiteral("namesuccess"));
    QTRY_VERIFY(dialog.isNull());
}

void TestUserCertificationWidget::closeEndsFalse()
{
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    QSignalSpy finished(dialog.data(), &KUserCertificationWidget::identityFinished);
    hostsim::notifyLoginChanged();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(lastReport("ai_access_click").fields.value("resultcode"), QStringLiteral("namefailed"));
    QTRY_VERIFY(dialog.isNull());
}

HOSTSIM_TEST_MAIN(TestUserCertificationWidget)
#include "tst_usercertificationwidget.moc"
