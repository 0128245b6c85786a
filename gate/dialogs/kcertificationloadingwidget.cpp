/*
 * Shows one progress group, made of a ring and a label, near the top of an otherwise empty page.
 * It holds no state and no timer; the owner decides when to show or hide it.
 */
#include "kcertificationloadingwidget.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vaneprogressring.h"
#include "host/uikit/vaneprogressringgroup.h"
#include "host/uikit/vanestyle.h"
#include <QVBoxLayout>

KCertificationLoadingWidget::KCertificationLoadingWidget(QWidget *parent) : VaneWidget(parent)
{
    const QString theme = QStringLiteral("KCertificationWidget_LoadingWidget");
    // Made side by side, then switched: with direction 1 the ring stands above the text.
    auto *group = new VaneProgressRingGroup(0, this);
    group->setLayoutDirection(1);
    group->setFixedSize(VaneStyle::dpiScaledSize(QSize(93, 88)));
    group->setSpacing(int(VaneStyle::dpiScaled(16)));
    group->setText(tr("Page loading..."));
    group->applyThemeClass(theme);
    // Sub-control 0 is taken as the ring and 1 as the label. The casts give null if the group
    // holds something else, and then only the styling is skipped.
    if (auto *ring = qobject_cast<VaneProgressRing *>(group->subControl(0))) {
        ring->setRadius(int(VaneStyle::dpiScaled(21)));
        ring->setBorderWidth(int(VaneStyle::dpiScaled(6)));
    }
    if (auto *label = qobject_cast<VaneLabel *>(group->subControl(1)))
        label->applyThemeClass(theme);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(0, 140, 0, 0)));
    layout->addWidget(group, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addStretch();
}
