/*
 * Draws a flat progress bar: a track with round ends and, over it, a filled part in proportion to
 * the value. The colours are looked up by theme class at each paint, with built-in ones passed as
 * fallbacks.
 */
#include "host/uikit/vaneprogressbar.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>

VaneProgressBar::VaneProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, qOverload<>(&QWidget::update));
}

VaneProgressBar::~VaneProgressBar() = default;

void VaneProgressBar::applyThemeClass(const QString &themeClass)
{
    m_themeClass = themeClass;
    update();
}

void VaneProgressBar::setProgressingAnimation(int animation)
{
    m_animation = animation;
}

void VaneProgressBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const SimVaneTheme &theme = SimVaneTheme::instance();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, theme.color(m_themeClass, Prop_Background, QColor("#e8e8e8")));

    const int span = maximum() - minimum();
    // In a range of 0 to 200 a value of 50 fills 0.25 of the width. A range of 0 to 0 gives 0
    // rather than a division by zero, and a value below the minimum is held at 0.
    const qreal fraction = span > 0 ? qBound(0.0, qreal(value() - minimum()) / span, 1.0) : 0.0;
    if (fraction > 0) {
        QPainterPath chunk;
        chunk.addRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()),
                             radius, radius);
        p.fillPath(chunk, theme.color(m_themeClass, Prop_Chunk, QColor("#2f6bff")));
    }
}
