/*
 * Simulates a web view container: calls are logged, cookies and objects are stored, and loads are
 * answered from the script instead of a network. createBrowser() and loadURL() both lead to
 * startLoad(), which takes the next reply and finishes at once, from the event loop, or not until
 * a caller answers. pending and loadSerial decide whether a late answer still belongs to the
 * current load.
 */
#include "host/web/webviewcontainer.h"
#include "simweb.h"
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

void WebViewContainerPrivate::startLoad(const QString &url)
{
    ++loads;
    const hostsim::WebLoadReply reply = simweb::nextReply();
    const QString finalUrl = reply.finalUrl.isEmpty() ? url : reply.finalUrl;
    pending = true;
    // Keeps the requested address, not the reply's final one, for stopLoad() and for an answer
    // that names no address.
    pendingUrl = url;
    // If a second load begins while the first is queued, the first answer carries serial 1, finds
    // 2 and is dropped.
    const int serial = ++loadSerial;
    switch (reply.timing) {
    case hostsim::WebLoadTiming::Now:
        // A slot may delete the container and this object with it, so no member may be touched
        // after finish().
        finish(reply.status, finalUrl);
        break;
    case hostsim::WebLoadTiming::Queued: {
        QPointer<WebViewContainer> container(q);
        const int status = reply.status;
        // With q as context the timer call is dropped when the container dies. The lambda tests
        // container first because pending and loadSerial go with it.
        QTimer::singleShot(0, q, [this, container, serial, status, finalUrl] {
            // A load stopped or replaced before its turn is not answered.
            if (container && pending && loadSerial == serial)
                finish(status, finalUrl);
        });
        break;
    }
    case hostsim::WebLoadTiming::Held:
        break;
    }
}

void WebViewContainerPrivate::finish(int status, const QString &finalUrl)
{
    // Cleared before the signal, so a slot can start a new load without having its pending flag
    // wiped afterwards.
    pending = false;
    emit q->loadFinishedWithCode(QUrl(finalUrl), status);
}

WebViewContainer::WebViewContainer(QWidget *parent, int engineType, const QString &name, bool pageApi,
                                   const QString &groupName)
    : QObject(parent), d(new WebViewContainerPrivate(this))
{
    d->info.engineType = engineType;
    d->info.name = name;
    d->info.pageApi = pageApi;
    d->info.groupName = groupName;
    d->view = new QWidget(parent);
    d->view->setObjectName(name + QStringLiteral("_view"));
    simweb::containers().append(this);
}

WebViewContainer::~WebViewContainer()
{
    // Tells the emission now running, through a flag on its stack, that its container is gone.
    if (d->emitting && d->deletedFlag)
        *d->deletedFlag = true;
    simweb::containers().removeAll(this);
    // The view is a child of the parent widget, which may have deleted it already. The guarded
    // pointer is null then, and deleting null does nothing.
    delete d->view.data();
    delete d;
}

void WebViewContainer::createBrowser(const QString &url, int linkClickPolicy, int customHeaderPolicy,
                                     bool reserved)
{
    d->calls << QStringLiteral("createBrowser %1 %2 %3 %4")
                    .arg(url)
                    .arg(linkClickPolicy)
                    .arg(customHeaderPolicy)
                    .arg(reserved);
    if (simweb::emitsBrowserCreated()) {
        // A slot on browserCreated may delete the container. d is gone then, so the load must not
        // start.
        QPointer<WebViewContainer> self(this);
        emit browserCreated();
        if (!self)
            return;
    }
    d->startLoad(url);
}

void WebViewContainer::loadURL(const QString &url)
{
    d->calls << QStringLiteral("loadURL %1").arg(url);
    d->startLoad(url);
}

void WebViewContainer::stopLoad()
{
    d->calls << QStringLiteral("stopLoad");
    if (!d->pending)
        return;
    // Cleared first, so a queued or held load can no longer be answered and a slot may start
    // another one.
    d->pending = false;
    if (simweb::abortFinishOnStop())
        emit loadFinishedWithCode(QUrl(d->pendingUrl), 0);
}

QWidget *WebViewContainer::webView() const
{
    return d->view;
}

void WebViewContainer::setCookie(const QUrl &url, const WebViewCookie &cookie, std::function<void(bool)> done)
{
    // Storing the load count shows when the cookie came: 0 means before the first load, 1 after it
    // began.
    d->cookies.append({url, cookie, d->loads});
    // Success is reported at once, on the caller's stack.
    if (done)
        done(true);
}

void WebViewContainer::setJavaScriptObject(const QString &name, QObject *object)
{
    d->calls << QStringLiteral("setJavaScriptObject %1").arg(name);
    d->objects.insert(name, object);
}

void WebViewContainer::setPopupPolicy(const WebViewPopupPolicy &policy)
{
    d->calls << QStringLiteral("setPopupPolicy");
    d->info.popupPolicy = policy;
}

void WebViewContainer::executeJavaScript(const QString &script)
{
    d->calls << QStringLiteral("executeJavaScript %1").arg(script);
}
