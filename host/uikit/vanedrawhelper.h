#pragma once
#include "host/hostglobal.h"
#include <QColor>
#include <QIcon>
#include <QString>

class QWidget;

// Properties a theme class of the UI kit can carry.
enum VaneThemeProp {
    Prop_ShadowX,
    Prop_ShadowY,
    Prop_ShadowRadius,
    Prop_ShadowBlurRadius,
    Prop_Shadow,
    Prop_Background,
    Prop_Border,
    Prop_Radius,
    Prop_Text,
    Prop_FontSize,
    Prop_FontBold,
    Prop_Chunk,
    Prop_Hover,
    Prop_Pressed,
};

// Theme look-ups, icons and the skin test of the UI kit.
class HOST_API VaneDrawHelper
{
public:
    static int getHintFromTheme(const QString &themeClass, VaneThemeProp prop, int defaultValue);
    static QColor getColorFromTheme(const QString &themeClass, VaneThemeProp prop,
                                    const QColor &defaultValue);
    // names: "normal;hover;click" icon names of the kit's icon set.
    static QIcon loadIcon(const QString &names, QWidget *widget, int size);
    static bool isDarkSkin();
};
