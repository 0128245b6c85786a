/*
 * A label that acts as a link. It leaves painting to QLabel, so applyTheme() has to copy the
 * theme's font and text colour into the label itself. That happens on construction, on a new theme
 * class, on a theme change and when the mouse enters or leaves.
 */
#include "host/uikit/vaneclickablelabel.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include "simvanetheme.h"
#include <QMouseEvent>

class VaneClickableLabelPrivate : public SimPrivate<VaneClickableLabel, VaneClickableLabelPrivate>
{
public:
    explicit VaneClickableLabelPrivate(VaneClickableLabel *label) : SimPrivate(label) {}

    void applyTheme(bool hovered);

    QString themeClass;
    bool active = true;
    int underlineMode = 0;
};

VaneClickableLabel::VaneClickableLabel(QWidget *parent)
    : QLabel(parent), d(new VaneClickableLabelPrivate(this))
{
    setCursor(Qt::PointingHandCursor);
    // A link keeps its width and a little room from its neighbour.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setIndent(2);
    // Applied as not hovered, so a theme change under the mouse drops the underline until the
    // mouse enters again.
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, [this] { d->applyTheme(false); });
    d->applyTheme(false);
}

VaneClickableLabel::~VaneClickableLabel()
{
    delete d;
}

void VaneClickableLabel::applyThemeClass(const QString &themeClass)
{
    d->themeClass = themeClass;
    d->applyTheme(false);
}

void VaneClickableLabel::setStateActive(bool active)
{
    d->active = active;
}

void VaneClickableLabel::setUnderlineMode(int mode)
{
    // Stored without a restyle: the mode shows from the next applyTheme(), such as the next time
    // the mouse enters.
    d->underlineMode = mode;
}

void VaneClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the label cancels the click. The base handler still runs after the signal,
    // so a slot must not delete the label directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit labelClicked();
    QLabel::mouseReleaseEvent(event);
}

void VaneClickableLabel::enterEvent(QEvent *event)
{
    d->applyTheme(true);
    QLabel::enterEvent(event);
}

void VaneClickableLabel::leaveEvent(QEvent *event)
{
    d->applyTheme(false);
    QLabel::leaveEvent(event);
}

void VaneClickableLabelPrivate::applyTheme(bool hovered)
{
    const SimVaneTheme &theme = SimVaneTheme::instance();
    // Starts from the label's present font, not its first one: after a class with size 16, a class
    // without a size stays at 16.
    QFont f = theme.font(themeClass, q->font());
    // Mode 2 underlines while hovered; the other modes show no underline.
    f.setUnderline(underlineMode == 2 && hovered);
    q->setFont(f);
    QPalette pal = q->palette();
    pal.setColor(QPalette::WindowText, theme.color(themeClass, Prop_Text, Qt::black));
    q->setPalette(pal);
}

int hostsim::underlineMode(const VaneClickableLabel *label)
{
    return VaneClickableLabelPrivate::valueOf(label, &VaneClickableLabelPrivate::underlineMode, 0);
}
