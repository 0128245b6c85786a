#pragma once
// The verification dialog: a page the AI service chose (consent, real-name verification, a tip box), shown
// application-modal at the size its parameters ask for. The page reports through the extension API and
// closes the dialog itself; 700 ms after each load the dialog checks that the page announced that API.
// Deletes itself on close.
#include "host/uikit/vanedialog.h"
#include "host/web/iwebviewcontainerfactory.h"
#include "host/web/webviewcontainer.h"
#include <QSize>
#include <QString>
#include <QVariantMap>

class QStackedLayout;
class QUrlQuery;
class KAuthCefViewWidget;

class KAuthPrivilegeWebWidget : public VaneDialog, public IWebViewContainerFactory
{
    Q_OBJECT
public:
    KAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params, QWidget *parent);
    ~KAuthPrivilegeWebWidget() override;

    void showAndRaise();
    // The page handle calls it when the page announces the extension API.
    Q_INVOKABLE void setHasExtensionApi(bool has);
    bool isClosed() const { return m_closed; }
    WebViewContainer *createWebViewContainer() override;

    // Every entry of the map as a query item (bools as "true"/"false", maps as percent-encoded compact
    // JSON, empty texts skipped), then "t", the current time in seconds.
    static void appendQueryParams(const QVariantMap &params, QUrlQuery &query);
    // The page's logical size from the reason code, "isNewRealName", "isTipBox" and the "vesper" layout.
    static QSize pageSize(const QVariantMap &params);

public slots:
    void onUpdateMainUrl(const QString &url);
    void onCloseBtnPressed();
    void onWebSigHide();
    void onUserLoginStatusChanged();
    void onLoadFinishedWithCode(const QUrl &url, int statusCode);
    void onWebViewLoadSuccess();
    void onWebViewLoadFailed();
    void onWebViewLoadFinished(bool ok);
    void onLinkClickedEvent(const WebViewClickedContext &context);
    void onSkinChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void createWebView();
    void checkExtensionApi();
    // A failing page must not hold the application: the close button and Escape close the dialog.
    void offerWayOut();

    QStackedLayout *m_pageStack = nullptr;
    KAuthCefViewWidget *m_webView = nullptr;
    QString m_url;
    bool m_tipBox = false;
    QVariantMap m_params;
    bool m_hasExtensionApi = false;
    bool m_wayOut = false;
    bool m_closed = false;
};
