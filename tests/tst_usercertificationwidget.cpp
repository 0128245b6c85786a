// The real-name dialog on the scripted page: loads, the one load timer, crashes, the identity report, the
// closes that end the chain false, the session cookies, the page object, links, popups and dragging.
#include "gate/dialogs/kcertificationerrorwidget.h"
#include "gate/dialogs/kcertificationloadingwidget.h"
#include "gate/dialogs/kusercertificationwidget.h"
#include "host/uikit/vaneclosebutton.h"
#include "host/web/hostuseragentutil.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/skin.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "tests/support/hostsimtest.h"
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTimer>

namespace
{
// Used both as the domain table's entry and as the account service's address, and the cookies are
// expected to be set for it. kRealName begins with the same address, so the two have to change
// together.
constexpr char kAccount[] = "https://account.zel.test";
const QString kRealName = QStringLiteral("https://account.zel.test/v1/realname?from=pc_aiEntry");

// Later events overwrite earlier ones, so the newest with that name wins. With none found the
// result is a default event, whose fields are empty, and the caller's comparison fails instead of
// crashing.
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
    // Popups made by the dialog's factory are its children too, so the parent alone does not
    // single out the page. isVisibleTo() asks whether the view would show if the dialog did, which
    // works before show() as well.
    for (WebViewContainer *container : hostsim::webContainers()) {
        if (container->parent() == dialog && container->webView() &&
            container->webView()->isVisibleTo(dialog))
            return container;
    }
    // While the loading or the error page is current, the web view is hidden in the stack and
    // nothing matches above; the newest container is taken then. Null when there is none.
    const QList<WebViewContainer *> all = hostsim::webContainers();
    return all.isEmpty() ? nullptr : all.last();
}

// Relies on the dialog having a stacked layout among its children. The pages in it are the loading
// page, the error page and the web view, and tests compare this pointer with them.
QWidget *currentPage(KUserCertificationWidget *dialog)
{
    return dialog->findChild<QStackedLayout *>()->currentWidget();
}

// The system's URL handler, for every scheme the tests click.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    UrlRecorder()
    {
        // Takes over each scheme, so a click in a test ends up in "opened" and no program is
        // started. The handler is looked up by name, so onOpen must remain a slot taking a QUrl.
        for (const char *scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "onOpen");
    }
    ~UrlRecorder() override
    {
        // Qt keeps the pointer to this object, so the schemes have to be released before it goes.
        for (const char *scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList opened;
public slots:
    void onOpen(const QUrl &url) { opened.append(url.toString()); }

private:
    // "file" and "javascript" are listed because they must not be opened: if the dialog let one
    // through, the recorder would show it.
    static constexpr const char *kSchemes[] = {"http", "https", "file", "javascript"};
};

// The page's "data" member as JSON, whichever JSON or map type carries it.
QJsonValue jsonOf(const QVariant &value)
{
    // Turning both sides into a QJsonValue makes the comparison independent of whether the page
    // object returned a QVariantMap or a JSON type.
    return QJsonValue::fromVariant(value);
}

// Text that does not parse yields an empty object, which differs from the array the caller
// expects, so bad JSON fails the comparison.
QJsonValue parsedJson(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The reply is set first because the dialog starts its load while it is constructed. With an
// immediate answer, the page is already loaded when this returns. The caller deletes the dialog
// unless the test closes it.
KUserCertificationWidget *openDialog()
{
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
    auto *dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    return dialog;
}
} // namespace

// Each test scripts the web replies first, then makes the dialog, and answers or breaks the load
// from outside. A closed dialog deletes itself later, so it is held in a QPointer and its end
// awaited; tests that do not close it delete it themselves.
class TestUserCertificationWidget : public QObject
{
    Q_OBJECT
private slots:
    // Signs a user in before each test, since the dialog reads the session for its cookies. The
    // session text begins with "sid-", which cookies() later searches for in the log.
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
    void closeButton_data();
    void closeButton();
    void cookies_data();
    void cookies();
    void currentSkin_data();
    void currentSkin();
    void functionList_data();
    void functionList();
    void links_data();
    void links();
    void popupContainer();
    void dragging_data();
    void dragging();
};

void TestUserCertificationWidget::loadTable_data()
{
    QTest::addColumn<QString>("finalUrl");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("webView");
    // Only a 200 on the real-name address itself counts as loaded. The other two rows break one
    // condition each: the right address with 404, and a 200 after ending up on another site.
    QTest::newRow("200 on the real-name page") << kRealName << 200 << true;
    QTest::newRow("404") << kRealName << 404 << false;
    QTest::newRow("another page") << "https://other.test/" << 200 << false;
}

void TestUserCertificationWidget::loadTable()
{
    QFETCH(QString, finalUrl);
    QFETCH(int, status);
    QFETCH(bool, webView);
    // The reply is held back so that the loading page can be seen before the test gives the
    // answer.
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
    // Calls the time-out slot directly, as if the timer had fired just before it was stopped.
    // Neither the page on screen nor the reported code may change.
    QMetaObject::invokeMethod(dialog, "onWebViewLoadWaitTimeout");
    if (webView)
        QCOMPARE(currentPage(dialog), container->webView());
    else
        QCOMPARE(currentPage(dialog), dialog->findChild<KCertificationErrorWidget *>());
    dialog->close();
    // Closing a loaded page without finishing the identity step reports "namefailed", while
    // closing after a failed load reports "loadfailed".
    QCOMPARE(lastReport("ai_access_click").fields.value("resultcode"),
             webView ? QStringLiteral("namefailed") : QStringLiteral("loadfailed"));
    QTRY_VERIFY(dialog.isNull());
}

void TestUserCertificationWidget::retryGetsAFullTimer()
{
    // The first load fails at once; the retry's load never answers.
    hostsim::setWebLoadReplies({{hostsim::WebLoadTiming::Now, QString(), 404}});
    // The single scripted reply above is used up by the first load; later loads fall back to this
    // default and stay open.
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Held, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    auto *timer = dialog->findChild<QTimer *>(QStringLiteral("loadTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 6000);
    // The failed load has to stop the timer, otherwise the retry would inherit what was left of
    // it.
    QVERIFY(!timer->isActive());
    auto *error = dialog->findChild<KCertificationErrorWidget *>();
    QCOMPARE(currentPage(dialog), error);
    emit error->sigRetry();
    QVERIFY(timer->isActive());
    // More than 5000 of the 6000 ms must remain, which allows a slow machine one second and still
    // shows that the timer started anew.
    QVERIFY(timer->remainingTime() > 5000);
    // Retry while loading does nothing.
    const int loads = hostsim::webLoadCount(containerOf(dialog));
    emit error->sigRetry();
    QCOMPARE(hostsim::webLoadCount(containerOf(dialog)), loads);
    // Its time-out ends it, with the aborted finish held back.
    QSignalSpy finished(containerOf(dialog), &WebViewContainer::loadFinishedWithCode);
    // Raises the timer's signal by name, so its time-out runs without the test waiting six
    // seconds.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(currentPage(dialog), error);
    dialog->close();
    // The first load failed with 404 and the second ran out of time. The code tells of the latest
    // failure, so "loadfailed" must not be left over.
    QCOMPARE(lastReport("ai_access_click").fields.value("resultcode"), QStringLiteral("timeoutfailed"));
}

void TestUserCertificationWidget::crashTakesTheContainerLater()
{
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    QPointer<WebViewContainer> old = hostsim::webContainers().last();
    // The dialog has not been shown, yet the page is already the current one: with an immediate
    // reply the load starts and ends inside the constructor.
    QCOMPARE(currentPage(dialog), old->webView());
    hostsim::webCrashRenderer(old);
    // The old container is still sending its crash signal at this point, so deleting it there
    // would pull the object out from under its own call. It goes only once events run.
    QVERIFY(hostsim::webViolations().isEmpty());
    QCOMPARE(currentPage(dialog), dialog->findChild<KCertificationLoadingWidget *>());
    QTRY_VERIFY(old.isNull());
    WebViewContainer *fresh = hostsim::webContainers().last();
    // The replacement stays idle and loads nothing by itself, since the page could crash again at
    // once. The loading page shows while the timer runs out, and then the error page offers the
    // retry.
    QCOMPARE(hostsim::webLoadCount(fresh), 0);
    auto *timer = dialog->findChild<QTimer *>(QStringLiteral("loadTimer"));
    QVERIFY(timer->isActive());
    QMetaObject::invokeMethod(dialog, "onWebViewLoadWaitTimeout");
    emit dialog->findChild<KCertificationErrorWidget *>()->sigRetry();
    // The retry has to use the fresh container, and create its browser once.
    QVERIFY(hostsim::webCalls(fresh).filter(QStringLiteral("createBrowser ")).size() == 1);
    delete dialog.data();
}

void TestUserCertificationWidget::identityReportedOnce_data()
{
    QTest::addColumn<bool>("byMessage");
    QTest::newRow("page object") << false;
    QTest::newRow("page message") << true;
}

// The page can report the finished identity by calling the page object or by posting a message,
// and both ways must lead to the same single result.
void TestUserCertificationWidget::identityReportedOnce()
{
    QFETCH(bool, byMessage);
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    QSignalSpy finished(dialog.data(), &KUserCertificationWidget::identityFinished);
    WebViewContainer *container = containerOf(dialog);
    // A message with another method and one that is not JSON at all are both delivered, but
    // neither may count as a finish.
    QVERIFY(hostsim::webPostMessage(container, QStringLiteral("{\"method\":\"other\"}")));
    QVERIFY(hostsim::webPostMessage(container, QStringLiteral("not json")));
    QCOMPARE(finished.count(), 0);
    // The second round arrives after the dialog has reported and begun to close. The container
    // must still exist then, which holds because the dialog is deleted later, and the signal must
    // not be sent again.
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
    // A change of login ends the dialog without a user's click. The result is false and arrives
    // inside the call, while the delete follows later.
    hostsim::notifyLoginChanged();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(lastReport("ai_access_click").fields.value("resultcode"), QStringLiteral("namefailed"));
    QTRY_VERIFY(dialog.isNull());
}

void TestUserCertificationWidget::closeButton_data()
{
    QTest::addColumn<int>("status"); // 0: the load never answers and times out
    QTest::addColumn<QString>("resultCode");
    QTest::newRow("page shown") << 200 << "namefailed";
    QTest::newRow("load failed") << 500 << "loadfailed";
    QTest::newRow("load timed out") << 0 << "timeoutfailed";
}

void TestUserCertificationWidget::closeButton()
{
    QFETCH(int, status);
    QFETCH(QString, resultCode);
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Held, QString(), 200});
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    QSignalSpy finished(dialog.data(), &KUserCertificationWidget::identityFinished);
    // The reply is held, so each row ends the load in its own way: a status answers it, and 0
    // raises the time-out instead.
    if (status)
        QVERIFY(hostsim::webAnswerLoad(containerOf(dialog), status));
    else
        QVERIFY(
            QMetaObject::invokeMethod(dialog->findChild<QTimer *>(QStringLiteral("loadTimer")), "timeout"));
    dialog->findChild<VaneCloseButton *>()->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // The result code depends on how the load ended, while "item" stays the same and
    // "open_position" repeats the second constructor argument.
    const hostsim::ReportEvent report = lastReport("ai_access_click");
    QCOMPARE(report.fields.value("item"), QStringLiteral("agree"));
    QCOMPARE(report.fields.value("resultcode"), resultCode);
    QCOMPARE(report.fields.value("open_position"), QStringLiteral("src"));
    QTRY_VERIFY(dialog.isNull());
}

void TestUserCertificationWidget::cookies_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("domainTable");
    QTest::newRow("signed in") << true << true;
    QTest::newRow("signed out: empty values, still set") << false << true;
    QTest::newRow("no domain table: none set") << true << false;
}

void TestUserCertificationWidget::cookies()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, domainTable);
    QStringList secretLines;
    // Installed before the dialog is made, so a session logged while the cookies are first set is
    // caught too.
    hostsim::setSecretLoggedHandler([&](const hostsim::LogLine &line) { secretLines.append(line.text); });
    if (!signedIn)
        hostsim::signOut();
    hostsim::setServiceAvailable(hostsim::Service::DomainMgr, domainTable);
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
    // Taken before the dialog sets its cookies, so the expiry dates can only be at or after this
    // moment plus their lifetime.
    const QDateTime before = QDateTime::currentDateTime();
    QPointer<KUserCertificationWidget> dialog = new KUserCertificationWidget(nullptr, QStringLiteral("src"));
    dialog->show();
    WebViewContainer *container = containerOf(dialog);
    const QList<hostsim::WebCookieRecord> cookies = hostsim::webCookies(container);
    // Without a domain table there is no real-name address and no domain to set a cookie for, so
    // the remaining checks do not apply.
    if (!domainTable) {
        QVERIFY(cookies.isEmpty());
        QCOMPARE(KUserCertificationWidget::realNameUrl(), QString());
        delete dialog.data();
        return;
    }
    QCOMPARE(cookies.size(), 3);
    // Signed out, the cookies are expected with empty values and not left out, so the count above
    // is 3 in both cases.
    const QByteArray sid = signedIn ? QByteArray("sid-secret") : QByteArray();
    const QByteArray agent = signedIn ? HostUserAgentUtil::getBase64UserAgent().toUtf8() : QByteArray();
    struct Expected {
        const char *name;
        const char *domain;
        QByteArray value;
        bool httpOnly;
        qint64 days;
    };
    // The order matters, because the records are compared by position: the session for the account
    // host, the session for the whole domain, then the agent. The agent's lifetime is a calendar
    // year, so daysTo() gives 365 or 366 depending on the date.
    const Expected expected[] = {{"zel_sid", "account.zel.test", sid, true, 14},
                                 {"zel_sid", ".zel.test", sid, true, 14},
                                 {"zelua", ".zel.test", agent, false, before.daysTo(before.addYears(1))}};
    for (int i = 0; i < 3; ++i) {
        const hostsim::WebCookieRecord &record = cookies.at(i);
        QCOMPARE(record.url, QUrl(QString::fromLatin1(kAccount)));
        QCOMPARE(record.cookie.name, QString::fromLatin1(expected[i].name));
        QCOMPARE(record.cookie.domain, QString::fromLatin1(expected[i].domain));
        QCOMPARE(record.cookie.value, expected[i].value);
        QCOMPARE(record.cookie.path, QStringLiteral("/"));
        QVERIFY(record.cookie.secure);
        QCOMPARE(record.cookie.httpOnly, expected[i].httpOnly);
        // What is left after taking the lifetime from the time to expiry. For 14 days that is
        // 1209600 seconds, and the rest must be between 0 and 59, the time the dialog may have
        // taken to set the cookies.
        const qint64 ahead = before.secsTo(record.cookie.expires) - expected[i].days * 86400;
        QVERIFY2(ahead >= 0 && ahead < 60, qPrintable(record.cookie.expires.toString(Qt::ISODate)));
        // Set before the page's first load asks the account service.
        QCOMPARE(record.loadsBefore, 0);
    }
    QCOMPARE(hostsim::webLoadCount(container), 1);

    // A login change sets them again, with the new user's session, before the dialog closes.
    hostsim::signIn(QStringLiteral("u-2"), QStringLiteral("sid-second"));
    // The records pile up, so a second round makes 3 + 3 = 6, and positions 3 and 4 are its two
    // session cookies.
    const QList<hostsim::WebCookieRecord> again = hostsim::webCookies(container);
    QCOMPARE(again.size(), 6);
    QCOMPARE(again.at(3).cookie.value, QByteArray("sid-second"));
    QCOMPARE(again.at(4).cookie.value, QByteArray("sid-second"));
    QTRY_VERIFY(dialog.isNull());
    QVERIFY2(secretLines.isEmpty(), qPrintable(secretLines.join('\n')));
    // Both sessions used here, "sid-secret" and "sid-second", begin with "sid-", so one search
    // covers either of them in any log line.
    for (const hostsim::LogLine &line : hostsim::logLines())
        QVERIFY2(!line.text.contains("sid-"), qPrintable(line.text));
}

void TestUserCertificationWidget::currentSkin_data()
{
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");
    // An empty background marks the row that expects an error. The arguments are not empty here;
    // it is the "component" key that is missing.
    QTest::newRow("no component") << QVariantMap{{"other", "x"}} << false << QString() << QString()
                                  << QString();
    QTest::newRow("light skin") << QVariantMap{{"component", "realname"}} << false << QString() << "#ffffff"
                                << "#262626";
    QTest::newRow("dark skin") << QVariantMap{{"component", "realname"}} << true << QString() << "#2b2b2b"
                               << "#e6e6e6";
    // One theme class is withheld, so the text colour falls back to black while the background
    // keeps its theme value. A missing colour must not spoil the whole answer.
    QTest::newRow("a colour the theme lacks")
        << QVariantMap{{"component", "realname"}} << false << "Sarto_KProtocolWidget_TitleLabel"
        << "#ffffff"
        << "#000000";
}

void TestUserCertificationWidget::currentSkin()
{
    QFETCH(QVariantMap, arguments);
    QFETCH(bool, dark);
    QFETCH(QString, withheld);
    QFETCH(QString, background);
    QFETCH(QString, text);
    hostsim::setDarkSkin(dark);
    if (!withheld.isEmpty())
        hostsim::setThemeClassWithheld(withheld, true);
    QPointer<KUserCertificationWidget> dialog = openDialog();
    QVariantMap result;
    QVERIFY(hostsim::webCallPageObject(containerOf(dialog), "clientAPI", "getCurSkin", arguments, {}, {},
                                       &result));
    if (background.isEmpty()) {
        QCOMPARE(result, (QVariantMap{{"callstatus", "error"}, {"errormsg", "className is empty"}}));
    } else {
        // A good answer has "data" and nothing else, so no "callstatus" may stand beside it.
        QCOMPARE(result.keys(), QStringList{"data"});
        // "color" is an array of objects with one key each, so the order, background before text,
        // is part of what the page receives.
        const QJsonObject expected{
            {"component", "realname"},
            {"tags",
             QJsonObject{
                 {"color", QJsonArray{QJsonObject{{"background-color", QJsonObject{{"value", background}}}},
                                      QJsonObject{{"text-color", QJsonObject{{"value", text}}}}}}}}};
        QCOMPARE(jsonOf(result.value("data")), QJsonValue(expected));
    }
    delete dialog.data();
}

void TestUserCertificationWidget::functionList_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("callback"); // empty: no script runs
    QTest::addColumn<bool>("base64");
    // A missing callback and an empty one are separate rows, because neither may run a script:
    // there would be no function to call.
    QTest::newRow("no callback") << QVariantMap{} << QVariantMap{} << QString() << false;
    QTest::newRow("empty callback") << QVariantMap{{"callback", ""}} << QVariantMap{} << QString() << false;
    QTest::newRow("callback") << QVariantMap{{"callback", "onList"}} << QVariantMap{} << "onList" << false;
    QTest::newRow("callback, Base64")
        << QVariantMap{{"callback", "onList"}} << QVariantMap{{"isResultBase64", true}} << "onList" << true;
}

void TestUserCertificationWidget::functionList()
{
    QFETCH(QVariantMap, values);
    QFETCH(QVariantMap, properties);
    QFETCH(QString, callback);
    QFETCH(bool, base64);
    QPointer<KUserCertificationWidget> dialog = openDialog();
    WebViewContainer *container = containerOf(dialog);
    QVERIFY(hostsim::webCallPageObject(container, "clientAPI", "getFunctionList", {}, values, properties));
    const QStringList scripts =
        hostsim::webCalls(container).filter(QRegularExpression("^executeJavaScript "));
    if (callback.isEmpty()) {
        QVERIFY(scripts.isEmpty());
    } else {
        QCOMPARE(scripts.size(), 1);
        // Cuts off the recorded call's name and leaves the script itself, a call of the form
        // onList(...).
        const QString script = scripts.first().mid(int(strlen("executeJavaScript ")));
        QVERIFY2(script.startsWith(callback + "(") && script.endsWith(")"), qPrintable(script));
        // Takes what stands between the brackets. For the 11 characters of onList(abc) it starts
        // at 6 + 1 = 7 and takes 11 - 6 - 2 = 3, which is abc.
        const QString argument = script.mid(callback.size() + 1, script.size() - callback.size() - 2);
        // JSON text with names and strings holds quotation marks, and the Base64 alphabet has
        // none, so this tells the two forms apart before decoding.
        QCOMPARE(argument.contains('"'), !base64);
        const QByteArray list = base64 ? QByteArray::fromBase64(argument.toLatin1()) : argument.toUtf8();
        QCOMPARE(parsedJson(list), QJsonValue(QJsonArray{QJsonObject{{"function", "v1IdentityFinish"}}}));
    }
    delete dialog.data();
}

void TestUserCertificationWidget::links_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https link") << "https://help.zel.test/faq" << false << true;
    QTest::newRow("https popup") << "https://help.zel.test/faq" << true << true;
    QTest::newRow("refused by the host's check") << "https://blocked.test/" << false << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false << false;
    QTest::newRow("script popup") << "javascript:alert(1)" << true << false;
}

void TestUserCertificationWidget::links()
{
    QFETCH(QString, url);
    QFETCH(bool, popup);
    QFETCH(bool, opened);
    // Plays the host's address check: http or https, with a host, and not blocked.test. The file
    // and javascript rows fail on the scheme, the blocked one on its host.
    hostsim::setCheckUrlFilter([](const QString &checked) {
        const QUrl parsed(checked);
        return (parsed.scheme() == "https" || parsed.scheme() == "http") && !parsed.host().isEmpty() &&
               parsed.host() != "blocked.test";
    });
    UrlRecorder recorder;
    QPointer<KUserCertificationWidget> dialog = openDialog();
    if (popup)
        hostsim::webOpenPopup(containerOf(dialog), QUrl(url));
    else
        hostsim::webClickLink(containerOf(dialog), QUrl(url));
    // Compares the whole list, so an address opened twice fails as well as one opened wrongly or
    // not at all.
    QCOMPARE(recorder.opened, opened ? QStringList{url} : QStringList{});
    delete dialog.data();
}

void TestUserCertificationWidget::popupContainer()
{
    QPointer<KUserCertificationWidget> dialog = openDialog();
    WebViewContainer *page = containerOf(dialog);
    const hostsim::WebContainerInfo info = hostsim::webContainerInfo(page);
    QVERIFY(info.popupPolicy.allowPopups && info.popupPolicy.useFactory && !info.popupPolicy.engineWindows);
    // The cast matters if the interface is not the dialog's first base, because its address then
    // differs from the dialog's own.
    QCOMPARE(info.popupPolicy.factory, static_cast<IWebViewContainerFactory *>(dialog.data()));
    QPointer<WebViewContainer> popup = hostsim::webOpenPopup(page, QUrl("https://help.zel.test/"));
    QVERIFY(popup);
    // The popup container is a child of the dialog, which is why deleting the dialog below must
    // take it along at once.
    QCOMPARE(popup->parent(), dialog.data());
    const hostsim::WebContainerInfo made = hostsim::webContainerInfo(popup);
    QCOMPARE(made.engineType, 0);
    QCOMPARE(made.name, QStringLiteral("KUserCertificationWidget"));
    // The page in a popup does not get the page object, so an outside link opened there cannot
    // call the dialog's functions.
    QVERIFY(!made.pageApi);
    QCOMPARE(made.groupName, QStringLiteral("orvanimg"));
    // The dialog owns what its factory made.
    delete dialog.data();
    QVERIFY(popup.isNull());
}

void TestUserCertificationWidget::dragging_data()
{
    QTest::addColumn<QString>("where"); // the wanted top-left corner
    // Only text for the failure message. The positions that are really compared come from the
    // "landed" map in dragging().
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside the screens") << "inside"
                                        << "as wanted";
    QTest::newRow("above the top") << "above"
                                   << "top edge";
    QTest::newRow("below the bottom") << "below"
                                      << "34 above the bottom";
    QTest::newRow("past the left") << "left"
                                   << "36 showing on the left";
    QTest::newRow("past the right") << "right"
                                    << "10 left of the right edge";
    QTest::newRow("above and past the left: only the top") << "above-left"
                                                           << "top edge only";
    QTest::newRow("moved after the release") << "released"
                                             << "not moved";
}

void TestUserCertificationWidget::dragging()
{
    QFETCH(QString, where);
    QFETCH(QString, expected);
    QPointer<KUserCertificationWidget> dialog = openDialog();
    // The rectangle around the available areas of all screens, so a dialog may be dragged from one
    // to another and is held back only at the outer edges.
    QRect screens = QGuiApplication::primaryScreen()->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens())
        screens |= screen->availableGeometry();
    // Starts 40 pixels inside the corner, so the starting place itself needs no correction.
    dialog->move(screens.topLeft() + QPoint(40, 40));
    const QPoint start = dialog->pos();
    const int w = dialog->width();
    const QMap<QString, QPoint> wanted{{"inside", start + QPoint(30, 20)},
                                       {"above", QPoint(start.x(), screens.top() - 50)},
                                       {"below", QPoint(start.x(), screens.bottom() + 50)},
                                       {"left", QPoint(screens.left() - w, start.y())},
                                       {"right", QPoint(screens.right() + 50, start.y())},
                                       {"above-left", QPoint(screens.left() - w, screens.top() - 50)},
                                       {"released", start + QPoint(30, 20)}};
    const QPoint target = wanted.value(where);
    // QRect's right() and bottom() are the last pixel inside. On one screen of 1920 by 1080
    // starting at 0, "right" asks for 1919 + 50 = 1969 and lands at 1909; "below" asks for 1129
    // and lands at 1045. A dialog 400 wide dragged to -400 lands at -364, with 36 pixels showing.
    // In "above-left" the top is corrected and the x stays as wanted.
    const QMap<QString, QPoint> landed{{"inside", target},
                                       {"above", QPoint(target.x(), screens.top())},
                                       {"below", QPoint(target.x(), screens.bottom() - 34)},
                                       {"left", QPoint(screens.left() - w + 36, target.y())},
                                       {"right", QPoint(screens.right() - 10, target.y())},
                                       {"above-left", QPoint(target.x(), screens.top())},
                                       {"released", start}};
    // The point where the mouse holds the dialog. It is added to each global position, so moving
    // to target + grip asks for the top-left corner at target.
    const QPoint grip(10, 10);
    // A move carries no button of its own, only the set of those held, while press and release
    // name the left one. Local and global positions are given apart, since the drag has to follow
    // the global one.
    auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(grip), QPointF(grip), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(dialog.data(), &event);
    };
    send(QEvent::MouseButtonPress, start + grip, Qt::LeftButton);
    // After the release the same move must leave the dialog at its start, even though the event
    // still claims that the button is held.
    if (where == "released")
        send(QEvent::MouseButtonRelease, start + grip, Qt::NoButton);
    // With the button held, as a drag that began outside the dialog: a move without one never arrives.
    send(QEvent::MouseMove, target + grip, Qt::LeftButton);
    QVERIFY2(
        dialog->pos() == landed.value(where),
        qPrintable(
            QStringLiteral("%1: at (%2, %3)").arg(expected).arg(dialog->pos().x()).arg(dialog->pos().y())));
    delete dialog.data();
}

// Both UrlRecorder and the test class carry Q_OBJECT in this source file, so the moc output has to
// be included after them.
HOSTSIM_TEST_MAIN(TestUserCertificationWidget)
#include "tst_usercertificationwidget.moc"
