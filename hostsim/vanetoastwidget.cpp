/*
 * Shows a toast window and closes it with a single-shot timer. The setters just store their
 * values, so auto-hide and the durations must be set before showToast() to count for that showing.
 */
#include "host/uikit/vanetoastwidget.h"
#include <QTimer>

VaneToastWidget::VaneToastWidget(QWidget *parent, Qt::WindowFlags flags)
    : VaneWidgetContainerWindow(parent, flags), m_hideTimer(new QTimer(this))
{
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::close);
}

VaneToastWidget::~VaneToastWidget() = default;

void VaneToastWidget::setMessageType(int type)
{
    m_messageType = type;
}

void VaneToastWidget::setAutoHide(bool on)
{
    m_autoHide = on;
}

void VaneToastWidget::setAutoVisible(bool on)
{
    m_autoVisible = on;
}

void VaneToastWidget::setShowUpDuration(int ms)
{
    m_showUpDuration = ms;
}

void VaneToastWidget::setShowOffDuration(int ms)
{
    m_showOffDuration = ms;
}

void VaneToastWidget::setDefaultCloseButtonVisible(bool visible)
{
    m_closeButtonVisible = visible;
}

void VaneToastWidget::showToast(QWidget *anchor, Qt::Alignment alignment)
{
    m_anchor = anchor;
    m_alignment = alignment;
    ++m_showCount;
    show();
    // Durations of 3000 and 500 close the toast after 3500 ms. Showing it again before then
    // restarts the full wait.
    if (m_autoHide)
        m_hideTimer->start(m_showUpDuration + m_showOffDuration);
}
