/*
 * Places a progress ring and a label in one box layout, side by side or stacked. The ring, label
 * and layout are children of the group and go with it, so the private part holds plain pointers
 * and does not delete them. The setters pass straight through to these children, and the hostsim
 * functions read back direction and spacing.
 */
#include "host/uikit/vaneprogressringgroup.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vaneprogressring.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include <QBoxLayout>

class VaneProgressRingGroupPrivate : public SimPrivate<VaneProgressRingGroup, VaneProgressRingGroupPrivate>
{
public:
    explicit VaneProgressRingGroupPrivate(VaneProgressRingGroup *group) : SimPrivate(group) {}

    int direction = 0;
    QBoxLayout *layout = nullptr;
    VaneProgressRing *ring = nullptr;
    VaneLabel *label = nullptr;
};

VaneProgressRingGroup::VaneProgressRingGroup(int layoutDirection, QWidget *parent)
    : VaneWidget(parent), d(new VaneProgressRingGroupPrivate(this))
{
    d->ring = new VaneProgressRing(this);
    d->label = new VaneLabel(this);
    d->label->setAlignment(Qt::AlignCenter);
    d->layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->addWidget(d->ring, 0, Qt::AlignCenter);
    d->layout->addWidget(d->label, 0, Qt::AlignCenter);
    // Comes last because the setter uses d->layout, which must exist by then.
    setLayoutDirection(layoutDirection);
}

VaneProgressRingGroup::~VaneProgressRingGroup()
{
    delete d;
}

void VaneProgressRingGroup::setLayoutDirection(int direction)
{
    // The number is kept as given: 5 is laid out left to right like 0, yet
    // progressGroupDirection() still reports 5.
    d->direction = direction;
    d->layout->setDirection(direction == 1 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void VaneProgressRingGroup::setSpacing(int spacing)
{
    d->layout->setSpacing(spacing);
}

void VaneProgressRingGroup::setText(const QString &text)
{
    d->label->setText(text);
}

// Index 0 is the ring and 1 the label; other values give null. The group keeps ownership of what
// it returns.
QWidget *VaneProgressRingGroup::subControl(int index) const
{
    if (index == 0)
        return d->ring;
    if (index == 1)
        return d->label;
    return nullptr;
}

int hostsim::progressGroupDirection(const VaneProgressRingGroup *group)
{
    return VaneProgressRingGroupPrivate::valueOf(group, &VaneProgressRingGroupPrivate::direction, -1);
}

int hostsim::progressGroupSpacing(const VaneProgressRingGroup *group)
{
    const VaneProgressRingGroupPrivate *part = VaneProgressRingGroupPrivate::of(group);
    // Until setSpacing() is called, the layout answers with the spacing it takes from the style.
    return part ? part->layout->spacing() : -1;
}
