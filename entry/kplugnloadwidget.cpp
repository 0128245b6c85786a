/*
 * Shows a plug-in load as a small frameless window and lets the user retry, hide or close it. The
 * constructor builds the rows and then connects the loader, the buttons and the host's skin; from
 * there the loader's signals drive the progress, the success and the failure paths. A failure
 * hides the window and opens a separate retry dialog, whose answer either restarts the load or
 * closes the window. Ending runs through closeEvent, which marks the dialog closed, cuts the
 * connections and drops an open question, while the object itself is deleted later.
 */
#include "kplugnloadwidget.h"
#include "host/hostapplication.h"
#include "host/hostplugindependloader.h"
#include "host/hostskin.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vaneprogressbar.h"
#include "host/uikit/vaneshadowborder.h"
#include "host/uikit/vanestyle.h"
#include "host/uikit/vaneuires.h"
#include "module/ksartoentrylog.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace
{
// The int conversion cuts a fraction instead of rounding it: a scaled length of 7.5 becomes 7.
int scaled(int length)
{
    return int(VaneStyle::dpiScaled(length));
}
} // namespace

// The loader is not owned and may be null or go away first: it is held in a QPointer and tested
// before each use.
KPlugnLoadWidget::KPlugnLoadWidget(QWidget *parent, HostPluginDependLoader *loader)
    : VaneDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_loader(loader)
{
    // The delete after a close is deferred, so a method that calls close() can still emit signals
    // and touch members before it returns.
    setAttribute(Qt::WA_DeleteOnClose);
    VaneUiRes::ensureRes();
    initUI();
    // Connects the buttons that initUI creates, so it has to come second.
    initConnections();
}

// Also covers a destruction without a close event, as when the parent is deleted. After a normal
// close the connection list is already empty and releasing it again does nothing.
KPlugnLoadWidget::~KPlugnLoadWidget()
{
    releaseConnections();
    // The retry dialog is normally a child of the host's main window, so Qt does not delete it
    // with this one. The pointer is null once the dialog has gone, and deleting null is harmless.
    delete m_retryDlg.data();
    m_loader = nullptr;
}

QMargins KPlugnLoadWidget::shadowMargins() const
{
    return QMargins(0, 0, 0, 0);
}

void KPlugnLoadWidget::initUI()
{
    // Replaces the window flags passed in the constructor, so the window ends up as a Tool and no
    // longer as a plain Dialog.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    applyThemeClass(QStringLiteral("KPlugnLoadWidget"), false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAreaDragable(false);
    setDefaultCloseBtnVisible(false);
    setShadowContentsMargins(QMargins(0, 0, 0, 0));
    // Reads its values through themeClass(), so the theme class must be applied before this call.
    initShadow();

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(24, 24, 24, 24)));
    m_mainLayout->setSpacing(0);
    m_mainLayout->addLayout(buildTitleRow());
    m_mainLayout->addSpacing(scaled(2));
    m_mainLayout->addWidget(buildProgressRow());
    m_mainLayout->addWidget(buildContentRow());
    m_mainLayout->addStretch();
    m_mainLayout->addLayout(buildBottomRow());

    // In unscaled units the margins take 48 of the 174 in height, the title 24, the gap 2, the
    // progress row 32 and the button 32; the remaining 36 hold the content label and the stretch.
    setFixedSize(VaneStyle::dpiScaledSize(QSize(400, 174)));
    // Applies the current skin once by hand, since skinChanged reports only later changes. It
    // touches the close button, so the title row must exist by now.
    onSkinChanged();
}

// The theme gives offsets and radii in unscaled units, which are scaled here. A hint the theme
// lacks falls back to 0, and the colour to a near black.
void KPlugnLoadWidget::initShadow()
{
    auto *shadow = new VaneShadowBorder(this, this, false, 10);
    shadow->setPaintingMethod(VaneShadowBorder::DialogPainting);
    shadow->setRetainZOrderToParent(true);
    shadow->setFundamentalStyle(VaneShadowBorder::DialogStyle);
    shadow->setShadowGrabToHostCorner(true);
    const QString theme = themeClass();
    const int shadowX = VaneDrawHelper::getHintFromTheme(theme, Prop_ShadowX, 0);
    const int shadowY = VaneDrawHelper::getHintFromTheme(theme, Prop_ShadowY, 0);
    const int shadowRadius = VaneDrawHelper::getHintFromTheme(theme, Prop_ShadowRadius, 0);
    const int blurRadius = VaneDrawHelper::getHintFromTheme(theme, Prop_ShadowBlurRadius, 0);
    const QColor shadowColor = VaneDrawHelper::getColorFromTheme(theme, Prop_Shadow, QColor("#0d0d0d"));
    shadow->setRadius(scaled(shadowRadius));
    shadow->setShadowOffset(QPoint(scaled(shadowX), scaled(shadowY)));
    shadow->setShadowWidth(scaled(blurRadius));
    shadow->setShadowColor(shadowColor);
}

// The widgets belong to the dialog from the start; the returned layout has no parent until initUI
// adds it to the main layout.
QHBoxLayout *KPlugnLoadWidget::buildTitleRow()
{
    m_errorIcon = new QLabel(this);
    m_errorIcon->setFixedSize(VaneStyle::dpiScaledSize(QSize(24, 24)));
    m_errorIcon->setPixmap(QIcon(QStringLiteral(":/vaneui/apploaderror.svg"))
                               .pixmap(VaneStyle::dpiScaledSize(QSize(24, 24)), QIcon::Normal));
    m_errorIcon->hide();

    m_titleLabel = new VaneLabel(this);
    m_titleLabel->setFixedHeight(scaled(24));
    m_titleLabel->applyThemeClass(QStringLiteral("KPlugnLoadWidget_titleLabel"));
    m_titleLabel->setText(tr("Loading ZEL AI"));

    m_closeBtn = new VaneButton(VaneButton::StandardSize, this);
    m_closeBtn->setIcon(VaneDrawHelper::loadIcon(
        QStringLiteral("dialogbox_close_m_16;dialogbox_close_m_16_hover;dialogbox_close_m_16_click"), this,
        -1));
    m_closeBtn->setIconSize(VaneStyle::dpiScaledSize(QSize(16, 16)));
    m_closeBtn->setFixedSize(VaneStyle::dpiScaledSize(QSize(24, 24)));

    m_titleLayout = new QHBoxLayout;
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLayout->setSpacing(scaled(12));
    m_titleLayout->addWidget(m_errorIcon);
    m_titleLayout->addWidget(m_titleLabel);
    m_titleLayout->addStretch();
    m_titleLayout->addWidget(m_closeBtn);
    return m_titleLayout;
}

QWidget *KPlugnLoadWidget::buildProgressRow()
{
    m_progressContainer = new QWidget(this);
    auto *progressLayout = new QVBoxLayout(m_progressContainer);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(0);
    m_progressBar = new VaneProgressBar(m_progressContainer);
    m_progressBar->setFixedHeight(scaled(6));
    m_progressBar->applyThemeClass(QStringLiteral("KPlugnLoadWidget_progressBar"));
    // The range is in whole percent, the unit onProgressUpdate computes.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setProgressingAnimation(0);
    progressLayout->addSpacing(scaled(18));
    progressLayout->addWidget(m_progressBar);
    progressLayout->addSpacing(scaled(8));
    return m_progressContainer;
}

VaneLabel *KPlugnLoadWidget::buildContentRow()
{
    m_contentLabel = new VaneLabel(this);
    m_contentLabel->applyThemeClass(QStringLiteral("KPlugnLoadWidget_contentLabel"));
    m_contentLabel->setText(tr("0%"));
    return m_contentLabel;
}

QHBoxLayout *KPlugnLoadWidget::buildBottomRow()
{
    m_bottomBtn = new VaneButton(VaneButton::StandardSize, this);
    m_bottomBtn->setFixedHeight(scaled(32));
    m_bottomBtn->setMinimumWidth(scaled(88));
    m_bottomBtn->applyThemeClass(QStringLiteral("VaneButton_Text_Major"));
    m_bottomBtn->setText(tr("Background loading"));

    m_bottomLabel1 = new QLabel(this);
    m_bottomLabel2 = new QLabel(this);
    auto *bottomLabels = new QHBoxLayout;
    bottomLabels->setContentsMargins(0, 0, 0, 0);
    bottomLabels->setSpacing(scaled(6));
    bottomLabels->addWidget(m_bottomLabel1);
    bottomLabels->addWidget(m_bottomLabel2);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->addLayout(bottomLabels);
    bottomRow->addStretch();
    bottomRow->addWidget(m_bottomBtn);
    return bottomRow;
}

// Each connection made here is recorded, so that releaseConnections can cut them all at once. The
// retry dialog's connection is kept out of the list and is cut where that dialog ends.
void KPlugnLoadWidget::initConnections()
{
    m_connections << connect(m_closeBtn, &QPushButton::clicked, this, &KPlugnLoadWidget::onCloseBtnClicked);
    m_connections << connect(m_bottomBtn, &QPushButton::clicked, this, &KPlugnLoadWidget::onBottomBtnClicked);
    // Without a loader the window still opens and its buttons work, but nothing moves the
    // progress.
    if (m_loader) {
        m_connections << connect(m_loader, &HostPluginDependLoader::dependLoadSuccess, this,
                                 &KPlugnLoadWidget::onLoadSuccess);
        m_connections << connect(m_loader, &HostPluginDependLoader::dependLoadFailed, this,
                                 &KPlugnLoadWidget::onLoadFailed);
        m_connections << connect(m_loader, &HostPluginDependLoader::dependLoadProgress, this,
                                 &KPlugnLoadWidget::onProgressUpdate);
    }
    HostApplication *app = HostApplication::instance();
    if (HostSkin *skin = app ? app->findChild<HostSkin *>() : nullptr)
        m_connections << connect(skin, &VaneSkin::skinChanged, this, &KPlugnLoadWidget::onSkinChanged);
}

void KPlugnLoadWidget::releaseConnections()
{
    // A connection whose sender has already been destroyed is harmless here: disconnect just
    // returns false.
    for (const QMetaObject::Connection &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
}

void KPlugnLoadWidget::onProgressUpdate(double fraction)
{
    // Converting an out-of-range double to int is undefined: keep the fraction within [0, 1] first.
    if (!(fraction >= 0.0))
        fraction = 0.0;
    else if (fraction > 1.0)
        fraction = 1.0;
    // The percentage is cut, not rounded: 0.999 shows 99%, and 0.29 shows 28% because the product
    // lies just below 29. NaN fails the first test above and arrives here as 0.
    const int value = int(fraction * 100.0);
    m_progressBar->setValue(value);
    m_contentLabel->setText(QStringLiteral("%1%").arg(value));
}

void KPlugnLoadWidget::onLoadSuccess()
{
    m_progressBar->setValue(100);
    // Closing comes before the signal, so a receiver already sees isClosed() as true. It works for
    // a window hidden in the background too.
    close();
    emit downloadSuccess();
}

void KPlugnLoadWidget::onLoadFailed()
{
    // Ignores a failure after the close, and a second one while the question is still open.
    if (m_closed || m_retryAsked)
        return;
    hide();

    HostApplication *app = HostApplication::instance();
    auto *dlg = new VaneContentDlg(0, app ? app->mainWindow() : this);
    dlg->setTitle(tr("Load failed"));
    dlg->setContent(tr("Function loading failed, please click retry"));
    dlg->setButtonVisible(VaneContentDlg::FirstButton, true);
    dlg->setButtonResult(VaneContentDlg::FirstButton, QDialog::Accepted);
    dlg->setButtonText(VaneContentDlg::FirstButton, tr("Retry"));
    dlg->setButtonVisible(VaneContentDlg::ThirdButton, false);
    // The pointer and the flag are set before open(), because onRetryAnswered drops an answer that
    // does not match both.
    m_retryDlg = dlg;
    m_retryAsked = true;
    // Modal without a nested event loop: the host may unload the module while the question is open, and
    // no frame of ours may be left waiting on the stack.
    connect(dlg, &QDialog::finished, this,
            [this, dlg, madeBy = __PRETTY_FUNCTION__](int result) { onRetryAnswered(dlg, result, madeBy); });
    dlg->open();
}

// The text behind madeBy is a function name with static storage, so the pointer is still valid
// when the answer comes long after onLoadFailed has returned.
void KPlugnLoadWidget::onRetryAnswered(VaneContentDlg *dlg, int result, const char *madeBy)
{
    // A dialog answers once; a kit that ends it twice is not asked again.
    if (dlg != m_retryDlg || !m_retryAsked)
        return;
    // Cleared before the load restarts: if the load fails again inside the call, onLoadFailed can
    // ask a new question.
    m_retryAsked = false;
    disconnect(dlg, nullptr, this, nullptr);
    // This runs inside the dialog's own finished signal, so the dialog must not be deleted
    // directly here.
    dlg->deleteLater();
    if (m_closed)
        return;

    // Whatever is not the Retry button's result counts as giving up, including a dismissed dialog.
    if (result != QDialog::Accepted) {
        close();
        return;
    }
    // Clears the percentage left by the failed attempt before the window is visible again.
    onProgressUpdate(0);
    show();
    activateWindow();
    if (m_loader) {
        sartoLogPlain(QString::fromLatin1(kModuleName),
                      QStringLiteral("%1 : plugin load retry").arg(sartoQualifiedName(madeBy)));
        // Told first: a load that ends inside the call is then seen ending after it restarted.
        emit sigLoadRestarted();
        // Tested again because a receiver of the signal may have deleted the loader, which sets
        // the QPointer to null.
        if (m_loader)
            m_loader->loadByIgnoreFlowControl(HostPluginDependLoader::StartLoad);
    } else {
        // The loader has gone while the question was open, so there is nothing to retry.
        close();
    }
}

// Ends an open question without acting on it. Disconnecting before reject() matters: the finished
// signal that reject() sends would otherwise reach onRetryAnswered.
void KPlugnLoadWidget::dropRetryDialog()
{
    VaneContentDlg *dlg = m_retryDlg.data();
    if (!dlg || !m_retryAsked)
        return;
    m_retryAsked = false;
    disconnect(dlg, nullptr, this, nullptr);
    dlg->reject();
    dlg->deleteLater();
}

void KPlugnLoadWidget::onCloseBtnClicked()
{
    close();
}

void KPlugnLoadWidget::reject()
{
    // Closing a visible dialog rejects it too: only the first call closes.
    if (!m_closed) {
        close();
        return;
    }
    // Reached when the base closeEvent rejects the visible dialog. closeEvent has set m_closed by
    // then, so the call goes on to the base, which hides the window, instead of asking for another
    // close.
    VaneDialog::reject();
}

// Only hides the window and keeps the loader connected: a later success still closes it, and a
// later failure still opens the retry question.
void KPlugnLoadWidget::onBottomBtnClicked()
{
    hide();
    emit backwardBtnClicked();
}

void KPlugnLoadWidget::onSkinChanged()
{
    if (VaneDrawHelper::isDarkSkin()) {
        m_closeBtn->setIcon(VaneDrawHelper::loadIcon(
            QStringLiteral("dialogbox_close_s_16;dialogbox_close_s_16_hover;dialogbox_close_s_16_click"),
            this, -1));
    }
}

void KPlugnLoadWidget::closeEvent(QCloseEvent *event)
{
    // A closed dialog follows the loader no more, and its open retry dialog ends unanswered.
    m_closed = true;
    releaseConnections();
    dropRetryDialog();
    VaneDialog::closeEvent(event);
}

void KPlugnLoadWidget::mousePressEvent(QMouseEvent *event)
{
    if (rect().contains(event->pos())) {
        m_dragging = true;
        m_pressPos = event->pos();
    }
    QWidget::mousePressEvent(event);
}

// Moves by the distance from the pressed point. With the window at x 100, a press at 10 and the
// mouse now at 15, it goes to 105; the mouse is then over local 10 again, so the pressed point
// stays valid for the next move.
void KPlugnLoadWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(x() + event->pos().x() - m_pressPos.x(), y() + event->pos().y() - m_pressPos.y());
    QWidget::mouseMoveEvent(event);
}

void KPlugnLoadWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    m_pressPos = event->pos();
    QWidget::mouseReleaseEvent(event);
}
