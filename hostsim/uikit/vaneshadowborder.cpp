/*
 * Draws a soft shadow around a host widget in a separate translucent window. An event filter on
 * the host drives it: moves and resizes refit the window through follow(), and showing or hiding
 * the host does the same to the shadow. Changes of width and offset refit it too, while radius and
 * colour just need a repaint. The window refuses focus and lets mouse input through, so it does
 * not get in the host's way.
 */
#include "host/uikit/vaneshadowborder.h"
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

struct VaneShadowBorderPrivate {
    // Frames the host by the shadow width on every side, shifted by the offset.
    void follow(VaneShadowBorder *shadow) const;

    // The host is not owned and may be destroyed first; the pointer then reads null, and follow()
    // and the destructor skip it.
    QPointer<QWidget> host;
    int paintingMethod = 0;
    bool retainZOrder = false;
    int fundamentalStyle = 0;
    bool grabToHostCorner = false;
    int radius = 0;
    QPoint offset;
    int width = 0;
    // A default QColor is invalid, so nothing is painted until a colour is set.
    QColor color;
};

VaneShadowBorder::VaneShadowBorder(QWidget *parent, QWidget *host, bool flag, int value)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      d(new VaneShadowBorderPrivate)
{
    Q_UNUSED(flag)
    Q_UNUSED(value)
    d->host = host;
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The filter sees events from now on. For a host that is already visible, the shadow is not
    // shown by this constructor.
    if (d->host)
        d->host->installEventFilter(this);
}

VaneShadowBorder::~VaneShadowBorder()
{
    if (d->host)
        d->host->removeEventFilter(this);
    delete d;
}

void VaneShadowBorder::setPaintingMethod(int method)
{
    d->paintingMethod = method;
}

void VaneShadowBorder::setRetainZOrderToParent(bool retain)
{
    d->retainZOrder = retain;
}

void VaneShadowBorder::setFundamentalStyle(int style)
{
    d->fundamentalStyle = style;
}

void VaneShadowBorder::setShadowGrabToHostCorner(bool grab)
{
    d->grabToHostCorner = grab;
}

void VaneShadowBorder::setRadius(int radius)
{
    d->radius = radius;
    update();
}

void VaneShadowBorder::setShadowOffset(const QPoint &offset)
{
    d->offset = offset;
    d->follow(this);
}

void VaneShadowBorder::setShadowWidth(int width)
{
    d->width = qMax(0, width);
    d->follow(this);
}

void VaneShadowBorder::setShadowColor(const QColor &color)
{
    d->color = color;
    update();
}

bool VaneShadowBorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->host) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            d->follow(this);
            break;
        case QEvent::Show:
            // The host's show event comes before its window appears, so the host ends up above.
            d->follow(this);
            show();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the host still receives each event itself.
    return QWidget::eventFilter(watched, event);
}

void VaneShadowBorderPrivate::follow(VaneShadowBorder *shadow) const
{
    if (!host)
        return;
    const QRect frame = host->frameGeometry();
    // A window's frame geometry is in screen coordinates, but a child's is relative to its parent
    // and has to be mapped.
    const QPoint topLeft = host->isWindow() ? frame.topLeft() : host->mapToGlobal(QPoint(0, 0));
    // A host of 400 by 300 at (100, 100) with width 10 and offset (0, 2) gives a shadow window of
    // 420 by 320 at (90, 92).
    shadow->setGeometry(
        QRect(topLeft, frame.size()).adjusted(-width, -width, width, width).translated(offset));
    shadow->update();
}

void VaneShadowBorder::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (d->width <= 0 || !d->color.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft edge: rings of falling opacity from the host's outline outwards.
    const QRectF inner = QRectF(rect()).adjusted(d->width, d->width, -d->width, -d->width);
    for (int i = d->width; i >= 1; --i) {
        const qreal t = qreal(i) / d->width;
        QColor c = d->color;
        // The outermost layer has t = 1 and is invisible. With a width of 10 the innermost has t =
        // 0.1 and 0.81 * 0.35, about 0.28 of the colour's alpha. The squared factor makes the
        // shadow thin out quickly, and since the layers are filled shapes that overlap, it darkens
        // towards the host.
        c.setAlphaF(d->color.alphaF() * (1.0 - t) * (1.0 - t) * 0.35);
        QPainterPath path;
        path.addRoundedRect(inner.adjusted(-i, -i, i, i), d->radius + i, d->radius + i);
        p.fillPath(path, c);
    }
}
