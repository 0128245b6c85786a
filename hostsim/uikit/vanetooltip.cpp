/*
 * Shows a themed tooltip centred above an anchor widget, with an optional arrow icon under its
 * body. popupAt() fits the window to its contents, works out the position from that size and shows
 * it, so text, arrow size and spacing have to be set first. The arrow's height is taken off twice
 * in step: as a bottom margin for the contents, and in paintEvent() as a strip left free below the
 * body. The text itself sits in the label of the container base class.
 */
#include "host/uikit/vanetooltip.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

class VaneToolTipPrivate : public SimPrivate<VaneToolTip, VaneToolTipPrivate>
{
public:
    explicit VaneToolTipPrivate(VaneToolTip *tip) : SimPrivate(tip) {}

    QString themeClass;
    int anchorSpacing = 0;
    bool arrowVisible = false;
    QSize arrowSize;
    QIcon arrowIcon;
    int direction = 0;
    QPointer<QWidget> relatedWindow;
    // The anchor is not owned; once it is destroyed, toolTipAnchor() returns null.
    QPointer<QWidget> anchor;
    int popups = 0;
};

VaneToolTip::VaneToolTip(QWidget *parent)
    : VanePopupWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), d(new VaneToolTipPrivate(this))
{
    // Lets the area around the rounded corners and beside the arrow show what lies behind the
    // window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

VaneToolTip::~VaneToolTip()
{
    delete d;
}

QString VaneToolTip::defaultText() const
{
    // The qualified name is needed: inside the class, a plain defaultText would find this member
    // and hide the hostsim function.
    return hostsim::defaultText(this);
}

void VaneToolTip::applyThemeClass(const QString &themeClass)
{
    d->themeClass = themeClass;
    update();
}

void VaneToolTip::setAnchorSpacing(int spacing)
{
    d->anchorSpacing = spacing;
}

void VaneToolTip::setArrowVisible(bool visible)
{
    d->arrowVisible = visible;
}

void VaneToolTip::setArrowSize(const QSize &size)
{
    d->arrowSize = size;
    // Keeps the label out of the arrow strip. The margin follows the size alone, whether or not
    // the arrow is visible.
    setContentsMargins(0, 0, 0, size.height());
}

void VaneToolTip::setArrowIcon(const QIcon &icon)
{
    d->arrowIcon = icon;
    update();
}

void VaneToolTip::setPopupDirection(int direction, bool flag, int first, int second)
{
    Q_UNUSED(flag)
    Q_UNUSED(first)
    Q_UNUSED(second)
    d->direction = direction;
}

void VaneToolTip::setRelatedWindow(QWidget *window)
{
    d->relatedWindow = window;
}

void VaneToolTip::resetHiddenTimeDetection() {}

// A null anchor changes nothing and is not counted as a popup. Calling again for another anchor
// moves the window there.
void VaneToolTip::popupAt(QWidget *anchor, bool flag, bool plainWindow, bool last)
{
    Q_UNUSED(flag)
    Q_UNUSED(plainWindow)
    Q_UNUSED(last)
    if (!anchor)
        return;
    d->anchor = anchor;
    ++d->popups;
    // Has to come before the move, which uses the resulting width and height.
    adjustSize();
    // Direction 3: centred above the anchor, the arrow pointing down at it.
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    // For an anchor 100 wide at (200, 300) on screen, top is (250, 300). A tip of 80 by 30 with a
    // spacing of 4 then goes to (210, 266).
    move(top.x() - width() / 2, top.y() - height() - d->anchorSpacing);
    show();
    raise();
}

void VaneToolTip::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const SimVaneTheme &theme = SimVaneTheme::instance();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int arrowHeight = d->arrowVisible ? d->arrowSize.height() : 0;
    // In a tip 30 high with an arrow of 6, the body ends at 23.5; without an arrow it ends at
    // 29.5.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - arrowHeight);
    QPainterPath path;
    const qreal radius = theme.hint(d->themeClass, Prop_BorderRadius, 4);
    path.addRoundedRect(body, radius, radius);
    p.fillPath(path, theme.color(d->themeClass, Prop_Background, Qt::white));
    if (d->arrowVisible && !d->arrowIcon.isNull()) {
        // Centred across the width: a 12-wide arrow in an 80-wide tip starts at 34. Dropping the
        // fraction of the body's bottom, 23.5 to 23, lets the arrow overlap the body slightly, so
        // no gap shows between them.
        const QRect arrow(QPoint((width() - d->arrowSize.width()) / 2, int(body.bottom())), d->arrowSize);
        d->arrowIcon.paint(&p, arrow);
    }
}

QIcon hostsim::arrowIcon(const VaneToolTip *tip)
{
    return VaneToolTipPrivate::valueOf(tip, &VaneToolTipPrivate::arrowIcon, QIcon());
}

QWidget *hostsim::toolTipAnchor(const VaneToolTip *tip)
{
    const VaneToolTipPrivate *part = VaneToolTipPrivate::of(tip);
    return part ? part->anchor.data() : nullptr;
}

int hostsim::toolTipPopupCount(const VaneToolTip *tip)
{
    return VaneToolTipPrivate::valueOf(tip, &VaneToolTipPrivate::popups, 0);
}
