/*
 * Multiplies lengths by the theme's DPI scale; the integer forms drop the fraction, so 5 at a
 * scale of 1.25 gives 6.
 */
#include "host/uikit/vanestyle.h"
#include "simvanetheme.h"

double VaneStyle::dpiScaled(double length)
{
    return length * SimVaneTheme::instance().dpiScale();
}

QSize VaneStyle::dpiScaledSize(const QSize &size)
{
    return QSize(int(dpiScaled(size.width())), int(dpiScaled(size.height())));
}

QMargins VaneStyle::dpiScaledMargins(const QMargins &m)
{
    return QMargins(int(dpiScaled(m.left())), int(dpiScaled(m.top())), int(dpiScaled(m.right())),
                    int(dpiScaled(m.bottom())));
}
