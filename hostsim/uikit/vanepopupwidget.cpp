/*
 * Adds to the container window a way to hide it and a counter of the calls to
 * invalidateHiddenTimeDetection(), which hostsim::hiddenTimeInvalidations() reads back. No time is
 * measured here: the call does nothing beyond raising the counter.
 */
#include "host/uikit/vanepopupwidget.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"

class VanePopupWidgetPrivate : public SimPrivate<VanePopupWidget, VanePopupWidgetPrivate>
{
public:
    explicit VanePopupWidgetPrivate(VanePopupWidget *popup) : SimPrivate(popup) {}

    int invalidations = 0;
};

VanePopupWidget::VanePopupWidget(QWidget *parent, Qt::WindowFlags flags)
    : VaneWidgetContainerWindow(parent, flags), d(new VanePopupWidgetPrivate(this))
{
}

VanePopupWidget::~VanePopupWidget()
{
    delete d;
}

void VanePopupWidget::hidePopup()
{
    hide();
}

void VanePopupWidget::invalidateHiddenTimeDetection()
{
    ++d->invalidations;
}

int hostsim::hiddenTimeInvalidations(const VanePopupWidget *popup)
{
    return VanePopupWidgetPrivate::valueOf(popup, &VanePopupWidgetPrivate::invalidations, 0);
}
