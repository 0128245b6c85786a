/*
 * Shows a message in a small frameless tool window that goes away by itself. The constructor
 * builds the row and starts the timer; the close button and the timeout both end in close(), which
 * also deletes the toast. A caller sets the text first and then calls fitWithin, which measures
 * the text present at that moment.
 */
#include "kcertificationtoastwidget.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vanestyle.h"
#include <QHBoxLayout>
#include <QLayout>

KCertificationToastWidget::KCertificationToastWidget(QWidget *parent)
    : VaneWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    applyThemeClass(QStringLiteral("KProtocolWidget_ToastWidget"));

    const QSize iconSize = VaneStyle::dpiScaledSize(QSize(16, 16));
    auto *icon = new VaneLabel(this);
    icon->setFixedSize(iconSize);
    icon->setPixmap(VaneDrawHelper::loadIcon(QStringLiteral("reminder_surface_error"), this, -1)
                        .pixmap(iconSize, QIcon::Normal));
    m_textLabel = new VaneLabel(this);

    auto *close = new VaneButton(VaneButton::StandardSize, this);
    close->setFixedSize(VaneStyle::dpiScaledSize(QSize(24, 24)));
    close->applyThemeClass(QStringLiteral("TarnCloseButton"));
    close->setIcon(VaneDrawHelper::loadIcon(QStringLiteral("dialogbox_close_s_16"), this, -1));
    close->setIconSize(iconSize);
    connect(close, &VaneButton::clicked, this, &KCertificationToastWidget::onCloseWidget);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(16, 6, 16, 6)));
    layout->addWidget(icon);
    layout->addSpacing(int(VaneStyle::dpiScaled(8)));
    layout->addWidget(m_textLabel);
    layout->addSpacing(int(VaneStyle::dpiScaled(16)));
    layout->addWidget(close);

    // The two seconds count from construction, not from a show.
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(2000);
    connect(&m_closeTimer, &QTimer::timeout, this, &KCertificationToastWidget::onDelayClose);
    m_closeTimer.start();
}

// Does not change the window's size; fitWithin has to follow.
void KCertificationToastWidget::setText(const QString &text)
{
    m_textLabel->setText(text);
}

void KCertificationToastWidget::fitWithin(int maxWidth)
{
    // Wrapping left on by an earlier call would falsify the one-line measure.
    m_textLabel->setWordWrap(false);
    const QSize oneLine = sizeHint();
    // With a limit of 300, a toast 250 wide keeps its own size, while one 420 wide becomes 300
    // wide and grows in height.
    if (oneLine.width() <= maxWidth) {
        resize(oneLine);
        return;
    }
    m_textLabel->setWordWrap(true);
    QLayout *box = layout();
    resize(maxWidth, box && box->hasHeightForWidth() ? box->totalHeightForWidth(maxWidth) : oneLine.height());
}

void KCertificationToastWidget::onCloseWidget()
{
    close();
}

void KCertificationToastWidget::onDelayClose()
{
    // At the timeout the single-shot timer has already stopped; the test matters when the slot is
    // called directly.
    if (m_closeTimer.isActive())
        m_closeTimer.stop();
    close();
}
