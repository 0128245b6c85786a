/*
 * Makes the window topmost, activates it, then takes topmost away again, leaving its position and
 * size as they were.
 */
#include "kbringtofront.h"
#include "platform/winuser.h"
#include <QWidget>

void bringToFront(QWidget *widget)
{
    if (!widget)
        return;
    const HWND hwnd = reinterpret_cast<HWND>(widget->winId());
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    widget->activateWindow();
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}
