#pragma once
// The real-name dialog: the account service's phone verification page in a web view, with the user's
// session as cookies, a loading page, an error page with retry and one load timer. Ends with
// identityFinished: true when the page reported success, false for any other close. Deletes itself on close.
#include "host/uikit/vanedialog.h"
#include "host/web/iwebviewcontainerfactory.h"
#include "host/web/webviewcontainer.h"
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QStackedLayout;
class KCertificationErrorWidget;
class KCertificationLoadingWidget;
class KCertificationShadowWidget;
class VaneCloseButton;

class KUserCertificationWidget : public VaneDialog, public IWebViewContainerFactory
{
    Q_OBJECT
public:
    KUserCertificationWidget(QWidget *parent, const QString &source);
    ~KUserCertificationWidget() override;

    void showAndRaise();
    // True from the close on, while the dialog only waits for its deferred delete.
    bool isClosed() const { return m_closed; }
    static QString realNameUrl();
    static void setSessionCookie(WebViewContainer *container, const QString &url, const QString &domain,
                                 const QByteArray &sessionId);
    WebViewContainer *createWebViewContainer() override;

signals:
    void identityFinished(bool finished);

public slots:
    void jsAsynCall(const QString &message);
    void onUpdateMainUrl(const QString &url);
    void onCloseBtnPressed();
    void onUserLoginStatusChanged();
    void onIdentityFinish();
    void onLoadFinishedWithCode(const QUrl &url, int statusCode);
    void onWebViewLoadSuccess();
    void onWebViewLoadFailed();
    void onWebViewLoadWaitTimeout();
    void onWebViewReloadPage();
    void onWebViewAbnormalTerminate(const WebViewRenderProcessAbnormalTermination &termination);
    void onLinkClickedEvent(const WebViewClickedContext &context);
    void updateZelCookie();
    void onSkinChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initUI();
    void createWebView();
    void stopLoadQuietly();

    QStackedLayout *m_pageStack = nullptr;
    KCertificationLoadingWidget *m_loadingPage = nullptr;
    KCertificationErrorWidget *m_errorPage = nullptr;
    WebViewContainer *m_webContainer = nullptr;
    QPointer<KCertificationShadowWidget> m_shadowWidget;
    bool m_browserCreated = false;
    bool m_identityFinished = false;
    bool m_closed = false;
    QString m_source;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QString m_result;
    QColor m_backgroundColor;
    VaneCloseButton *m_closeBtn = nullptr;
    // One timer for the current load: a retry or a crash restarts it, so an earlier load's time cannot
    // end a later one.
    QTimer m_loadTimer{this};
};
