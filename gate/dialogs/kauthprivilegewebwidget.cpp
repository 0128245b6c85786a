/*
 * Wraps one web view in an application-modal dialog, loads the page address extended by the
 * caller's parameters and keeps dialog and view the same size. The constructor completes the
 * address, creates the view and then starts the load, because onUpdateMainUrl does nothing without
 * a view. Once a load has succeeded the view may change its size, and eventFilter copies its
 * resizes to the dialog. A failed load or a page without the extension API leads to offerWayOut,
 * which lets the user close the dialog. The page's signals, a login change and the close button
 * all end in close(), where m_closed is set.
 */
#include "kauthprivilegewebwidget.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostservices.h"
#include "host/hostskin.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vaneshadowbordertoframelesswindow.h"
#include "host/uikit/vaneskin.h"
#include "host/uikit/vanestyle.h"
#include "host/web/websafety.h"
#include "kauthcefviewwidget.h"
#include "kbringtofront.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QDateTime>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace
{
constexpr char kWindowClass[] = "__#_USER_PRIVILEGE_CERTIFICATION_WND_#__";
constexpr char kThemeClass[] = "Sarto_KUserCertificationWidget";
constexpr int kExtensionApiCheckMs = 700;
const Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::FramelessWindowHint;

// The conversion to int drops the fraction: a scaled length of 12.5 becomes 12.
int scaled(int length)
{
    return int(VaneStyle::dpiScaled(length));
}

// The "vesper" layout object the parameters name: vesper[vesper.type].
QJsonObject vesperLayout(const QVariantMap &params)
{
    // A missing or wrongly typed entry turns into an empty object at each step, so callers get an
    // empty layout and use their fallbacks. With {"type":"a","a":{"windowWidth":500}} the result
    // is {"windowWidth":500}.
    const QJsonObject vesper =
        QJsonDocument::fromVariant(params).object().value(QStringLiteral("vesper")).toObject();
    return vesper.value(vesper.value(QStringLiteral("type")).toString()).toObject();
}

// Width and height fall back separately: a layout with only windowWidth 500 and a fallback of 480
// by 364 gives 500 by 364.
QSize layoutSize(const QJsonObject &layout, const QSize &fallback)
{
    return QSize(layout.value(QStringLiteral("windowWidth")).toInt(fallback.width()),
                 layout.value(QStringLiteral("windowHeight")).toInt(fallback.height()));
}
} // namespace

KAuthPrivilegeWebWidget::KAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params,
                                                 QWidget *parent)
    : VaneDialog(parent, kWindowFlags), m_url(url), m_params(params)
{
    HostApplication *app = HostApplication::instance();
    if (HostAccountSdk *sdk = app ? app->getAccountSDK() : nullptr)
        sdk->connectToLoginInfoChanged(QStringLiteral("plugin_ksartoentrylite"), this,
                                       SLOT(onUserLoginStatusChanged()));
    setProperty("winClassName", QString::fromLatin1(kWindowClass));
    // Closing deletes the dialog, so it must be created with new, and holders of a pointer must
    // expect it to vanish.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(kWindowFlags);
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(VaneDrawHelper::loadIcoIcon(QStringLiteral(":/icons/zel_logo.ico")));
    // Only decides whether onUpdateMainUrl logs the size; pageSize reads the parameter for itself.
    m_tipBox = params.value(QStringLiteral("isTipBox")).toBool();
    setAttribute(Qt::WA_TranslucentBackground, false);
    setShadowContentsMargins(QMargins(0, 0, 0, 0));
    setAreaDragable(false);
    // Hidden until offerWayOut shows it, since a working page closes the dialog itself.
    setDefaultCloseBtnVisible(false);
    connect(this, &VaneDialog::defaultCloseBtnClicked, this, &KAuthPrivilegeWebWidget::onCloseBtnPressed);

    HostCloudSkinProxy *proxy = KSartoEntryUtil::getCloudSkinProxy();
    // Without a proxy or skin manager the dialog still works but does not follow skin changes.
    if (VaneSkin *skin = proxy ? proxy->skinManager() : nullptr)
        connect(skin, &VaneSkin::skinChanged, this, &KAuthPrivilegeWebWidget::onSkinChanged);

    m_pageStack = new QStackedLayout;
    m_pageStack->setSpacing(0);
    m_pageStack->setContentsMargins(0, 0, 0, 0);
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addLayout(m_pageStack);
    update();

    QUrl address(m_url, QUrl::TolerantMode);
    // Starts from the items the address already has, so the parameters are added to them.
    QUrlQuery query(address);
    appendQueryParams(m_params, query);
    address.setQuery(query);
    // Keeps the completed address, time stamp included, because onLoadFinishedWithCode compares
    // loaded addresses with it.
    m_url = address.toString();

    createWebView();
    onUpdateMainUrl(m_url);
    new VaneShadowBorderToFramelessWindow(this, this, false, 0, scaled(10));
}

KAuthPrivilegeWebWidget::~KAuthPrivilegeWebWidget() = default;

void KAuthPrivilegeWebWidget::appendQueryParams(const QVariantMap &params, QUrlQuery &query)
{
    // The map iterates in key order, so the items are sorted by name, whatever order the caller
    // inserted them in.
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QVariant &value = it.value();
        QString text;
        if (value.type() == QVariant::Bool) {
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        } else if (value.type() == QVariant::Map) {
            const QByteArray json =
                QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact);
            // Percent-encoded text is plain ASCII, so fromLatin1 loses nothing. The map {"a":1}
            // becomes %7B%22a%22%3A1%7D.
            text = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json)));
        } else {
            text = value.toString();
        }
        // Also drops values without a text form, such as an invalid variant or a nested
        // QVariantList.
        if (!text.isEmpty())
            query.addQueryItem(it.key(), text);
    }
    query.addQueryItem(QStringLiteral("t"), QString::number(QDateTime::currentSecsSinceEpoch()));
}

// The result is not yet scaled for the screen; onUpdateMainUrl does that. Reason code 2103 with
// isNewRealName gives 420 by 188, unless the layout names its own width or height.
QSize KAuthPrivilegeWebWidget::pageSize(const QVariantMap &params)
{
    const QJsonObject layout = vesperLayout(params);
    if (params.value(QStringLiteral("isTipBox")).toBool()) {
        const QSize tipBox(440, 191);
        // A tip box layout may name a further layout inside itself. If its type is "x", the sizes
        // come from its entry "x", and what is missing there falls back to 440 by 191, not to the
        // outer layout.
        const QString inner = layout.value(QStringLiteral("type")).toString();
        if (!inner.isEmpty())
            return layoutSize(layout.value(inner).toObject(), tipBox);
        return layoutSize(layout, tipBox);
    }
    const bool newRealName = params.value(QStringLiteral("isNewRealName")).toBool();
    QSize size;
    // A missing or non-numeric reason code reads as 0 and takes the default sizes.
    switch (params.value(QStringLiteral("reason_code")).toInt()) {
    case 2102:
        size = newRealName ? QSize(440, 272) : QSize(480, 344);
        break;
    case 2103:
        size = newRealName ? QSize(420, 188) : QSize(480, 387);
        break;
    default:
        size = newRealName ? QSize(440, 332) : QSize(480, 364);
        break;
    }
    return layoutSize(layout, size);
}

void KAuthPrivilegeWebWidget::createWebView()
{
    // Keeps to one view; a second call would otherwise stack another one and connect its signals
    // as well.
    if (m_webView)
        return;
    m_webView = new KAuthCefViewWidget(this);
    // Installed before the first sizing, so that resize is followed too.
    m_webView->installEventFilter(this);
    connect(m_webView, &CefViewWidget::sigLoadFinished, this,
            &KAuthPrivilegeWebWidget::onWebViewLoadFinished);
    connect(m_webView, &CefViewWidget::sigClose, this, &KAuthPrivilegeWebWidget::onCloseBtnPressed);
    connect(m_webView, &CefViewWidget::sigHide, this, &KAuthPrivilegeWebWidget::onWebSigHide);
    m_pageStack->addWidget(m_webView);
}

WebViewContainer *KAuthPrivilegeWebWidget::createWebViewContainer()
{
    return new WebViewContainer(this, 0, QStringLiteral("KUserCertificationWidget"), false,
                                QStringLiteral("orvanimg"));
}

void KAuthPrivilegeWebWidget::showAndRaise()
{
    bringToFront(this);
    show();
}

// The flag is not reset when an address is loaded again, so one announcement also satisfies the
// checks after later loads.
void KAuthPrivilegeWebWidget::setHasExtensionApi(bool has)
{
    m_hasExtensionApi = has;
}

void KAuthPrivilegeWebWidget::onUpdateMainUrl(const QString &url)
{
    // The view is gone after onWebSigHide, and an address may still arrive until the dialog is
    // deleted.
    if (url.isEmpty() || !m_webView)
        return;
    SARTO_INFO(QString());
    CefViewParams viewParams;
    viewParams.url = url;
    viewParams.name = QStringLiteral("authprivilegewidget");
    viewParams.pageApi = true;
    viewParams.transparent = true;
    viewParams.autoResize = true;

    // Used here for the log only; pageSize looks the layout up again.
    const QJsonObject layout = vesperLayout(m_params);
    SARTO_INFO(QStringLiteral("json vesper:%1")
                   .arg(QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Indented))));
    const QSize size = pageSize(m_params);
    if (!m_tipBox)
        SARTO_INFO(QStringLiteral("web height:%1,width:%2").arg(size.height()).arg(size.width()));
    // Scaled once and given to both, so that view and dialog start at exactly the same size.
    const QSize fixed = VaneStyle::dpiScaledSize(size);
    m_webView->setFixedSize(fixed);
    setFixedSize(fixed);

    const QColor background = VaneDrawHelper::getColorFromTheme(QString::fromLatin1(kThemeClass),
                                                                Prop_Background, QColor(Qt::white));
    // Built from the three colour parts alone, which drops the theme colour's alpha and leaves an
    // opaque background.
    m_webView->setWindowBackgroundColor(QColor(background.red(), background.green(), background.blue()));
    m_webView->setGroupName(QString());
    m_webView->init(viewParams);
    // The window has no frame and its own dragging is off, so the top 60 logical pixels of the
    // page move it. width() is already the size fixed above.
    m_webView->addDragArea(QRect(0, 0, width(), scaled(60)));
}

void KAuthPrivilegeWebWidget::onCloseBtnPressed()
{
    SARTO_INFO(QString());
    close();
}

void KAuthPrivilegeWebWidget::onWebSigHide()
{
    // The pointer is cleared so that later load results and addresses skip the view; the dialog
    // then closes as well.
    if (m_webView) {
        m_webView->close();
        m_webView = nullptr;
    }
    close();
}

void KAuthPrivilegeWebWidget::onUserLoginStatusChanged()
{
    SARTO_INFO(QString());
    close();
}

void KAuthPrivilegeWebWidget::onLoadFinishedWithCode(const QUrl &url, int statusCode)
{
    SARTO_INFO(QStringLiteral("url: %1, statusCode: %2").arg(url.toString()).arg(statusCode));
    // Success needs both the stored address within the loaded one and status 200. A 200 for a
    // different address counts as a failure and offers the way out.
    if (url.toString().contains(m_url) && statusCode == 200)
        onWebViewLoadSuccess();
    else
        onWebViewLoadFailed();
}

void KAuthPrivilegeWebWidget::onWebViewLoadSuccess()
{
    SARTO_INFO(QString());
}

void KAuthPrivilegeWebWidget::onWebViewLoadFailed()
{
    SARTO_ERROR(QString());
    offerWayOut();
}

// Runs after each load. Success hides the page's scroll bars and lifts the fixed size; failure
// leaves the size as it is.
void KAuthPrivilegeWebWidget::onWebViewLoadFinished(bool ok)
{
    if (ok) {
        onWebViewLoadSuccess();
        // onWebSigHide may have dropped the view before the result came.
        if (m_webView) {
            m_webView->executeJavaScript(
                QStringLiteral("document.documentElement.style.overflow = 'hidden';\n"
                               "document.body.style.overflow = 'hidden';"));
            // From here the page can resize the view, and eventFilter makes the dialog follow.
            m_webView->releaseSize();
            SARTO_INFO(QStringLiteral("Widget size:%1 %2, WebView size :%3 %4")
                           .arg(width())
                           .arg(height())
                           .arg(m_webView->width())
                           .arg(m_webView->height()));
        }
    } else {
        onWebViewLoadFailed();
    }
    // Started after failures too, and once per load. With this as context the call is dropped if
    // the dialog is deleted within the delay.
    QTimer::singleShot(kExtensionApiCheckMs, this, [this] { checkExtensionApi(); });
}

void KAuthPrivilegeWebWidget::checkExtensionApi()
{
    if (m_hasExtensionApi)
        return;
    SARTO_ERROR(QStringLiteral("privilege auth: web containter has not Extention api space"));
    offerWayOut();
    HostApplication *app = HostApplication::instance();
    // The way out is offered first, so it does not depend on the event collector being there.
    if (HostDataCollector *dc = app ? app->getDcInfo() : nullptr)
        dc->postGeneralEvent(QStringLiteral("vas_dialog_result"),
                             {{QStringLiteral("name"), QStringLiteral("airealname_page_error")}}, 0, 0, 1,
                             true);
}

// m_wayOut opens the Escape key, the visible button serves the mouse. Nothing takes the offer
// back, even if a later load succeeds.
void KAuthPrivilegeWebWidget::offerWayOut()
{
    m_wayOut = true;
    setDefaultCloseBtnVisible(true);
}

void KAuthPrivilegeWebWidget::onLinkClickedEvent(const WebViewClickedContext &context)
{
    const QString url = context.url.toString();
    // An address that does not pass the check is dropped without a message.
    if (corvo::safety::checkUrl(url))
        QDesktopServices::openUrl(QUrl(url));
}

void KAuthPrivilegeWebWidget::onSkinChanged()
{
    update();
}

// Resizes are observed, not consumed: the event goes on, so the view still handles it.
bool KAuthPrivilegeWebWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The host view has no state that says when the page resizes it: every resize is followed.
    if (watched == m_webView && event->type() == QEvent::Resize)
        setFixedSize(static_cast<QResizeEvent *>(event)->size());
    return QDialog::eventFilter(watched, event);
}

void KAuthPrivilegeWebWidget::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject the dialog on Escape, so the key is kept from it in both cases and only
    // acts once m_wayOut is set.
    if (event->key() == Qt::Key_Escape) {
        if (m_wayOut)
            onCloseBtnPressed();
        else
            event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KAuthPrivilegeWebWidget::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

void KAuthPrivilegeWebWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

void KAuthPrivilegeWebWidget::closeEvent(QCloseEvent *event)
{
    // From here on the dialog only waits for its deferred delete: it is nobody's verification dialog.
    m_closed = true;
    VaneDialog::closeEvent(event);
}

// reject() and accept() would only hide the dialog, and WA_DeleteOnClose acts on close alone. So
// the first call turns into close(); closeEvent sets m_closed, and the rejection that follows
// comes back here and reaches the base.
void KAuthPrivilegeWebWidget::done(int result)
{
    // Ended another way (reject, accept): closed all the same, so that it is deleted.
    if (!m_closed) {
        close();
        return;
    }
    VaneDialog::done(result);
}
