/*
 * A check box that draws just its box, with colours taken from the theme at paint time. Setters
 * store into the private object and ask for a repaint, and a theme change does the same. An icon
 * set through setCheckStateIcon() stands in for the box while it is not ticked.
 */
#include "host/uikit/vanecheckbox.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>

class VaneCheckBoxPrivate : public SimPrivate<VaneCheckBox, VaneCheckBoxPrivate>
{
public:
    VaneCheckBoxPrivate(VaneCheckBox *box, int size) : SimPrivate(box), sizeType(size) {}

    const int sizeType;
    QString themeClass;
    QIcon checkStateIcon;
};

VaneCheckBox::VaneCheckBox(int sizeType, QWidget *parent)
    : QCheckBox(parent), d(new VaneCheckBoxPrivate(this, sizeType))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, qOverload<>(&QWidget::update));
}

VaneCheckBox::~VaneCheckBox()
{
    delete d;
}

void VaneCheckBox::applyThemeClass(const QString &themeClass)
{
    d->themeClass = themeClass;
    update();
}

void VaneCheckBox::setCheckStateIcon(const QIcon &icon)
{
    d->checkStateIcon = icon;
    update();
}

QSize VaneCheckBox::sizeHint() const
{
    // The box alone: its text, if any, is a label beside it.
    return QSize(18, 16);
}

void VaneCheckBox::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const SimVaneTheme &theme = SimVaneTheme::instance();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixels put the 1-pixel border on whole pixels. At a height of 16 the top is (16 -
    // 14) / 2 + 0.5 = 1.5, so the box runs from 1.5 to 14.5 both ways.
    const QRectF box(1.5, (height() - 14) / 2.0 + 0.5, 13, 13);
    const bool ticked = checkState() == Qt::Checked;
    // A ticked box ignores the icon. A partially checked one counts as not ticked, here and in the
    // outline below.
    if (!d->checkStateIcon.isNull() && !ticked) {
        // The box from 1.5 to 14.5 aligns outwards to 1 to 15, and growing it by 1 gives the icon
        // a full 16 by 16.
        d->checkStateIcon.paint(&p, box.toAlignedRect().adjusted(-1, -1, 1, 1));
        return;
    }
    QPainterPath path;
    path.addRoundedRect(box, 3, 3);
    if (ticked) {
        p.fillPath(path, theme.color(d->themeClass, Prop_Chunk, QColor("#2f6bff")));
        QPen tick(Qt::white, 1.6);
        tick.setCapStyle(Qt::RoundCap);
        p.setPen(tick);
        const QPointF o = box.topLeft();
        // The tick's corners are offsets inside the 13 by 13 box, so they move with it when the
        // height changes.
        const QPointF points[] = {o + QPointF(3, 6.8), o + QPointF(5.6, 9.4), o + QPointF(10.2, 3.8)};
        p.drawPolyline(points, 3);
    } else {
        p.setPen(QPen(theme.color(d->themeClass, Prop_Border, QColor("#bfbfbf")), 1));
        p.drawPath(path);
    }
}

QString hostsim::themeClass(const VaneCheckBox *box)
{
    return VaneCheckBoxPrivate::valueOf(box, &VaneCheckBoxPrivate::themeClass, QString());
}

QIcon hostsim::checkStateIcon(const VaneCheckBox *box)
{
    return VaneCheckBoxPrivate::valueOf(box, &VaneCheckBoxPrivate::checkStateIcon, QIcon());
}
