/*
 * Shows a message window that can close itself after a while. The setters store their values in
 * the private part; showToast() records the anchor and alignment, shows the window and, with
 * auto-hide on, starts a timer whose timeout closes it. Auto-hide and both durations are read at
 * that moment, so they have to be set before the call. The hostsim functions expose the stored
 * state.
 */
#include "host/uikit/vanetoastwidget.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include <QTimer>

class VaneToastWidgetPrivate : public SimPrivate<VaneToastWidget, VaneToastWidgetPrivate>
{
public:
    // The timer is a child of the toast and is destroyed with it, so the private part never
    // deletes it.
    explicit VaneToastWidgetPrivate(VaneToastWidget *toast) : SimPrivate(toast), hideTimer(new QTimer(toast))
    {
    }

    int messageType = 0;
    bool autoHide = false;
    bool autoVisible = true;
    int showUpDuration = 3000;
    int showOffDuration = 300;
    bool closeButtonVisible = false;
    QWidget *anchor = nullptr;
    Qt::Alignment alignment;
    int showCount = 0;
    QTimer *const hideTimer;
};

VaneToastWidget::VaneToastWidget(QWidget *parent, Qt::WindowFlags flags)
    : VaneWidgetContainerWindow(parent, flags), d(new VaneToastWidgetPrivate(this))
{
    d->hideTimer->setSingleShot(true);
    // Unlike hide(), close() sends a close event first and honours WA_DeleteOnClose where it is
    // set.
    connect(d->hideTimer, &QTimer::timeout, this, &QWidget::close);
}

VaneToastWidget::~VaneToastWidget()
{
    delete d;
}

void VaneToastWidget::setMessageType(int type)
{
    d->messageType = type;
}

// Takes effect at the next showToast(); a timer that is already running is left alone.
void VaneToastWidget::setAutoHide(bool on)
{
    d->autoHide = on;
}

void VaneToastWidget::setAutoVisible(bool on)
{
    d->autoVisible = on;
}

void VaneToastWidget::setShowUpDuration(int ms)
{
    d->showUpDuration = ms;
}

int VaneToastWidget::showUpDuration() const
{
    return d->showUpDuration;
}

void VaneToastWidget::setShowOffDuration(int ms)
{
    d->showOffDuration = ms;
}

void VaneToastWidget::setDefaultCloseButtonVisible(bool visible)
{
    d->closeButtonVisible = visible;
}

void VaneToastWidget::showToast(QWidget *anchor, Qt::Alignment alignment)
{
    d->anchor = anchor;
    d->alignment = alignment;
    // Counted before show(), so code that runs on the show event already sees the new number.
    ++d->showCount;
    show();
    // The defaults add up to 3000 + 300 = 3300 ms. Starting a running timer restarts it, so a
    // second call before the timeout gives the toast its full time again.
    if (d->autoHide)
        d->hideTimer->start(d->showUpDuration + d->showOffDuration);
}

namespace hostsim
{

using Toast = VaneToastWidgetPrivate;

// The last argument in this and the following readers repeats the initial value of the field in
// VaneToastWidgetPrivate; the two have to be changed together.
int toastMessageType(const VaneToastWidget *toast)
{
    return Toast::valueOf(toast, &Toast::messageType, 0);
}

bool toastAutoHide(const VaneToastWidget *toast)
{
    return Toast::valueOf(toast, &Toast::autoHide, false);
}

bool toastAutoVisible(const VaneToastWidget *toast)
{
    return Toast::valueOf(toast, &Toast::autoVisible, true);
}

int toastShowOffDuration(const VaneToastWidget *toast)
{
    return Toast::valueOf(toast, &Toast::showOffDuration, 300);
}

bool isToastCloseButtonVisible(const VaneToastWidget *toast)
{
    return Toast::valueOf(toast, &Toast::closeButtonVisible, false);
}

QWidget *toastAnchor(const VaneToastWidget *toast)
{
    return Toast::valueOf(toast, &Toast::anchor, nullptr);
}

Qt::Alignment toastAlignment(const VaneToastWidget *toast)
{
    return Toast::valueOf(toast, &Toast::alignment, Qt::Alignment());
}

int toastShowCount(const VaneToastWidget *toast)
{
    return Toast::valueOf(toast, &Toast::showCount, 0);
}

} // namespace hostsim
