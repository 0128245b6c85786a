/*
 * Keeps a translucent tool window behind a target widget by filtering the target's events. Show
 * and hide are mirrored, moves and resizes recompute the geometry, and activation restores the
 * stacking order. Painting draws the shadow border and then a themed background inside it, both
 * from the same theme class.
 */
#include "kcertificationshadowwidget.h"
#include "host/hostskin.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vaneskin.h"
#include "host/uikit/vanestyle.h"
#include "module/ksartoentryutil.h"
#include <QEvent>
#include <QPainter>
#include <QStyleOption>

KCertificationShadowWidget::KCertificationShadowWidget(QWidget *target, const QString &themeClass)
    : QWidget(target ? target->parentWidget() : nullptr), m_themeClass(themeClass), m_target(target)
{
    if (m_target) {
        m_target->installEventFilter(this);
        // The shadow is the target's sibling, not its child, so the target's end would not delete
        // it without this connection.
        connect(m_target.data(), &QObject::destroyed, this, &QObject::deleteLater, Qt::UniqueConnection);
    }
    // The shadow also filters its own events, to notice when it is activated.
    installEventFilter(this);

    onSkinChanged();
    HostCloudSkinProxy *proxy = KSartoEntryUtil::getCloudSkinProxy();
    if (VaneSkin *skin = proxy ? proxy->skinManager() : nullptr)
        connect(skin, &VaneSkin::skinChanged, this, &KCertificationShadowWidget::onSkinChanged);

    setAttribute(Qt::WA_TranslucentBackground);
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    // The flag is copied once, here; a target that becomes topmost later does not take its shadow
    // along.
    if (m_target && (m_target->windowFlags() & Qt::WindowStaysOnTopHint))
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
}

KCertificationShadowWidget::~KCertificationShadowWidget()
{
    // The QPointer reads null when the target has gone first, so its filter is removed only while
    // it still exists.
    if (m_target)
        m_target->removeEventFilter(this);
    removeEventFilter(this);
}

void KCertificationShadowWidget::updateShadowGeometry()
{
    if (!m_target)
        return;
    const QRect g = m_target->geometry();
    const int radius =
        int(VaneStyle::dpiScaled(VaneDrawHelper::getHintFromTheme(m_themeClass, Prop_BorderRadius, 12)));
    const QMargins m = VaneDrawHelper::contentsMarginsOfShadow(VaneDrawHelper::ShadowArgs(m_themeClass));
    // QRect's right and bottom are inclusive, so the rectangle is built from corner points to
    // avoid being one pixel off. With a target from 100 to 499, margins of 20 and a radius of 12,
    // the window runs from 68 to 531.
    QRect r(QPoint(g.left() - m.left(), g.top() - m.top()),
            QPoint(g.right() + m.right(), g.bottom() + m.bottom()));
    setGeometry(r.adjusted(-radius, -radius, radius, radius));
}

void KCertificationShadowWidget::onSkinChanged()
{
    update();
}

bool KCertificationShadowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_target && watched == m_target) {
        switch (event->type()) {
        case QEvent::Show:
            if (!isVisible())
                show();
            break;
        case QEvent::Hide:
            if (isVisible())
                hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Moves while hidden can be ignored, because showEvent() computes the geometry afresh.
            if (isVisible())
                updateShadowGeometry();
            break;
        case QEvent::WindowActivate:
            // The order matters: the target is raised last and so ends up above its shadow.
            raise();
            m_target->raise();
            break;
        default:
            break;
        }
    } else if (watched == this && event->type() == QEvent::WindowActivate && m_target) {
        // The shadow never keeps the focus: it hands it to its dialog.
        m_target->activateWindow();
    }
    return QWidget::eventFilter(watched, event);
}

void KCertificationShadowWidget::showEvent(QShowEvent *event)
{
    updateShadowGeometry();
    // After the show completes; the activation then passes the focus on to the target.
    QMetaObject::invokeMethod(this, &QWidget::activateWindow, Qt::QueuedConnection);
    update();
    QWidget::showEvent(event);
}

void KCertificationShadowWidget::paintEvent(QPaintEvent *event)
{
    // Without the theme class nothing is drawn, and the translucent window stays invisible.
    if (VaneDrawHelper::hasThemeClass(m_themeClass)) {
        QPainter painter(this);
        VaneDrawHelper::ShadowArgs args(m_themeClass);
        const QMargins m = VaneDrawHelper::contentsMarginsOfShadow(args);
        args.rect = rect();
        // An alpha of 20 out of 255 makes the near-black shadow about 8 percent opaque.
        args.color = QColor(13, 13, 13, 20);
        VaneDrawHelper::drawShadowBorder(&painter, args);

        QStyleOption option(1, 0);
        option.initFrom(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VaneDrawHelper::BackgroundExArgs extra;
        extra.radius = 15;
        extra.borderWidth = int(VaneStyle::dpiScaled(2));
        const QRect r = rect();
        // Only the margins are taken off, not the radius added in updateShadowGeometry(). In the
        // example there, the background starts at 68 + 20 = 88, 12 pixels outside the target's
        // edge.
        const QRect inner(QPoint(r.left() + m.left(), r.top() + m.top()),
                          QPoint(r.right() - m.right(), r.bottom() - m.bottom()));
        VaneDrawHelper::drawBackGround(&painter, inner, m_themeClass, &option, extra);
    }
    QWidget::paintEvent(event);
}
