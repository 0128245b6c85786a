#include "dialogcapture.h"
#include "host/uikit/vaneshadowborder.h"
#include <QPainter>
#include <QWidget>

QPixmap composeOverHost(QWidget *backdrop, QWidget *dialog, QWidget *toast)
{
    QPixmap canvas = backdrop->grab();
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), QColor(0, 0, 0, 40));
    const QPoint at((canvas.width() - dialog->width()) / 2, (canvas.height() - dialog->height()) / 2);
    for (auto *shadow : dialog->findChildren<VaneShadowBorder *>()) {
        if (shadow->isVisible())
            p.drawPixmap(at + (shadow->pos() - dialog->pos()), shadow->grab());
    }
    p.drawPixmap(at, dialog->grab());
    if (toast) {
        // The toast sits on the screen under the cursor; here it is shown just below the dialog's middle.
        const QPoint toastAt((canvas.width() - toast->width()) / 2, at.y() + dialog->height() / 2);
        p.drawPixmap(toastAt, toast->grab());
    }
    return canvas;
}
