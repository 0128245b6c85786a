/*
 * Puts a soft shadow around a host widget by means of a separate translucent window. An event
 * filter on the host keeps the two in step: its moves and resizes lead to follow(), and its show
 * and hide are mirrored. Offset and width change the window's geometry, so their setters go
 * through follow() too, while radius and colour need just a repaint.
 */
#include "host/uikit/vaneshadowborder.h"
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

VaneShadowBorder::VaneShadowBorder(QWidget *parent, QWidget *host, bool flag, int value)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_host(host)
{
    Q_UNUSED(flag)
    Q_UNUSED(value)
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events pass through to what lies beneath, since the shadow window also covers the
    // host's own area.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_host)
        m_host->installEventFilter(this);
}

VaneShadowBorder::~VaneShadowBorder()
{
    if (m_host)
        m_host->removeEventFilter(this);
}

void VaneShadowBorder::setPaintingMethod(int method)
{
    m_paintingMethod = method;
}

void VaneShadowBorder::setRetainZOrderToParent(bool retain)
{
    m_retainZOrder = retain;
}

void VaneShadowBorder::setFundamentalStyle(int style)
{
    m_fundamentalStyle = style;
}

void VaneShadowBorder::setShadowGrabToHostCorner(bool grab)
{
    m_grabToHostCorner = grab;
}

void VaneShadowBorder::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void VaneShadowBorder::setShadowOffset(const QPoint &offset)
{
    m_offset = offset;
    follow();
}

void VaneShadowBorder::setShadowWidth(int width)
{
    // A negative width becomes 0, for which paintEvent() draws nothing.
    m_width = qMax(0, width);
    follow();
}

void VaneShadowBorder::setShadowColor(const QColor &color)
{
    m_color = color;
    update();
}

bool VaneShadowBorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        case QEvent::Show:
            // The host's show event comes before its window appears, so the host ends up above.
            follow();
            show();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the host still receives the event.
    return QWidget::eventFilter(watched, event);
}

void VaneShadowBorder::follow()
{
    if (!m_host)
        return;
    // The shadow window frames the host by the shadow width on every side, shifted by the offset.
    const QRect host = m_host->frameGeometry();
    // A child's frameGeometry() is relative to its parent, so its corner is mapped to the screen,
    // where the shadow window is placed.
    const QPoint topLeft = m_host->isWindow() ? host.topLeft() : m_host->mapToGlobal(QPoint(0, 0));
    // A 400 by 160 host at 100, 100 with width 10 and offset 0, 4 gives a shadow window of 420 by
    // 180 at 90, 94.
    setGeometry(
        QRect(topLeft, host.size()).adjusted(-m_width, -m_width, m_width, m_width).translated(m_offset));
    update();
}

void VaneShadowBorder::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (m_width <= 0 || !m_color.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft edge: rings of falling opacity from the host's outline outwards.
    const QRectF inner = QRectF(rect()).adjusted(m_width, m_width, -m_width, -m_width);
    // The rings are filled shapes, drawn from the outermost inwards, so they overlap and the
    // shadow grows denser towards the host. With width 10, ring 10 has opacity 0 and ring 5 has
    // 0.5 * 0.5 * 0.35 = 0.0875 of the colour's own.
    for (int i = m_width; i >= 1; --i) {
        const qreal t = qreal(i) / m_width;
        QColor c = m_color;
        c.setAlphaF(m_color.alphaF() * (1.0 - t) * (1.0 - t) * 0.35);
        QPainterPath path;
        path.addRoundedRect(inner.adjusted(-i, -i, i, i), m_radius + i, m_radius + i);
        p.fillPath(path, c);
    }
}
