/*
 * Holds the script by which simulated web views answer, and lets a caller set it, read back what
 * containers and views recorded, and play the page's part. Replies queue up here and are taken one
 * per load by WebViewContainerPrivate::startLoad(). The signals sent here for a container go
 * through emitGuarded(), which records a violation when a slot deletes the container. The script
 * is one shared object, and containers and views enter themselves in the lists kept here.
 */
#include "simweb.h"
#include "host/web/iwebviewcontainerfactory.h"
#include "host/web/webviewjscontext.h"
#include "hostsim/simresetlist.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QResizeEvent>

namespace
{
// replies is used up from the front, while defaultReply answers the loads that find it empty and
// stays in place.
struct Script {
    QList<hostsim::WebLoadReply> replies;
    hostsim::WebLoadReply defaultReply;
    bool emitsBrowserCreated = true;
    bool abortFinishOnStop = true;
    QStringList violations;
};

Script &script()
{
    static Script s;
    return s;
}

// Puts the script back to its defaults and drops the URL filter. The container and view lists are
// left alone, because they follow the lifetime of the objects in them.
const SimResetList::Entry joined([] {
    script() = Script();
    hostsim::setCheckUrlFilter({});
});

// Emits through fire and records a container deleted inside its own emission.
template <typename Fire> void emitGuarded(WebViewContainer *container, const char *signal, Fire fire)
{
    // d is used unchecked, so a caller must first make sure that the container has a private
    // object, as the callers below do.
    WebViewContainerPrivate *d = WebViewContainerPrivate::of(container);
    bool deleted = false;
    // The destructor reaches just the innermost flag. The flag of an enclosing emission is kept
    // here so that it can be told as well, and put back afterwards.
    bool *outer = d->deletedFlag;
    d->deletedFlag = &deleted;
    ++d->emitting;
    fire();
    // The container took d with it, so this path must not touch d. The outer flag lives on the
    // stack of the enclosing call and can still be set; with two nested emissions both levels
    // record a violation.
    if (deleted) {
        simweb::addViolation(QStringLiteral("container deleted inside %1").arg(QLatin1String(signal)));
        if (outer)
            *outer = true;
        return;
    }
    --d->emitting;
    d->deletedFlag = outer;
}
} // namespace

namespace simweb
{
hostsim::WebLoadReply nextReply()
{
    // With two replies queued, the first two loads take them and the third gets the default.
    return script().replies.isEmpty() ? script().defaultReply : script().replies.takeFirst();
}
bool emitsBrowserCreated()
{
    return script().emitsBrowserCreated;
}
bool abortFinishOnStop()
{
    return script().abortFinishOnStop;
}
void addViolation(const QString &violation)
{
    script().violations.append(violation);
}
QList<WebViewContainer *> &containers()
{
    // Allocated once and not freed, so a container destroyed late during exit can still remove
    // itself. views() works the same way.
    static auto *list = new QList<WebViewContainer *>;
    return *list;
}
QList<CefViewWidget *> &views()
{
    static auto *list = new QList<CefViewWidget *>;
    return *list;
}
} // namespace simweb

namespace hostsim
{
void setWebLoadReplies(const QList<WebLoadReply> &replies)
{
    // Replaces the queue, including replies not yet taken.
    script().replies = replies;
}
void setWebDefaultLoadReply(const WebLoadReply &reply)
{
    script().defaultReply = reply;
}
void setWebEmitsBrowserCreated(bool emits)
{
    script().emitsBrowserCreated = emits;
}
void setWebAbortFinishOnStop(bool emits)
{
    script().abortFinishOnStop = emits;
}

QList<WebViewContainer *> webContainers()
{
    // Returns a copy, so the caller can delete containers while walking through it.
    return simweb::containers();
}
WebContainerInfo webContainerInfo(const WebViewContainer *container)
{
    return WebViewContainerPrivate::valueOf(container, &WebViewContainerPrivate::info, WebContainerInfo());
}
QStringList webCalls(const WebViewContainer *container)
{
    return WebViewContainerPrivate::valueOf(container, &WebViewContainerPrivate::calls, QStringList());
}
int webLoadCount(const WebViewContainer *container)
{
    return WebViewContainerPrivate::valueOf(container, &WebViewContainerPrivate::loads, 0);
}
QList<WebCookieRecord> webCookies(const WebViewContainer *container)
{
    return WebViewContainerPrivate::valueOf(container, &WebViewContainerPrivate::cookies,
                                            QList<WebCookieRecord>());
}
bool webLoadPending(const WebViewContainer *container)
{
    return WebViewContainerPrivate::valueOf(container, &WebViewContainerPrivate::pending, false);
}
bool webAnswerLoad(WebViewContainer *container, int status, const QString &finalUrl)
{
    WebViewContainerPrivate *d = WebViewContainerPrivate::of(container);
    // Both a held load and a queued one whose turn has not come can be answered here. The queued
    // answer later finds pending cleared, or a newer serial, and does nothing.
    if (!d || !d->pending)
        return false;
    // Without a final address the load ends at the one requested. Being a copy, url outlasts a
    // slot that starts another load or deletes the container.
    const QString url = finalUrl.isEmpty() ? d->pendingUrl : finalUrl;
    emitGuarded(container, "loadFinishedWithCode", [&] { d->finish(status, url); });
    return true;
}
void webCrashRenderer(WebViewContainer *container, int status)
{
    if (!WebViewContainerPrivate::of(container))
        return;
    // Cleared before the signal, so slots see no load pending and a queued answer to the old load
    // is dropped.
    WebViewContainerPrivate::of(container)->pending = false;
    emitGuarded(container, "renderProcAbnormalTerminate",
                [&] { emit container->renderProcAbnormalTerminate({status}); });
}
bool webCallPageObject(WebViewContainer *container, const QString &objectName, const QString &method,
                       const QVariantMap &arguments, const QVariantMap &values, const QVariantMap &properties,
                       QVariantMap *result)
{
    WebViewContainerPrivate *d = WebViewContainerPrivate::of(container);
    // The registered objects are held by guarded pointers, so one deleted since then reads as
    // null, like a name that was not registered.
    QObject *object = d ? d->objects.value(objectName).data() : nullptr;
    if (!object)
        return false;
    WebViewJsContext context;
    context.method = method;
    context.arguments = arguments;
    context.values = values;
    context.properties = properties;
    // The direct call fills context before it returns. The object needs an invokable method of
    // this name that takes a WebViewJsContext reference; otherwise called is false.
    const bool called = QMetaObject::invokeMethod(object, method.toLatin1().constData(), Qt::DirectConnection,
                                                  Q_ARG(WebViewJsContext &, context));
    if (result)
        *result = context.result;
    return called;
}
bool webPostMessage(WebViewContainer *container, const QString &message)
{
    QObject *parent = container ? container->parent() : nullptr;
    // The message goes to the container's parent, not to a registered object, and the parent needs
    // an invokable jsAsynCall that takes a QString.
    return parent &&
           QMetaObject::invokeMethod(parent, "jsAsynCall", Qt::DirectConnection, Q_ARG(QString, message));
}
void webClickLink(WebViewContainer *container, const QUrl &url)
{
    if (WebViewContainerPrivate::of(container))
        emitGuarded(container, "linkClicked", [&] { emit container->linkClicked({url}); });
}
WebViewContainer *webOpenPopup(WebViewContainer *container, const QUrl &url)
{
    WebViewContainerPrivate *d = WebViewContainerPrivate::of(container);
    if (!d)
        return nullptr;
    const WebViewPopupPolicy policy = d->info.popupPolicy;
    WebViewContainer *popup = nullptr;
    // A popup is made only when the policy allows popups, asks for the factory and has one. The
    // signal below is sent either way, after the factory has run.
    if (policy.allowPopups && policy.useFactory && policy.factory)
        popup = policy.factory->createWebViewContainer();
    emitGuarded(container, "cefPopupWindow", [&] { emit container->cefPopupWindow({url}); });
    return popup;
}
QStringList webViolations()
{
    return script().violations;
}

QList<CefViewWidget *> cefViews()
{
    return simweb::views();
}
CefViewParams cefViewParams(const CefViewWidget *view)
{
    return CefViewWidgetPrivate::valueOf(view, &CefViewWidgetPrivate::params, CefViewParams());
}
QString cefViewGroupName(const CefViewWidget *view)
{
    return CefViewWidgetPrivate::valueOf(view, &CefViewWidgetPrivate::groupName, QString());
}
QColor cefViewBackgroundColor(const CefViewWidget *view)
{
    return CefViewWidgetPrivate::valueOf(view, &CefViewWidgetPrivate::background, QColor());
}
QList<QRect> cefViewDragAreas(const CefViewWidget *view)
{
    return CefViewWidgetPrivate::valueOf(view, &CefViewWidgetPrivate::dragAreas, QList<QRect>());
}
QStringList cefViewScripts(const CefViewWidget *view)
{
    return CefViewWidgetPrivate::valueOf(view, &CefViewWidgetPrivate::scripts, QStringList());
}
// The functions from here on act as the view's page or window and ignore a null view.
void cefViewPageReady(CefViewWidget *view)
{
    if (view)
        view->pageReady();
}
void cefViewFinishLoad(CefViewWidget *view, bool ok)
{
    if (view)
        emit view->sigLoadFinished(ok);
}
void cefViewClose(CefViewWidget *view)
{
    if (view)
        emit view->sigClose();
}
void cefViewHide(CefViewWidget *view)
{
    if (view)
        emit view->sigHide();
}
void cefViewResize(CefViewWidget *view, const QSize &size)
{
    if (!view)
        return;
    // Read before resize(), because the event below has to carry the size the view had.
    const QSize old = view->size();
    view->resize(size);
    // A hidden widget gets its resize event only when shown; the page's resize is seen at once.
    if (!view->isVisible()) {
        // sendEvent() delivers before it returns, so the event can live on the stack.
        QResizeEvent event(size, old);
        QCoreApplication::sendEvent(view, &event);
    }
}
} // namespace hostsim
