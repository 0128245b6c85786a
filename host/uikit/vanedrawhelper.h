#pragma once
#include "host/hostglobal.h"
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;
class QStyleOption;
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
    Prop_BorderRadius,
};

// Theme look-ups, icons and the skin test of the UI kit.
class HOST_API VaneDrawHelper
{
public:
    // What the kit draws a drop shadow from: read from a theme class, then given a rectangle and colour.
    struct HOST_API ShadowArgs {
        explicit ShadowArgs(const QString &themeClass);
        QString themeClass;
        QRect rect;
        QColor color;
        int radius = 0;
        int blurRadius = 0;
        QPoint offset;
    };
    // Two extra values of a background: their meaning is the kit's.
    struct BackgroundExArgs {
        int radius = 0;
        int borderWidth = 0;
    };

    static bool hasThemeClass(const QString &themeClass);
    static QMargins contentsMarginsOfShadow(const ShadowArgs &args);
    static void drawShadowBorder(QPainter *painter, const ShadowArgs &args);
    static void drawBackGround(QPainter *painter, const QRect &rect, const QString &themeClass,
                               const QStyleOption *option, const BackgroundExArgs &extra);
    static QFont getFontFromTheme(const QString &themeClass, VaneThemeProp prop, const QFont &defaultValue);
    // The same, its pixel size scaled for the screen.
    static QFont getFontFromThemeWithDpi(const QString &themeClass, VaneThemeProp prop,
                                         const QFont &defaultValue);
    // An icon from an .ico file or resource; a null icon when there is none.
    static QIcon loadIcoIcon(const QString &path);
    static int getHintFromTheme(const QString &themeClass, VaneThemeProp prop, int defaultValue);
    static QColor getColorFromTheme(const QString &themeClass, VaneThemeProp prop,
                                    const QColor &defaultValue);
    // names: "normal;hover;click" icon names of the kit's icon set.
    static QIcon loadIcon(const QString &names, QWidget *widget, int size);
    static bool isDarkSkin();
};
