/*
 * Provides a frameless window around a single label. The label sits in the window's layout, and a
 * new default text also resizes the window to fit.
 */
#include "host/uikit/vanewidgetcontainerwindow.h"
#include <QLabel>
#include <QVBoxLayout>

VaneWidgetContainerWindow::VaneWidgetContainerWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint), m_defaultLabel(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_defaultLabel);
}

VaneWidgetContainerWindow::~VaneWidgetContainerWindow() = default;

void VaneWidgetContainerWindow::setDefaultText(const QString &text)
{
    m_defaultLabel->setText(text);
    adjustSize();
}

QString VaneWidgetContainerWindow::defaultText() const
{
    return m_defaultLabel->text();
}
