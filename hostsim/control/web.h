#pragma once
// Control API of the simulated web views: a scripted page instead of a browser engine. It answers loads
// with a final URL and an HTTP status (at once, from the event loop, or when the test says), records every
// call, crashes the renderer, calls page objects, posts page messages, clicks links and opens popups.
#include "host/web/cefviewwidget.h"
#include "host/web/webviewcontainer.h"
#include "hostsimglobal.h"
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace hostsim
{
// When a load is answered: inside createBrowser/loadURL, queued to the event loop, or held until
// webAnswerLoad (a held load nobody answers is a page that never finishes).
enum class WebLoadTiming { Now, Queued, Held };
struct WebLoadReply {
    WebLoadTiming timing = WebLoadTiming::Queued;
    QString finalUrl; // empty: the requested address
    int status = 200;
};
// Replies for the next loads of any container, in order; a load past the list gets the default reply.
HOSTSIM_API void setWebLoadReplies(const QList<WebLoadReply> &replies);
HOSTSIM_API void setWebDefaultLoadReply(const WebLoadReply &reply);
// Whether createBrowser emits browserCreated before its first load (default true).
HOSTSIM_API void setWebEmitsBrowserCreated(bool emits);
// Whether stopLoad with a load pending emits loadFinishedWithCode(url, 0) for it (default true), as an
// engine reports an aborted load.
HOSTSIM_API void setWebAbortFinishOnStop(bool emits);

// Containers alive, oldest first.
HOSTSIM_API QList<WebViewContainer *> webContainers();
struct WebContainerInfo {
    int engineType = -1;
    QString name;
    bool pageApi = false;
    QString groupName;
    WebViewPopupPolicy popupPolicy;
};
HOSTSIM_API WebContainerInfo webContainerInfo(const WebViewContainer *container);
// "createBrowser <url> <linkPolicy> <headerPolicy> <reserved>", "loadURL <url>", "stopLoad",
// "setJavaScriptObject <name>", "executeJavaScript <script>", "setPopupPolicy", in order.
HOSTSIM_API QStringList webCalls(const WebViewContainer *container);
// The number of loads (createBrowser and loadURL) of the container.
HOSTSIM_API int webLoadCount(const WebViewContainer *container);
struct WebCookieRecord {
    QUrl url;
    WebViewCookie cookie;
    int loadsBefore = 0; // loads of the container started before the cookie was set
};
HOSTSIM_API QList<WebCookieRecord> webCookies(const WebViewContainer *container);
// Whether a load is pending (queued or held); webAnswerLoad answers it, false when none is.
HOSTSIM_API bool webLoadPending(const WebViewContainer *container);
HOSTSIM_API bool webAnswerLoad(WebViewContainer *container, int status, const QString &finalUrl = QString());
// The renderer ends: renderProcAbnormalTerminate with the status.
HOSTSIM_API void webCrashRenderer(WebViewContainer *container, int status = 2);
// Calls method of the page object registered as objectName with a fresh context; false when there is no
// such object or no slot method(WebViewJsContext&). The call's result members go to *result.
HOSTSIM_API bool webCallPageObject(WebViewContainer *container, const QString &objectName,
                                   const QString &method, const QVariantMap &arguments,
                                   const QVariantMap &values = {}, const QVariantMap &properties = {},
                                   QVariantMap *result = nullptr);
// The page posts a message: "jsAsynCall(QString)" invoked on the container's parent; false when it has none.
HOSTSIM_API bool webPostMessage(WebViewContainer *container, const QString &message);
HOSTSIM_API void webClickLink(WebViewContainer *container, const QUrl &url);
// The page opens a popup: a container from the policy's factory (null without one), then cefPopupWindow.
HOSTSIM_API WebViewContainer *webOpenPopup(WebViewContainer *container, const QUrl &url);
// Faults of the container's users: a container deleted inside its own signal.
HOSTSIM_API QStringList webViolations();

// The host's URL check: http and https with a host pass, unless the filter says otherwise.
HOSTSIM_API void setCheckUrlFilter(std::function<bool(const QString &)> filter);

// What the page views were given, and their page's actions.
HOSTSIM_API QList<CefViewWidget *> cefViews();
HOSTSIM_API CefViewParams cefViewParams(const CefViewWidget *view);
HOSTSIM_API QString cefViewGroupName(const CefViewWidget *view);
HOSTSIM_API QColor cefViewBackgroundColor(const CefViewWidget *view);
HOSTSIM_API QList<QRect> cefViewDragAreas(const CefViewWidget *view);
HOSTSIM_API QStringList cefViewScripts(const CefViewWidget *view);
HOSTSIM_API void cefViewPageReady(CefViewWidget *view);
HOSTSIM_API void cefViewFinishLoad(CefViewWidget *view, bool ok);
HOSTSIM_API void cefViewClose(CefViewWidget *view);
HOSTSIM_API void cefViewHide(CefViewWidget *view);
// The page resizes its view.
HOSTSIM_API void cefViewResize(CefViewWidget *view, const QSize &size);
} // namespace hostsim
