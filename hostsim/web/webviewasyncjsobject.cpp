/*
 * Ties an object to a web view container without owning it. The pointer is guarded, so runner()
 * gives null once the container is deleted.
 */
#include "host/web/webviewasyncjsobject.h"
#include "host/web/webviewcontainer.h"
#include <QPointer>

class WebViewAsyncJsObjectPrivate
{
public:
    QPointer<WebViewContainer> runner;
};

WebViewAsyncJsObject::WebViewAsyncJsObject(QObject *parent, WebViewContainer *runner)
    : QObject(parent), d(new WebViewAsyncJsObjectPrivate)
{
    d->runner = runner;
}

WebViewAsyncJsObject::~WebViewAsyncJsObject()
{
    delete d;
}

WebViewContainer *WebViewAsyncJsObject::runner() const
{
    return d->runner;
}
