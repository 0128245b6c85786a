/*
 * Draws the kit's push button from the colours and sizes SimVaneTheme gives for its theme class.
 * The class name chooses between two looks: with one, the button can have a surface at rest;
 * without one, it stays bare until hovered or pressed. A theme change arrives as a repaint, and
 * the theme is asked again at each paint.
 */
#include "host/uikit/vanebutton.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>

VaneButton::VaneButton(int sizeType, QWidget *parent) : QPushButton(parent), m_sizeType(sizeType)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on enter and leave, which paintEvent() needs because its look depends on
    // underMouse().
    setAttribute(Qt::WA_Hover);
    // Kit buttons keep the width of their content (or the minimum width they are given).
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, qOverload<>(&QWidget::update));
}

VaneButton::~VaneButton() = default;

void VaneButton::applyThemeClass(const QString &themeClass)
{
    m_themeClass = themeClass;
    update();
}

QSize VaneButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(SimVaneTheme::instance().hint(m_themeClass, Prop_FontSize, 12));
    // A text 40 pixels wide beside a 16 pixel icon asks for 40 + 32 + 16 + 8 = 96 pixels, unless
    // the minimum width is larger. A missing text or icon adds nothing.
    const int textWidth = text().isEmpty() ? 0 : QFontMetrics(f).horizontalAdvance(text()) + 32;
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + 8;
    return QSize(qMax(textWidth + iconWidth, minimumWidth()), 32);
}

void VaneButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const SimVaneTheme &theme = SimVaneTheme::instance();
    const bool hover = underMouse();
    const bool down = isDown();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // A themed button has a surface; a plain one is a flat icon button that shows one on hover only.
    QColor surface;
    if (!m_themeClass.isEmpty())
        surface = theme.color(m_themeClass,
                              down    ? Prop_Pressed
                              : hover ? Prop_Hover
                                      : Prop_Background,
                              QColor());
    else if (down || hover)
        surface = theme.color(QString(), down ? Prop_Pressed : Prop_Hover, QColor());
    if (surface.isValid()) {
        // The theme's radius is capped at 4, so a hint of 8 still gives corners of 4.
        const qreal radius = qMin(theme.hint(m_themeClass, Prop_Radius, 4), 4);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, surface);
    }

    if (!icon().isNull()) {
        const QIcon::Mode mode = down ? QIcon::Selected : hover ? QIcon::Active : QIcon::Normal;
        const QSize s = iconSize();
        const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        icon().paint(&p, target, Qt::AlignCenter, mode);
    }
    if (!text().isEmpty()) {
        QFont f = font();
        f.setPixelSize(theme.hint(m_themeClass, Prop_FontSize, 12));
        p.setFont(f);
        p.setPen(theme.color(m_themeClass, Prop_Text, Qt::black));
        // The insets take 24 of the 32 pixels that sizeHint() adds to the text, so a text at its
        // hinted width is not cut.
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter, text());
    }
}
