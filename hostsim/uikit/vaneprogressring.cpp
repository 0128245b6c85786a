/*
 * Draws a busy ring: a full circle as the track and a coloured arc turning over it. Showing the
 * widget starts a timer, each tick moves the arc on and repaints, and hiding stops the timer. The
 * radius determines the size hint, which the fixed size policy makes layouts follow, while the
 * border width affects the pens and the inset.
 */
#include "host/uikit/vaneprogressring.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QTimerEvent>

class VaneProgressRingPrivate : public SimPrivate<VaneProgressRing, VaneProgressRingPrivate>
{
public:
    explicit VaneProgressRingPrivate(VaneProgressRing *ring) : SimPrivate(ring) {}

    int radius = 12;
    int borderWidth = 3;
    int angle = 0;
    int timer = 0;
};

VaneProgressRing::VaneProgressRing(QWidget *parent) : QWidget(parent), d(new VaneProgressRingPrivate(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

VaneProgressRing::~VaneProgressRing()
{
    delete d;
}

void VaneProgressRing::setRadius(int radius)
{
    d->radius = qMax(1, radius);
    // The size hint depends on the radius, so the layout has to be told to ask for it again.
    updateGeometry();
    update();
}

void VaneProgressRing::setBorderWidth(int width)
{
    d->borderWidth = qMax(1, width);
    update();
}

QSize VaneProgressRing::sizeHint() const
{
    return QSize(2 * d->radius, 2 * d->radius);
}

void VaneProgressRing::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const SimVaneTheme &theme = SimVaneTheme::instance();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width would fall outside. At 24 pixels across and
    // a width of 3, the inset of 1.5 leaves a circle of 21 whose stroke just fits.
    const qreal inset = d->borderWidth / 2.0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(theme.color(QStringLiteral("VaneProgressRing"), Prop_Background, QColor("#e8e8e8")),
                  d->borderWidth));
    p.drawEllipse(r);
    QPen arc(theme.color(QStringLiteral("VaneProgressRing"), Prop_Chunk, QColor("#2f6bff")), d->borderWidth);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign turns the
    // arc clockwise as the angle grows: 30 becomes a start of -480, and the span is 100 degrees.
    p.drawArc(r, -d->angle * 16, 100 * 16);
}

void VaneProgressRing::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != d->timer)
        return QWidget::timerEvent(event);
    // At 12 degrees every 40 ms a full turn takes 30 ticks, or 1.2 seconds.
    d->angle = (d->angle + 12) % 360;
    update();
}

void VaneProgressRing::showEvent(QShowEvent *event)
{
    // A further show event while the timer runs must not start a second one, whose id would
    // replace the first and leave it running. Zero stands for no timer.
    if (!d->timer)
        d->timer = startTimer(40);
    QWidget::showEvent(event);
}

void VaneProgressRing::hideEvent(QHideEvent *event)
{
    if (d->timer)
        killTimer(d->timer);
    d->timer = 0;
    QWidget::hideEvent(event);
}

int hostsim::progressRingRadius(const VaneProgressRing *ring)
{
    return VaneProgressRingPrivate::valueOf(ring, &VaneProgressRingPrivate::radius, 0);
}

int hostsim::progressRingBorderWidth(const VaneProgressRing *ring)
{
    return VaneProgressRingPrivate::valueOf(ring, &VaneProgressRingPrivate::borderWidth, 0);
}
