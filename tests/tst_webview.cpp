// The simulated web views: the scripted page the web dialogs' tests stand on must misbehave on cue.
#include "host/web/iwebviewcontainerfactory.h"
#include "host/web/websafety.h"
#include "host/web/webviewasyncjsobject.h"
#include "host/web/webviewjsapihandler.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/web.h"
#include "tests/support/hostsimtest.h"
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

// Runs the simulated web engine through hostsim calls and checks what WebViewContainer and
// CefViewWidget report back. Most container tests script the engine's load replies, build a
// container under a Host widget, start a load with createBrowser, then read the outcome from
// signal spies or from the records hostsim keeps. The script is shared state outside the
// containers, so init resets it before each row and a test sets its script ahead of the load it
// should govern. The last tests cover URL checking, cookie domains and the actions of a page view.
Q_DECLARE_METATYPE(WebViewRenderProcessAbnormalTermination)
Q_DECLARE_METATYPE(WebViewClickedContext)

namespace
{
// A page object with one page method, and a parent that takes page messages.
class PageObject : public WebViewAsyncJsObject
{
    Q_OBJECT
public:
    using WebViewAsyncJsObject::WebViewAsyncJsObject;
    // Copies of what echo saw, kept on the object because the context belongs to the caller.
    QVariantMap seenArgs;
    QVariant seenProperty;
public slots:
    // Returns the value "callback" under the key "data", so a caller that passes "cb" must read
    // "cb" back. This proves the path both into the slot and out through the result.
    void echo(WebViewJsContext &context)
    {
        // JSON text in an argument comes back parsed: "component" sent as {"a":1} is then readable
        // as a map whose "a" is 1.
        seenArgs = WebViewJsApiHandler::parseContextArgs(context, true);
        seenProperty = context.property(QStringLiteral("isResultBase64"));
        context.setResultValue(QStringLiteral("data"), context.value(QStringLiteral("callback")));
    }
};

// Plays both parts a container needs from outside: the parent widget that receives page messages
// and the factory that makes popups. The container is handed it as a plain QWidget, so jsAsynCall
// can be reached only through the meta-object; renaming the slot would stop the messages.
class Host : public QWidget, public IWebViewContainerFactory
{
    Q_OBJECT
public:
    QStringList messages;
    int made = 0;
    WebViewContainer *createWebViewContainer() override
    {
        ++made;
        // The name "popup" differs from the "page" of makeContainer, which lets the test tell
        // whose container came back.
        return new WebViewContainer(this, 0, QStringLiteral("popup"), false, QStringLiteral("g"));
    }
public slots:
    void jsAsynCall(const QString &message) { messages << message; }
};

// The caller gets a raw pointer and does not have to delete it, since the given parent owns the
// container.
WebViewContainer *makeContainer(QWidget *parent)
{
    return new WebViewContainer(parent, 0, QStringLiteral("page"), false, QStringLiteral("orvanimg"));
}
} // namespace

class TestWebView : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row as well, so replies, filters and switches set by
    // one row do not reach the next.
    void init() { hostsim::reset(); }

    void loadReplies_data();
    void loadReplies();
    void browserCreatedBeforeTheFirstLoad();
    void stopLoadAbortsThePendingLoad_data();
    void stopLoadAbortsThePendingLoad();
    void cookiesRecordTheLoadsBefore();
    void pageObjectsAndMessages();
    void popupsThroughTheFactory();
    void deletingInsideTheOwnSignalIsAViolation_data();
    void deletingInsideTheOwnSignalIsAViolation();
    void checkUrl_data();
    void checkUrl();
    void domainFromUrl();
    void pageViewActions();
};

void TestWebView::loadReplies_data()
{
    // The enum travels as an int, so it needs no metatype of its own; loadReplies casts it back.
    QTest::addColumn<int>("timing");
    QTest::addColumn<QString>("finalUrl");
    QTest::addColumn<int>("status");
    QTest::newRow("now") << int(hostsim::WebLoadTiming::Now) << QString() << 200;
    // A final URL stands for a redirect. The other rows leave it empty, which means the load ends
    // at the URL that was asked for.
    QTest::newRow("queued, redirected")
        << int(hostsim::WebLoadTiming::Queued) << "https://other.test/x" << 200;
    QTest::newRow("held, answered 404") << int(hostsim::WebLoadTiming::Held) << QString() << 404;
}

void TestWebView::loadReplies()
{
    QFETCH(int, timing);
    QFETCH(QString, finalUrl);
    QFETCH(int, status);
    const auto when = hostsim::WebLoadTiming(timing);
    // The list holds a single reply, so createBrowser's load uses it up and the loadURL further
    // down gets the default one.
    hostsim::setWebLoadReplies({{when, when == hostsim::WebLoadTiming::Held ? QString() : finalUrl, status}});
    Host host;
    WebViewContainer *container = makeContainer(&host);
    QSignalSpy finished(container, &WebViewContainer::loadFinishedWithCode);
    container->createBrowser(QStringLiteral("https://a.test/p"), 0, 1, false);
    // With Now the signal fires inside createBrowser, before any event loop runs. Queued and Held
    // must still show zero here.
    QCOMPARE(finished.count(), when == hostsim::WebLoadTiming::Now ? 1 : 0);
    if (when == hostsim::WebLoadTiming::Queued)
        QVERIFY(finished.wait());
    if (when == hostsim::WebLoadTiming::Held) {
        QVERIFY(hostsim::webLoadPending(container));
        QVERIFY(hostsim::webAnswerLoad(container, status));
        // The first answer used up the pending load, so a second one finds nothing to answer and
        // must not emit another finish.
        QVERIFY(!hostsim::webAnswerLoad(container, status));
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toUrl(), QUrl(finalUrl.isEmpty() ? "https://a.test/p" : finalUrl));
    QCOMPARE(finished.at(0).at(1).toInt(), status);
    // Past the script: the default reply, from the event loop.
    container->loadURL(QStringLiteral("https://a.test/q"));
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(1).at(1).toInt(), 200);
    // Both ways of loading count: one load from createBrowser and one from loadURL.
    QCOMPARE(hostsim::webLoadCount(container), 2);
}

void TestWebView::browserCreatedBeforeTheFirstLoad()
{
    // Unlike the reply list, the default reply is not used up, so it serves both loads below. Now
    // makes the signals arrive inside the calls, and the order can be compared without waiting.
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
    Host host;
    WebViewContainer *container = makeContainer(&host);
    QStringList order;
    connect(container, &WebViewContainer::browserCreated, [&] { order << "created"; });
    connect(container, &WebViewContainer::loadFinishedWithCode, [&] { order << "finished"; });
    container->createBrowser(QStringLiteral("https://a.test/"), 0, 1, false);
    container->loadURL(QStringLiteral("https://a.test/"));
    // Two loads give two finishes but only one "created", which comes ahead of the first finish.
    QCOMPARE(order, QStringList({"created", "finished", "finished"}));
    // Set before the second container creates its browser, which then has to stay silent about it.
    hostsim::setWebEmitsBrowserCreated(false);
    WebViewContainer *second = makeContainer(&host);
    QSignalSpy created(second, &WebViewContainer::browserCreated);
    second->createBrowser(QStringLiteral("https://a.test/"), 0, 1, false);
    QCOMPARE(created.count(), 0);
}

void TestWebView::stopLoadAbortsThePendingLoad_data()
{
    // The finish count follows from the two switches: a finish is seen only if the engine emits
    // one on stop and the container's signals are not blocked.
    QTest::addColumn<bool>("abortFinish");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<int>("finishes");
    QTest::newRow("aborted finish") << true << false << 1;
    QTest::newRow("blocked signals") << true << true << 0;
    QTest::newRow("engine without abort finish") << false << false << 0;
}

void TestWebView::stopLoadAbortsThePendingLoad()
{
    QFETCH(bool, abortFinish);
    QFETCH(bool, blocked);
    QFETCH(int, finishes);
    hostsim::setWebAbortFinishOnStop(abortFinish);
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Queued, QString(), 200});
    Host host;
    WebViewContainer *container = makeContainer(&host);
    QSignalSpy finished(container, &WebViewContainer::loadFinishedWithCode);
    container->createBrowser(QStringLiteral("https://a.test/"), 0, 1, false);
    {
        // QSignalBlocker accepts a null pointer and then blocks nothing. The inner scope lifts the
        // block right after stopLoad, so a late finish would still be caught by the wait below.
        const QSignalBlocker blocker(blocked ? container : nullptr);
        container->stopLoad();
    }
    // Compared before the event loop runs again, so the aborted finish has to come from within
    // stopLoad itself. It carries status 0 instead of the scripted 200.
    QCOMPARE(finished.count(), finishes);
    if (finishes)
        QCOMPARE(finished.at(0).at(1).toInt(), 0);
    // The queued answer of the stopped load never comes.
    QVERIFY(!finished.wait(100));
    QCOMPARE(finished.count(), finishes);
    QVERIFY(!hostsim::webLoadPending(container));
    QCOMPARE(hostsim::webCalls(container).last(), QStringLiteral("stopLoad"));
}

void TestWebView::cookiesRecordTheLoadsBefore()
{
    // Held keeps the load open, so the cookie records are compared while no load has finished.
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Held, QString(), 200});
    Host host;
    WebViewContainer *container = makeContainer(&host);
    WebViewCookie cookie;
    cookie.name = QStringLiteral("c");
    cookie.value = "v";
    cookie.secure = true;
    // This slot runs inside createBrowser, before the first load is counted, so its cookie is
    // recorded with loadsBefore 0. The cookie set after createBrowser returns gets 1.
    connect(container, &WebViewContainer::browserCreated,
            [&] { container->setCookie(QUrl("https://a.test"), cookie); });
    container->createBrowser(QStringLiteral("https://a.test/"), 0, 1, false);
    bool done = false;
    container->setCookie(QUrl("https://a.test"), cookie, [&](bool ok) { done = ok; });
    // No event loop has run since the call, so the callback must have been invoked inside
    // setCookie.
    QVERIFY(done);
    const QList<hostsim::WebCookieRecord> cookies = hostsim::webCookies(container);
    QCOMPARE(cookies.size(), 2);
    QCOMPARE(cookies.at(0).loadsBefore, 0);
    QCOMPARE(cookies.at(1).loadsBefore, 1);
    QCOMPARE(cookies.at(1).cookie.value, QByteArray("v"));
    QVERIFY(cookies.at(1).cookie.secure);
}

void TestWebView::pageObjectsAndMessages()
{
    Host host;
    WebViewContainer *container = makeContainer(&host);
    auto *object = new PageObject(container, container);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), object);
    QCOMPARE(object->runner(), container);
    QVariantMap result;
    // The three maps reach the slot by different routes: the first through parseContextArgs, the
    // second through context.value and the third through context.property.
    QVERIFY(hostsim::webCallPageObject(container, "clientAPI", "echo", {{"component", "{\"a\":1}"}},
                                       {{"callback", "cb"}}, {{"isResultBase64", true}}, &result));
    QCOMPARE(result.value("data").toString(), QStringLiteral("cb"));
    QCOMPARE(object->seenArgs.value("component").toMap().value("a").toInt(), 1);
    QCOMPARE(object->seenProperty, QVariant(true));
    // A missing method on a known object and a known method on an unknown object must both be
    // reported as failure.
    QVERIFY(!hostsim::webCallPageObject(container, "clientAPI", "missing", {}));
    QVERIFY(!hostsim::webCallPageObject(container, "other", "echo", {}));
    QVERIFY(hostsim::webPostMessage(container, QStringLiteral("{\"method\":\"x\"}")));
    QCOMPARE(host.messages, QStringList({"{\"method\":\"x\"}"}));
    // Without a parent there is nobody to take the message, so posting has to fail.
    WebViewContainer orphan(nullptr, 0, QString(), false, QString());
    QVERIFY(!hostsim::webPostMessage(&orphan, QStringLiteral("{}")));
    delete container;
    // The pointer is stale by now and serves only to ask about a container that is gone; the call
    // must answer false.
    QVERIFY(!hostsim::webCallPageObject(container, "clientAPI", "echo", {}));
}

void TestWebView::popupsThroughTheFactory()
{
    // QSignalSpy can store an argument only if its type is registered, so this comes before the
    // spies are made.
    qRegisterMetaType<WebViewClickedContext>();
    Host host;
    WebViewContainer *container = makeContainer(&host);
    QSignalSpy popups(container, &WebViewContainer::cefPopupWindow);
    QSignalSpy links(container, &WebViewContainer::linkClicked);
    // No popup policy is set yet, so no container comes back.
    QVERIFY(!hostsim::webOpenPopup(container, QUrl("https://a.test/pop")));
    container->setPopupPolicy({true, true, false, &host});
    WebViewContainer *popup = hostsim::webOpenPopup(container, QUrl("https://a.test/pop"));
    QVERIFY(popup);
    QCOMPARE(host.made, 1);
    QCOMPARE(hostsim::webContainerInfo(popup).name, QStringLiteral("popup"));
    // The refused attempt is signalled too: two attempts give two signals, while the factory was
    // called once.
    QCOMPARE(popups.count(), 2);
    hostsim::webClickLink(container, QUrl("https://a.test/link"));
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.at(0).at(0).value<WebViewClickedContext>().url, QUrl("https://a.test/link"));
}

void TestWebView::deletingInsideTheOwnSignalIsAViolation_data()
{
    QTest::addColumn<bool>("deferred");
    QTest::newRow("delete") << false;
    QTest::newRow("deleteLater") << true;
}

// A plain delete destroys the container while it is still emitting, and the simulation records
// that as a violation. deleteLater waits for the event loop, by which time the emission has ended.
void TestWebView::deletingInsideTheOwnSignalIsAViolation()
{
    QFETCH(bool, deferred);
    qRegisterMetaType<WebViewRenderProcessAbnormalTermination>();
    Host host;
    // QPointer turns null when the container dies, so one check serves both ways of deleting.
    QPointer<WebViewContainer> container = makeContainer(&host);
    connect(container.data(), &WebViewContainer::renderProcAbnormalTerminate, [&] {
        if (deferred)
            container->deleteLater();
        else
            delete container.data();
    });
    hostsim::webCrashRenderer(container);
    // Retrying runs the event loop, which the deleteLater row needs for its deletion to happen.
    QTRY_VERIFY(container.isNull());
    // The deferred row expects an empty list (true equals true), the direct one a non-empty list
    // (false equals false).
    QCOMPARE(hostsim::webViolations().isEmpty(), deferred);
}

void TestWebView::checkUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("passes");
    QTest::newRow("https") << "https://a.test/x?y=1" << true;
    QTest::newRow("http") << "http://a.test" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // The scheme is accepted, but three slashes leave the host empty, and that alone must fail the
    // check.
    QTest::newRow("no host") << "https:///x" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("empty") << "" << false;
}

void TestWebView::checkUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, passes);
    QCOMPARE(corvo::safety::checkUrl(url), passes);
    // The filter overrides the verdict even for a URL that passes by itself, and it stays in force
    // until the reset below.
    hostsim::setCheckUrlFilter([](const QString &) { return false; });
    QVERIFY(!corvo::safety::checkUrl(QStringLiteral("https://a.test")));
    hostsim::reset();
    QVERIFY(corvo::safety::checkUrl(QStringLiteral("https://a.test")));
}

void TestWebView::domainFromUrl()
{
    // A host with several labels keeps its last two behind a leading dot: account.zel.test and
    // zel.test both give .zel.test. A single label such as localhost comes back without a dot.
    QCOMPARE(ambrel::getDomainFromUrl("https://account.zel.test/v1"), QStringLiteral(".zel.test"));
    QCOMPARE(ambrel::getDomainFromUrl("https://zel.test"), QStringLiteral(".zel.test"));
    QCOMPARE(ambrel::getDomainFromUrl("https://localhost"), QStringLiteral("localhost"));
}

void TestWebView::pageViewActions()
{
    // Counts calls by overriding the virtual method, and calls the base first so its own handling
    // still runs.
    class ReadyView : public CefViewWidget
    {
    public:
        int ready = 0;
        void pageReady() override
        {
            CefViewWidget::pageReady();
            ++ready;
        }
    };
    // Records sizes and returns false, so the view still receives each event it watches.
    class ResizeFilter : public QObject
    {
    public:
        QList<QSize> sizes;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize)
                sizes << static_cast<QResizeEvent *>(event)->size();
            return false;
        }
    };
    ReadyView view;
    ResizeFilter filter;
    view.installEventFilter(&filter);
    view.init({QStringLiteral("https://a.test"), QStringLiteral("v"), true, false, true, false});
    view.setGroupName(QStringLiteral("g"));
    view.executeJavaScript(QStringLiteral("s()"));
    QCOMPARE(hostsim::cefViews(), QList<CefViewWidget *>({&view}));
    QCOMPARE(hostsim::cefViewParams(&view).name, QStringLiteral("v"));
    QCOMPARE(hostsim::cefViewGroupName(&view), QStringLiteral("g"));
    QCOMPARE(hostsim::cefViewScripts(&view), QStringList({"s()"}));
    hostsim::cefViewPageReady(&view);
    QCOMPARE(view.ready, 1);
    QSignalSpy loaded(&view, &CefViewWidget::sigLoadFinished);
    QSignalSpy closed(&view, &CefViewWidget::sigClose);
    QSignalSpy hidden(&view, &CefViewWidget::sigHide);
    hostsim::cefViewFinishLoad(&view, false);
    hostsim::cefViewClose(&view);
    hostsim::cefViewHide(&view);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toBool(), false);
    QCOMPARE(closed.count() + hidden.count(), 2);
    // The test never shows the view, and Qt holds back resize events of hidden widgets. The filter
    // therefore expects exactly the one event delivered here.
    hostsim::cefViewResize(&view, QSize(300, 200));
    QCOMPARE(filter.sizes, QList<QSize>({QSize(300, 200)}));
}

HOSTSIM_TEST_MAIN(TestWebView)
#include "tst_webview.moc"
