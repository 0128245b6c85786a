/*
 * Shows the account service's real-name page in an embedded web view and reports through
 * identityFinished whether the user completed it. A page stack holds a loading page, an error page
 * with retry and the web view; a 6-second timer and the load result choose between them. Success
 * comes from the page's script object or jsAsynCall, sets m_identityFinished, emits true and
 * closes; a hide without that flag emits false. After a renderer crash the container is replaced,
 * so m_webContainer and m_browserCreated are reset together. The page stack must exist before
 * createWebView, and the container before onUpdateMainUrl.
 */
#include "kusercertificationwidget.h"
#include "gate/kgateutil.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostservices.h"
#include "host/hostskin.h"
#include "host/uikit/vaneclosebutton.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vaneskin.h"
#include "host/uikit/vanestyle.h"
#include "host/web/hostuseragentutil.h"
#include "host/web/websafety.h"
#include "kbringtofront.h"
#include "kcertificationerrorwidget.h"
#include "kcertificationjsapi.h"
#include "kcertificationloadingwidget.h"
#include "kcertificationshadowwidget.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace
{
// Value of the winClassName property while the dialog is in use; hideEvent and the destructor
// clear it.
constexpr char kWindowClass[] = "__#_USER_PROTOCOL_CERTIFICATION_WND_#__";
constexpr char kThemeClass[] = "Sarto_KUserCertificationWidget";
// Longest stay on the loading page before the error page replaces it; the timer starts anew on
// retry and after a renderer crash.
constexpr int kLoadTimeoutMs = 6000;

// The cast drops any fraction, so a scaled length of 42.5 becomes 42.
int scaled(int length)
{
    return int(VaneStyle::dpiScaled(length));
}
} // namespace

KUserCertificationWidget::KUserCertificationWidget(QWidget *parent, const QString &source)
    : VaneDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_source(source)
{
    HostApplication *app = HostApplication::instance();
    // The slot is connected by name, so renaming onUserLoginStatusChanged would still compile but
    // break this connection at run time.
    if (HostAccountSdk *sdk = app ? app->getAccountSDK() : nullptr)
        sdk->connectToLoginInfoChanged(QStringLiteral("plugin_ksartoentrylite"), this,
                                       SLOT(onUserLoginStatusChanged()));
    setProperty("winClassName", QString::fromLatin1(kWindowClass));
    // close() also schedules the delete, so the dialog has to live on the heap and callers must
    // not keep a plain pointer past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowIcon(VaneDrawHelper::loadIcoIcon(QStringLiteral(":/icons/zel_logo.ico")));
    setFixedSize(VaneStyle::dpiScaledSize(QSize(349, 459)));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setShadowContentsMargins(QMargins(0, 0, 0, 0));
    // Dragging is done by the mouse handlers of this class, which also keep part of the window on
    // screen.
    setAreaDragable(false);
    setDefaultCloseBtnVisible(false);

    m_loadTimer.setObjectName(QStringLiteral("loadTimer"));
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(kLoadTimeoutMs);
    connect(&m_loadTimer, &QTimer::timeout, this, &KUserCertificationWidget::onWebViewLoadWaitTimeout);

    initUI();
    // Created after initUI, whose onSkinChanged call therefore runs without a shadow and relies on
    // the null test there.
    m_shadowWidget = new KCertificationShadowWidget(this, QString::fromLatin1(kThemeClass));
    // The load timer already runs by now: with an empty address nothing is loaded, and the timeout
    // still brings up the error page.
    onUpdateMainUrl(realNameUrl());
    // Outcome reported when the user closes the page without finishing; a failed load or a timeout
    // replaces it.
    m_result = QStringLiteral("namefailed");
}

KUserCertificationWidget::~KUserCertificationWidget()
{
    // Destroyed while shown, with its parent window: the base destructor's hide no longer reaches hideEvent,
    // so the chain ends here as a closed dialog's does. Nobody's gate window first, for the callers it runs.
    if (isVisible() && !m_identityFinished) {
        // Set before the signal, so that a handler which looks at the dialog already finds it
        // closed.
        m_closed = true;
        setProperty("winClassName", QVariant());
        emit identityFinished(false);
    }
    m_loadTimer.stop();
    if (m_webContainer) {
        // Signals stay blocked during the stop, so a load result raised by it cannot enter the
        // slots of a dialog being destroyed.
        stopLoadQuietly();
        delete m_webContainer;
        m_webContainer = nullptr;
    }
    // The shadow's parent is the host window, which outlives an unload.
    delete m_shadowWidget.data();
}

void KUserCertificationWidget::initUI()
{
    HostCloudSkinProxy *proxy = KSartoEntryUtil::getCloudSkinProxy();
    if (VaneSkin *skin = proxy ? proxy->skinManager() : nullptr)
        connect(skin, &VaneSkin::skinChanged, this, &KUserCertificationWidget::onSkinChanged);

    const QString title = tr("Verify mobile phone");
    setWindowTitle(title);
    auto *titleLabel = new VaneLabel(this);
    titleLabel->setText(title);
    titleLabel->applyThemeClass(QStringLiteral("KProtocolWidget_TitleLabel"));

    m_loadingPage = new KCertificationLoadingWidget(this);
    m_errorPage = new KCertificationErrorWidget(this);
    connect(m_errorPage, &KCertificationErrorWidget::sigRetry, this,
            &KUserCertificationWidget::onWebViewReloadPage);

    m_closeBtn = new VaneCloseButton(true, this);
    m_closeBtn->setFixedSize(VaneStyle::dpiScaledSize(QSize(24, 24)));
    m_closeBtn->applyThemeClass(QStringLiteral("TarnCloseButton"));
    connect(m_closeBtn, &VaneCloseButton::clicked, this, &KUserCertificationWidget::onCloseBtnPressed);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(24, 24, 24, 0)));
    titleRow->setSpacing(0);
    titleRow->addWidget(titleLabel);
    titleRow->addStretch();
    titleRow->addWidget(m_closeBtn, 0, Qt::AlignRight);

    m_pageStack = new QStackedLayout;
    m_pageStack->setSpacing(0);
    m_pageStack->setContentsMargins(0, 0, 0, 0);
    m_pageStack->addWidget(m_loadingPage);
    m_pageStack->addWidget(m_errorPage);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addLayout(titleRow);
    mainLayout->addSpacing(scaled(20));
    mainLayout->addLayout(m_pageStack);

    // Needs m_pageStack, because the new view is added to it as a page.
    createWebView();
    m_pageStack->setCurrentWidget(m_loadingPage);
    m_loadTimer.start();
    // Gives m_backgroundColor its first value, which paintEvent needs before the dialog is shown.
    onSkinChanged();
}

// Builds the container, its script object and its connections, but loads nothing: the browser is
// created by the next onUpdateMainUrl. Does nothing while a container is set, so a caller that
// replaces it must null m_webContainer first.
void KUserCertificationWidget::createWebView()
{
    if (m_webContainer)
        return;
    m_webContainer = new WebViewContainer(this, 0, QStringLiteral("kuser_secure_identity_dialog"), false,
                                          QStringLiteral("orvanimg"));
    auto *jsApi = new KCertificationJsApi(m_webContainer);
    connect(jsApi, &KCertificationJsApi::identityFinish, this, &KUserCertificationWidget::onIdentityFinish);
    m_webContainer->setJavaScriptObject(QStringLiteral("clientAPI"), jsApi);
    m_webContainer->setPopupPolicy({true, true, false, this});
    connect(m_webContainer, &WebViewContainer::renderProcAbnormalTerminate, this,
            &KUserCertificationWidget::onWebViewAbnormalTerminate, Qt::UniqueConnection);
    connect(m_webContainer, &WebViewContainer::linkClicked, this,
            &KUserCertificationWidget::onLinkClickedEvent);
    // Popups take the same way as clicked links: checked, then opened outside the dialog.
    connect(m_webContainer, &WebViewContainer::cefPopupWindow, this,
            &KUserCertificationWidget::onLinkClickedEvent);
    // The cookies are written once the browser exists, and again on a login change.
    connect(m_webContainer, &WebViewContainer::browserCreated, this,
            &KUserCertificationWidget::updateZelCookie);
    connect(m_webContainer, &WebViewContainer::loadFinishedWithCode, this,
            &KUserCertificationWidget::onLoadFinishedWithCode);
    m_pageStack->addWidget(m_webContainer->webView());
}

WebViewContainer *KUserCertificationWidget::createWebViewContainer()
{
    return new WebViewContainer(this, 0, QStringLiteral("KUserCertificationWidget"), false,
                                QStringLiteral("orvanimg"));
}

void KUserCertificationWidget::showAndRaise()
{
    // The shadow is raised before the dialog; the other way round it would end up above it.
    show();
    if (m_shadowWidget)
        bringToFront(m_shadowWidget);
    bringToFront(this);
}

// Returns an empty string without an application or domain manager; onUpdateMainUrl then loads
// nothing.
QString KUserCertificationWidget::realNameUrl()
{
    HostApplication *app = HostApplication::instance();
    HostDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    if (!domains)
        return QString();
    return domains->getDomainUrl(QStringLiteral("account")) + QStringLiteral("/v1/realname?from=pc_aiEntry");
}

void KUserCertificationWidget::onUpdateMainUrl(const QString &url)
{
    if (url.isEmpty() || !m_webContainer)
        return;
    SARTO_INFO(QString());
    // The first address creates the browser and later ones navigate it. A replaced container
    // starts with the flag cleared, so it gets a browser of its own.
    if (!m_browserCreated) {
        m_webContainer->createBrowser(url, 0, 1, false);
        m_browserCreated = true;
    } else {
        m_webContainer->loadURL(url);
    }
}

void KUserCertificationWidget::setSessionCookie(WebViewContainer *container, const QString &url,
                                                const QString &domain, const QByteArray &sessionId)
{
    WebViewCookie cookie;
    cookie.name = QStringLiteral("zel_sid");
    cookie.value = sessionId;
    cookie.domain = domain;
    cookie.path = QStringLiteral("/");
    // Secure limits the cookie to encrypted connections, and httpOnly keeps the session id out of
    // reach of page scripts.
    cookie.secure = true;
    cookie.httpOnly = true;
    cookie.expires = QDateTime::currentDateTime().addDays(14);
    container->setCookie(QUrl(url), cookie);
}

void KUserCertificationWidget::updateZelCookie()
{
    HostApplication *app = HostApplication::instance();
    HostDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    if (!m_webContainer || !domains)
        return;
    // Both stay empty when nobody is logged in. The cookies are written all the same, so that
    // empty values overwrite those of an earlier session.
    QString sessionId;
    QString userAgent;
    HostAccountSdk *sdk = app->getAccountSDK();
    HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
    if (account && account->isLoggedIn()) {
        sessionId = account->userInfo().sessionId;
        userAgent = HostUserAgentUtil::getBase64UserAgent();
    }
    const QString address = domains->getAccountUrl();
    const QString domain = ambrel::getDomainFromUrl(address);
    // Written for the exact host and again for the domain from getDomainFromUrl: cookies are told
    // apart by name, domain and path, so where the two differ both are kept.
    setSessionCookie(m_webContainer, address, QUrl(address).host(QUrl::FullyDecoded), sessionId.toUtf8());
    setSessionCookie(m_webContainer, address, domain, sessionId.toUtf8());
    WebViewCookie agent;
    agent.name = QStringLiteral("zelua");
    agent.value = userAgent.toUtf8();
    agent.domain = domain;
    agent.path = QStringLiteral("/");
    agent.secure = true;
    agent.expires = QDateTime::currentDateTime().addYears(1);
    m_webContainer->setCookie(QUrl(address), agent);
}

// Blocks the container's signals while it stops, so that a load result emitted during the call
// does not reach onLoadFinishedWithCode and bring up the error page. Requires a non-null
// m_webContainer.
void KUserCertificationWidget::stopLoadQuietly()
{
    const QSignalBlocker blocker(m_webContainer);
    m_webContainer->stopLoad();
}

void KUserCertificationWidget::onLoadFinishedWithCode(const QUrl &url, int statusCode)
{
    SARTO_INFO(QStringLiteral("url: %1, statusCode: %2").arg(url.toString()).arg(statusCode));
    // Both tests must hold: a 404 on the right address fails, and so does a 200 after a redirect
    // elsewhere. Text added after from=pc_aiEntry still matches, since the address only has to
    // contain the expected one.
    if (url.toString().contains(realNameUrl()) && statusCode == 200)
        onWebViewLoadSuccess();
    else
        onWebViewLoadFailed();
}

void KUserCertificationWidget::onWebViewLoadSuccess()
{
    SARTO_INFO(QString());
    m_loadTimer.stop();
    if (m_webContainer)
        m_pageStack->setCurrentWidget(m_webContainer->webView());
}

void KUserCertificationWidget::onWebViewLoadFailed()
{
    SARTO_INFO(QString());
    m_loadTimer.stop();
    m_result = QStringLiteral("loadfailed");
    m_pageStack->setCurrentWidget(m_errorPage);
}

void KUserCertificationWidget::onWebViewLoadWaitTimeout()
{
    // A timeout matters only while loading; with the page or the error already shown it is
    // ignored.
    if (m_pageStack->currentWidget() != m_loadingPage)
        return;
    SARTO_INFO(QString());
    if (m_webContainer)
        stopLoadQuietly();
    onWebViewLoadFailed();
    // Has to follow onWebViewLoadFailed, which sets "loadfailed"; set earlier, the timeout would
    // be reported as an ordinary load failure.
    m_result = QStringLiteral("timeoutfailed");
}

void KUserCertificationWidget::onWebViewReloadPage()
{
    // On the loading page a load is already under way, so a repeated retry is dropped instead of
    // restarting it.
    if (!m_webContainer || !m_pageStack || m_pageStack->currentWidget() == m_loadingPage)
        return;
    stopLoadQuietly();
    // Switched before the timer starts, because the timeout handler acts only when this page is
    // current.
    m_pageStack->setCurrentWidget(m_loadingPage);
    onUpdateMainUrl(realNameUrl());
    m_loadTimer.start();
}

// Replaces the container whose render process died. The loading page returns and the timer
// restarts; when it runs out, the error page offers the retry that creates a browser in the new
// container.
void KUserCertificationWidget::onWebViewAbnormalTerminate(
    const WebViewRenderProcessAbnormalTermination &termination)
{
    Q_UNUSED(termination)
    if (!m_webContainer)
        return;
    SARTO_INFO(QString());
    WebViewContainer *old = m_webContainer;
    // Cut first, so that nothing the old container still emits can change the state set up for its
    // successor.
    disconnect(old, nullptr, this, nullptr);
    stopLoadQuietly();
    m_pageStack->setCurrentWidget(m_loadingPage);
    // Taking the view out of the layout neither deletes nor reparents it, which is why it is
    // hidden below.
    m_pageStack->removeWidget(old->webView());
    m_loadTimer.start();
    // Deferred: the container is inside its own signal. It stays the dialog's child, so that destroying
    // the dialog takes it if the deferred delete has not run.
    if (QWidget *view = old->webView())
        view->hide();
    old->deleteLater();
    m_webContainer = nullptr;
    // Left true, the next onUpdateMainUrl would call loadURL on a container that has no browser
    // yet.
    m_browserCreated = false;
    createWebView();
}

void KUserCertificationWidget::onIdentityFinish()
{
    // A second report from the page finds the dialog already finished.
    if (m_identityFinished)
        return;
    SARTO_INFO(QStringLiteral("v1IdentityFinish"));
    // Set before the signal and the close: a repeated report then returns early, and hideEvent
    // neither emits false nor reports a failure.
    m_identityFinished = true;
    emit identityFinished(true);
    if (m_webContainer)
        stopLoadQuietly();
    close();
}

// Second way to report success, as JSON text such as {"method":"v1IdentityFinish"}. Malformed text
// parses to an empty object, whose missing method is not a string, so it is ignored like an
// unknown method.
void KUserCertificationWidget::jsAsynCall(const QString &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    const QJsonValue method = object.value(QStringLiteral("method"));
    if (!method.isString() || method.toString() != QLatin1String("v1IdentityFinish"))
        return;
    SARTO_INFO(QStringLiteral("v1IdentityFinish"));
    onIdentityFinish();
}

void KUserCertificationWidget::onLinkClickedEvent(const WebViewClickedContext &context)
{
    const QString url = context.url.toString();
    // An address that checkUrl refuses is dropped without a message; the others go to the system's
    // default handler.
    if (corvo::safety::checkUrl(url))
        QDesktopServices::openUrl(QUrl(url));
}

void KUserCertificationWidget::onCloseBtnPressed()
{
    SARTO_INFO(QString());
    close();
}

// A login change ends the dialog: the cookies are brought up to date, then the close hides it and
// so emits identityFinished(false) if verification was not finished.
void KUserCertificationWidget::onUserLoginStatusChanged()
{
    SARTO_INFO(QString());
    if (m_webContainer)
        updateZelCookie();
    close();
}

void KUserCertificationWidget::onSkinChanged()
{
    m_backgroundColor = VaneDrawHelper::getColorFromTheme(QString::fromLatin1(kThemeClass), Prop_Background,
                                                          QColor(Qt::white));
    // Null during the first call, which comes from initUI.
    if (m_shadowWidget)
        m_shadowWidget->updateShadowGeometry();
    update();
}

void KUserCertificationWidget::hideEvent(QHideEvent *event)
{
    // Closed, the dialog only waits for its deferred delete: it is nobody's gate window any more, so that a
    // request until then opens a new dialog instead of showing this one again.
    if (!event->spontaneous())
        setProperty("winClassName", QVariant());
    if (!m_identityFinished)
        emit identityFinished(false);
    // A finished verification outranks m_result, which may still hold an earlier load failure.
    KGateUtil::reportAccessClick(QStringLiteral("agree"),
                                 m_identityFinished ? QStringLiteral("namesuccess") : m_result, m_source);
    QWidget::hideEvent(event);
}

void KUserCertificationWidget::closeEvent(QCloseEvent *event)
{
    // Set before the base handler and the hide that follows, so handlers of identityFinished
    // already see the dialog as closed.
    m_closed = true;
    VaneDialog::closeEvent(event);
}

void KUserCertificationWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}

void KUserCertificationWidget::mousePressEvent(QMouseEvent *event)
{
    if (rect().contains(event->pos())) {
        m_dragging = true;
        // Distance from the window's corner to the cursor, kept during the drag: pressed at (150,
        // 120) with the window at (100, 100) it is (50, 20), so a cursor at (200, 200) moves the
        // window to (150, 180).
        m_dragOffset = event->globalPos() - pos();
    }
    QWidget::mousePressEvent(event);
}

void KUserCertificationWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void KUserCertificationWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // Bounding rectangle of the available areas of the screens, so the window can be dragged
        // from one to another. The primary screen comes up again in the loop, which changes
        // nothing in a union.
        QRect screens;
        if (QScreen *primary = QGuiApplication::primaryScreen())
            screens = primary->availableGeometry();
        for (QScreen *screen : QGuiApplication::screens())
            screens |= screen->availableGeometry();
        QPoint p = event->globalPos() - m_dragOffset;
        // Keeps a strip of the window within reach. With one 1920x1040 area at (0, 0), a width of
        // 349 and no scaling, y stays within 0 to 1005 and x within -313 to 1909. One limit
        // applies per move, the vertical ones being tested first.
        if (p.y() >= screens.bottom() - scaled(34))
            p.setY(screens.bottom() - scaled(34));
        else if (p.y() < screens.top())
            p.setY(screens.top());
        else if (p.x() <= screens.left() - width() + scaled(36))
            p.setX(screens.left() - width() + scaled(36));
        else if (p.x() >= screens.right() - 10)
            p.setX(screens.right() - 10);
        move(p);
    }
    QWidget::mouseMoveEvent(event);
}
