#pragma once
// What the user sees of a module dialog: the host window dimmed, the dialog's shadow windows and the dialog
// centred above it, and optionally a toast below the dialog. The demo's screenshots, and the tests of what
// they show.
#include "host/uikit/vaneshadowborder.h"
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace dialogcapture
{
// The kit's shadow of the dialog, or a translucent tool window of its own that surrounds it (the real-name
// dialog's shadow window is a top-level window beside the dialog, not its child).
inline bool isShadowOf(const QWidget *window, const QWidget *dialog)
{
    if (window == dialog || !window->isVisible())
        return false;
    if (qobject_cast<const VaneShadowBorder *>(window))
        return window->parentWidget() == dialog;
    return window->windowFlags().testFlag(Qt::Tool) && window->testAttribute(Qt::WA_TranslucentBackground) &&
           window->geometry().contains(dialog->geometry());
}

// Where the dialog's top-left corner lands on the backdrop's picture.
inline QPoint dialogOrigin(const QWidget *backdrop, const QWidget *dialog)
{
    return {(backdrop->width() - dialog->width()) / 2, (backdrop->height() - dialog->height()) / 2};
}
} // namespace dialogcapture

inline QPixmap composeOverHost(QWidget *backdrop, QWidget *dialog, QWidget *toast = nullptr)
{
    QPixmap canvas = backdrop->grab();
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), QColor(0, 0, 0, 40));
    const QPoint at = dialogcapture::dialogOrigin(backdrop, dialog);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (dialogcapture::isShadowOf(window, dialog))
            p.drawPixmap(at + (window->pos() - dialog->pos()), window->grab());
    }
    p.drawPixmap(at, dialog->grab());
    if (toast) {
        // The toast sits on the screen under the cursor; here it is shown just below the dialog's middle.
        const QPoint toastAt((canvas.width() - toast->width()) / 2, at.y() + dialog->height() / 2);
        p.drawPixmap(toastAt, toast->grab());
    }
    return canvas;
}
