/*
 * Stacks icon, message and retry button in a column and forwards the button's click as sigRetry.
 * It reloads nothing itself; whoever shows the page must connect to that signal.
 */
#include "kcertificationerrorwidget.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vanestyle.h"
#include <QVBoxLayout>

KCertificationErrorWidget::KCertificationErrorWidget(QWidget *parent) : VaneWidget(parent)
{
    const QSize iconSize = VaneStyle::dpiScaledSize(QSize(100, 100));
    auto *icon = new VaneLabel(this);
    icon->setFixedSize(iconSize);
    // The pixmap is requested at the label's own scaled size, so it fills the label without being
    // cut off.
    icon->setPixmap(
        VaneDrawHelper::loadIcon(QStringLiteral("error_page"), this, -1).pixmap(iconSize, QIcon::Normal));

    auto *text = new VaneLabel(this);
    text->setText(tr("Page loading fail"));
    text->applyThemeClass(QStringLiteral("KCertificationWidget_ErrorLabel"));

    auto *retry = new VaneButton(VaneButton::StandardSize, this);
    retry->setMaximumHeight(int(VaneStyle::dpiScaled(30)));
    retry->setText(tr("Click retry"));
    retry->applyThemeClass(QStringLiteral("TarnMajorButton"));
    connect(retry, &VaneButton::clicked, this, &KCertificationErrorWidget::sigRetry);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // The top margin and the closing stretch keep the column near the top, however tall the dialog
    // becomes.
    layout->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(0, 80, 0, 0)));
    layout->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(text, 0, Qt::AlignCenter);
    layout->addSpacing(int(VaneStyle::dpiScaled(17)));
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch();
}
