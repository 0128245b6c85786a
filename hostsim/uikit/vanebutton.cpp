/*
 * Measures and paints the kit's push button directly from theme values. The setters store their
 * value in the private part and ask for a repaint; paintEvent() then reads it together with the
 * theme's current values, so a skin change needs no more than a repaint. textLook() works out the
 * fitted font and text both for painting and for the hostsim queries, which therefore report what
 * a paint at the current size would show.
 */
#include "host/uikit/vanebutton.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>

class VaneButtonPrivate : public SimPrivate<VaneButton, VaneButtonPrivate>
{
public:
    VaneButtonPrivate(VaneButton *button, int size) : SimPrivate(button), sizeType(size) {}

    // The font and the text as painted: a text wider than the room shrinks the font, then is elided.
    struct TextLook {
        QFont font;
        QString shown;
    };
    TextLook textLook() const;

    const int sizeType;
    QString themeClass;
    bool waiting = false;
};

VaneButtonPrivate::TextLook VaneButtonPrivate::textLook() const
{
    QFont f = q->font();
    f.setPixelSize(SimVaneTheme::instance().hint(themeClass, Prop_FontSize, 12));
    // A fixed-size button keeps its whole text: the font shrinks until it fits, as the kit's does.
    const int room = q->width() - 8 - (q->icon().isNull() ? 0 : q->iconSize().width() + 4);
    // A button 100 wide with a 16-pixel icon leaves 100 - 8 - 20 = 72 for the text. The font drops
    // a pixel at a time, but not below 8; what is still too wide then gets elided. A text that
    // fits comes back unchanged.
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(q->text()) > room)
        f.setPixelSize(f.pixelSize() - 1);
    return {f, QFontMetrics(f).elidedText(q->text(), Qt::ElideRight, room)};
}

VaneButton::VaneButton(int sizeType, QWidget *parent)
    : QPushButton(parent), d(new VaneButtonPrivate(this, sizeType))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Kit buttons keep the width of their content (or the minimum width they are given).
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is the connection's context, so the connection ends with it. qOverload<>() picks
    // the update() without arguments.
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, qOverload<>(&QWidget::update));
}

VaneButton::~VaneButton()
{
    // Also takes the part out of the SimPrivate table, so the queries answer their fallbacks for
    // this button from here on.
    delete d;
}

void VaneButton::applyThemeClass(const QString &themeClass)
{
    d->themeClass = themeClass;
    update();
}

void VaneButton::setWaitingStyle(bool waiting)
{
    d->waiting = waiting;
    update();
}

bool hostsim::isWaitingStyle(const VaneButton *button)
{
    return VaneButtonPrivate::valueOf(button, &VaneButtonPrivate::waiting, false);
}

// Measures with the theme's full font size, before any shrinking. A text 60 wide with a 16-pixel
// icon gives 60 + 32 + 16 + 8 = 116, unless the minimum width is larger.
QSize VaneButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(SimVaneTheme::instance().hint(d->themeClass, Prop_FontSize, 12));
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

    // A themed button has a surface. A plain text button is the kit's default button, framed in every state;
    // a plain icon button is flat and shows a surface on hover only.
    const VaneThemeProp state = down ? Prop_Pressed : hover ? Prop_Hover : Prop_Background;
    const bool framed = d->themeClass.isEmpty() && !text().isEmpty();
    // Stays invalid for a flat icon button at rest, which skips the fill below.
    QColor surface;
    if (!d->themeClass.isEmpty() || framed)
        surface = theme.color(d->themeClass, state, QColor());
    else if (down || hover)
        surface = theme.color(QString(), state, QColor());
    // The theme can make the corners sharper than 4, but not rounder: 2 stays 2, 8 becomes 4.
    const qreal radius = qMin(theme.hint(d->themeClass, Prop_Radius, 4), 4);
    QPainterPath path;
    // The half-pixel inset puts the middle of the 1-pixel frame line on pixel centres, so it is
    // drawn crisply and wholly inside the widget.
    path.addRoundedRect(framed ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect()), radius,
                        radius);
    if (surface.isValid())
        p.fillPath(path, surface);
    if (framed) {
        p.setPen(QPen(theme.color(QString(), Prop_Border, QColor("#d9d9d9")), 1));
        p.drawPath(path);
    }

    // Drawn before the icon and the text, so the translucent veil pales only the surface and the
    // frame.
    if (d->waiting) {
        QColor veil = theme.color(QString(), Prop_Background, Qt::white);
        veil.setAlpha(90);
        p.fillRect(rect(), veil);
    }
    if (!icon().isNull() && text().isEmpty()) {
        const QIcon::Mode mode = down ? QIcon::Selected : hover ? QIcon::Active : QIcon::Normal;
        const QSize s = iconSize();
        const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        icon().paint(&p, target, Qt::AlignCenter, mode);
    }
    if (!text().isEmpty()) {
        const VaneButtonPrivate::TextLook look = d->textLook();
        const QFont &f = look.font;
        const QString &shown = look.shown;
        p.setFont(f);
        p.setPen(theme.color(d->themeClass, Prop_Text, Qt::black));
        QRect textRect = rect().adjusted(4, 0, -4, 0);
        // An icon beside a text stands left of it, the pair centred.
        if (!icon().isNull()) {
            const QSize s = iconSize();
            const int textWidth = QFontMetrics(f).horizontalAdvance(shown);
            // Centred by the text as shown, not the full one: with width 100, icon 16 and text 40,
            // the icon starts at (100 - 16 - 4 - 40) / 2 = 20 and the text at 40.
            const int left = (width() - s.width() - 4 - textWidth) / 2;
            icon().paint(&p, QRect(QPoint(left, (height() - s.height()) / 2), s));
            textRect = QRect(left + s.width() + 4, 0, textWidth + 2, height());
        }
        p.drawText(textRect, Qt::AlignCenter, shown);
    }
}

QString hostsim::themeClass(const VaneButton *button)
{
    return VaneButtonPrivate::valueOf(button, &VaneButtonPrivate::themeClass, QString());
}

// Computed from the button's present width and text, so no paint has to come first; a null button
// gives a default font.
QFont hostsim::buttonTextFont(const VaneButton *button)
{
    const VaneButtonPrivate *p = VaneButtonPrivate::of(button);
    return p ? p->textLook().font : QFont();
}

QString hostsim::buttonShownText(const VaneButton *button)
{
    const VaneButtonPrivate *p = VaneButtonPrivate::of(button);
    return p ? p->textLook().shown : QString();
}
