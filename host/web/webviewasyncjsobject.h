#pragma once
#include "host/hostglobal.h"
#include <QObject>

class WebViewContainer;
class WebViewAsyncJsObjectPrivate;

// Base of a page object: the page's call of a method by name reaches the slot name(WebViewJsContext&).
class HOST_API WebViewAsyncJsObject : public QObject
{
    Q_OBJECT
public:
    WebViewAsyncJsObject(QObject *parent, WebViewContainer *runner);
    ~WebViewAsyncJsObject() override;

    // The container the calls run in; null once it has gone.
    WebViewContainer *runner() const;

private:
    WebViewAsyncJsObjectPrivate *d;
};
