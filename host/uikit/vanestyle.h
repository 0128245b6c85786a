#pragma once
#include "host/hostglobal.h"
#include <QMargins>
#include <QSize>

// The UI kit's DPI scaling of logical lengths.
class HOST_API VaneStyle
{
public:
    static double dpiScaled(double length);
    static QSize dpiScaledSize(const QSize &size);
    static QMargins dpiScaledMargins(const QMargins &margins);
};
