/*
 * Configures a shadow border with the dialog painting method and style, in black at an alpha of 90
 * out of 255.
 */
#include "host/uikit/vaneshadowbordertoframelesswindow.h"
#include "simvanetheme.h"

VaneShadowBorderToFramelessWindow::VaneShadowBorderToFramelessWindow(QWidget *parent, QWidget *host,
                                                                     bool flag, int value, int shadowWidth)
    : VaneShadowBorder(parent, host, flag, value)
{
    setPaintingMethod(DialogPainting);
    setFundamentalStyle(DialogStyle);
    setRetainZOrderToParent(true);
    setShadowGrabToHostCorner(true);
    // Read once at construction, so a later theme change leaves this radius as it is.
    setRadius(int(SimVaneTheme::instance().hint(QString(), Prop_Radius, 8)));
    setShadowColor(QColor(0, 0, 0, 90));
    setShadowWidth(shadowWidth);
}

VaneShadowBorderToFramelessWindow::~VaneShadowBorderToFramelessWindow() = default;
