/*
 * A standard-size button with the close icon for its normal, hover and click looks; its owner
 * connects the click.
 */
#include "host/uikit/vaneclosebutton.h"
#include "host/uikit/vanedrawhelper.h"

VaneCloseButton::VaneCloseButton(bool flag, QWidget *parent) : VaneButton(StandardSize, parent)
{
    Q_UNUSED(flag)
    setIcon(VaneDrawHelper::loadIcon(
        QStringLiteral("dialogbox_close_m_16;dialogbox_close_m_16_hover;dialogbox_close_m_16_click"), this,
        -1));
}

VaneCloseButton::~VaneCloseButton() = default;
