#include "winuser.h"
#include <QApplication>
#include <QByteArray>
#include <QVariant>
#include <QWidget>

namespace
{

HWND handleOf(const QWidget *widget)
{
    return reinterpret_cast<HWND>(widget->internalWinId());
}

// The live top-level widget of a handle; a handle whose widget has gone finds nothing.
QWidget *widgetOf(HWND window)
{
    if (!window || window == HWND_TOPMOST || window == HWND_NOTOPMOST)
        return nullptr;
    QWidget *widget = QWidget::find(WId(reinterpret_cast<std::uintptr_t>(window)));
    return widget && widget->isWindow() ? widget : nullptr;
}

} // namespace

HWND FindWindowA(const char *className, const char *windowName)
{
    if (!className || !qApp)
        return nullptr;
    const QByteArray wanted(className);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        // Only windows that have a native window, as on Windows; asking for winId() would make one.
        if (!widget->internalWinId())
            continue;
        const QByteArray cls = widget->property("winClassName").toString().toLatin1();
        if (cls.isEmpty() || qstricmp(cls.constData(), wanted.constData()) != 0)
            continue;
        if (windowName && widget->windowTitle() != QString::fromLocal8Bit(windowName))
            continue;
        return handleOf(widget);
    }
    return nullptr;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(cx)
    Q_UNUSED(cy)
    QWidget *widget = widgetOf(window);
    if (!widget || flags != (SWP_NOSIZE | SWP_NOMOVE))
        return FALSE;
    // Never through window flags: changing them hides and re-shows the window.
    if (insertAfter == HWND_TOPMOST) {
        widget->raise();
        return TRUE;
    }
    return insertAfter == HWND_NOTOPMOST ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command)
{
    QWidget *widget = widgetOf(window);
    if (!widget || command != SW_SHOW)
        return FALSE;
    const bool wasVisible = widget->isVisible();
    widget->show();
    widget->activateWindow();
    return wasVisible ? TRUE : FALSE;
}
