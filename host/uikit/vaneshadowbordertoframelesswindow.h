#pragma once
#include "vaneshadowborder.h"

// The UI kit's drop shadow set up for a frameless window: the kit's dialog painting and style, the given
// shadow width, following the window.
class HOST_API VaneShadowBorderToFramelessWindow : public VaneShadowBorder
{
    Q_OBJECT
public:
    VaneShadowBorderToFramelessWindow(QWidget *parent, QWidget *host, bool flag, int value, int shadowWidth);
    ~VaneShadowBorderToFramelessWindow() override;
};
