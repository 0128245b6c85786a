/*
 * Provides a frameless window with a single text label in a vertical layout, the common base of
 * the popup and toast widgets. New text also resizes the window, and the hostsim functions read
 * back the text and the related window.
 */
#include "host/uikit/vanewidgetcontainerwindow.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

class VaneWidgetContainerWindowPrivate
    : public SimPrivate<VaneWidgetContainerWindow, VaneWidgetContainerWindowPrivate>
{
public:
    // The label is created here as a child of the window, before the layout exists; the window's
    // constructor then adds it. The window owns it, so deleting the private part leaves it alone.
    explicit VaneWidgetContainerWindowPrivate(VaneWidgetContainerWindow *window)
        : SimPrivate(window), defaultLabel(new QLabel(window))
    {
    }

    QLabel *const defaultLabel;
    // Not owned; reads as null once that window is destroyed.
    QPointer<QWidget> immutableRelatedWindow;
};

VaneWidgetContainerWindow::VaneWidgetContainerWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint), d(new VaneWidgetContainerWindowPrivate(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(d->defaultLabel);
}

VaneWidgetContainerWindow::~VaneWidgetContainerWindow()
{
    delete d;
}

void VaneWidgetContainerWindow::setDefaultText(const QString &text)
{
    d->defaultLabel->setText(text);
    // A top-level window does not shrink to shorter text by itself, so the size is fitted again
    // after each change.
    adjustSize();
}

void VaneWidgetContainerWindow::setImmutableRelatedWindow(QWidget *window)
{
    d->immutableRelatedWindow = window;
}

QWidget *hostsim::immutableRelatedWindow(const VaneWidgetContainerWindow *window)
{
    const VaneWidgetContainerWindowPrivate *p = VaneWidgetContainerWindowPrivate::of(window);
    return p ? p->immutableRelatedWindow.data() : nullptr;
}

QString hostsim::defaultText(const VaneWidgetContainerWindow *window)
{
    const VaneWidgetContainerWindowPrivate *p = VaneWidgetContainerWindowPrivate::of(window);
    return p ? p->defaultLabel->text() : QString();
}
