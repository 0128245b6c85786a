#pragma once
// The UI kit's frameless container window with a default text line; base of its toasts and tips.
#include "host/hostglobal.h"
#include <QWidget>

class VaneWidgetContainerWindowPrivate;

class HOST_API VaneWidgetContainerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VaneWidgetContainerWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VaneWidgetContainerWindow() override;

    void setDefaultText(const QString &text);
    // Ties the window to another one for good: it follows that window and goes with it.
    void setImmutableRelatedWindow(QWidget *window);

private:
    VaneWidgetContainerWindowPrivate *d;
};
