/*
 * Paints a progress bar as a rounded track with a rounded chunk over it, in place of the style's
 * own drawing. Range and value stay with QProgressBar, and the colours are read from the theme on
 * every paint.
 */
#include "host/uikit/vaneprogressbar.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>

struct VaneProgressBarPrivate {
    QString themeClass;
    int animation = 0;
};

VaneProgressBar::VaneProgressBar(QWidget *parent) : QProgressBar(parent), d(new VaneProgressBarPrivate)
{
    setTextVisible(false);
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, qOverload<>(&QWidget::update));
}

VaneProgressBar::~VaneProgressBar()
{
    delete d;
}

void VaneProgressBar::applyThemeClass(const QString &themeClass)
{
    d->themeClass = themeClass;
    update();
}

void VaneProgressBar::setProgressingAnimation(int animation)
{
    d->animation = animation;
}

void VaneProgressBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const SimVaneTheme &theme = SimVaneTheme::instance();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    // The height is a qreal here, so a track 7 pixels high gets a radius of 3.5 and fully round
    // ends.
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, theme.color(d->themeClass, Prop_Background, QColor("#e8e8e8")));

    const int span = maximum() - minimum();
    // With a range of 0 to 200, a value of 50 gives 0.25, or 75 pixels of a 300-pixel track. An
    // empty range gives 0 instead of dividing by zero, and the bounds catch a value below the
    // minimum, such as the one left by reset().
    const qreal fraction = span > 0 ? qBound(0.0, qreal(value() - minimum()) / span, 1.0) : 0.0;
    if (fraction > 0) {
        QPainterPath chunk;
        chunk.addRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()),
                             radius, radius);
        p.fillPath(chunk, theme.color(d->themeClass, Prop_Chunk, QColor("#2f6bff")));
    }
}
