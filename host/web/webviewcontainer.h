#pragma once
#include "host/hostglobal.h"
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class IWebViewContainerFactory;
class QWidget;
class WebViewContainerPrivate;

// A cookie the container puts into its browser's store before or between loads.
struct WebViewCookie {
    QString name;
    QByteArray value;
    QString domain;
    QString path;
    bool secure = false;
    bool httpOnly = false;
    QDateTime expires;
};

// How the container treats popups: the first two switches allow them and open them in containers the
// factory makes; the third lets the engine open its own windows.
struct WebViewPopupPolicy {
    bool allowPopups = false;
    bool useFactory = false;
    bool engineWindows = false;
    IWebViewContainerFactory *factory = nullptr;
};

struct WebViewClickedContext {
    QUrl url;
};

struct WebViewRenderProcessAbnormalTermination {
    int status = 0;
};

// The host's web-view container: a browser with its own view widget, cookie store and page objects.
class HOST_API WebViewContainer : public QObject
{
    Q_OBJECT
public:
    WebViewContainer(QWidget *parent, int engineType, const QString &name, bool pageApi,
                     const QString &groupName);
    ~WebViewContainer() override;

    void createBrowser(const QString &url, int linkClickPolicy, int customHeaderPolicy, bool reserved);
    void loadURL(const QString &url);
    void stopLoad();
    QWidget *webView() const;
    void setCookie(const QUrl &url, const WebViewCookie &cookie, std::function<void(bool)> done = {});
    // Makes object callable from the page as window.<name>; the container does not own it.
    void setJavaScriptObject(const QString &name, QObject *object);
    void setPopupPolicy(const WebViewPopupPolicy &policy);
    void executeJavaScript(const QString &script);

signals:
    void browserCreated();
    void loadFinishedWithCode(const QUrl &url, int statusCode);
    void renderProcAbnormalTerminate(const WebViewRenderProcessAbnormalTermination &termination);
    void linkClicked(const WebViewClickedContext &context);
    void cefPopupWindow(const WebViewClickedContext &context);

private:
    WebViewContainerPrivate *d;
};
