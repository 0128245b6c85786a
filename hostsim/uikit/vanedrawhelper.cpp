/*
 * Looks up colours, hints and fonts in the SimVaneTheme singleton, loads icons, and paints rounded
 * backgrounds and soft shadows. Each theme lookup hands the caller's default on to the theme. For
 * a shadow, ShadowArgs first collects the theme values, then contentsMarginsOfShadow() turns blur
 * and offset into margins, and drawShadowBorder() fades the colour out across them. Both drawing
 * routines raise the theme's drawCount once per call that gets past their early return.
 */
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanestyle.h"
#include "simvanetheme.h"
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

int VaneDrawHelper::getHintFromTheme(const QString &themeClass, VaneThemeProp prop, int defaultValue)
{
    return SimVaneTheme::instance().hint(themeClass, prop, defaultValue);
}

QColor VaneDrawHelper::getColorFromTheme(const QString &themeClass, VaneThemeProp prop,
                                         const QColor &defaultValue)
{
    return SimVaneTheme::instance().color(themeClass, prop, defaultValue);
}

// The names are separated by semicolons and map by position to the normal, active and selected
// modes: "a;b" sets a.svg for normal and b.svg for active. Entries after the third are ignored.
QIcon VaneDrawHelper::loadIcon(const QString &names, QWidget *widget, int size)
{
    Q_UNUSED(widget)
    Q_UNUSED(size)
    static const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected};
    QIcon icon;
    const QStringList parts = names.split(QLatin1Char(';'));
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        const QString path = QStringLiteral(":/vaneui/icons/%1.svg").arg(parts.at(i).trimmed());
        // A name without a file is skipped, so the icon stays null if none of them exists.
        if (QFile::exists(path))
            icon.addFile(path, QSize(), modes[i]);
    }
    return icon;
}

bool VaneDrawHelper::isDarkSkin()
{
    return SimVaneTheme::instance().isDark();
}

VaneDrawHelper::ShadowArgs::ShadowArgs(const QString &cls) : themeClass(cls)
{
    const SimVaneTheme &theme = SimVaneTheme::instance();
    // The rectangle is not set here, so it has to be filled in before drawShadowBorder() uses
    // these values.
    color = theme.color(cls, Prop_Shadow, QColor(13, 13, 13, 20));
    radius = theme.hint(cls, Prop_ShadowRadius, 0);
    blurRadius = theme.hint(cls, Prop_ShadowBlurRadius, 0);
    offset = QPoint(theme.hint(cls, Prop_ShadowX, 0), theme.hint(cls, Prop_ShadowY, 0));
}

bool VaneDrawHelper::hasThemeClass(const QString &themeClass)
{
    return SimVaneTheme::instance().hasClass(themeClass);
}

QMargins VaneDrawHelper::contentsMarginsOfShadow(const ShadowArgs &args)
{
    // The blur on every side, shifted by the offset; never negative.
    const int b = args.blurRadius;
    // With a blur of 10 and an offset of (0, 4) the margins are left 10, top 6, right 10 and
    // bottom 14.
    return QMargins(qMax(0, b - args.offset.x()), qMax(0, b - args.offset.y()), qMax(0, b + args.offset.x()),
                    qMax(0, b + args.offset.y()));
}

void VaneDrawHelper::drawShadowBorder(QPainter *painter, const ShadowArgs &args)
{
    if (!painter || !args.color.isValid())
        return;
    ++SimVaneTheme::instance().drawCount;
    const QMargins m = contentsMarginsOfShadow(args);
    const QRectF inner = QRectF(args.rect).marginsRemoved(m);
    // The smallest margin sets the number of steps, so the fade never reaches past args.rect on
    // its narrowest side. Margins of 10, 6, 10 and 14 give 6 steps; the lower bound of 1 keeps the
    // division by steps valid.
    const int steps = qMax(1, qMin(qMin(m.left(), m.top()), qMin(m.right(), m.bottom())));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        const qreal t = qreal(i) / steps;
        QColor c = args.color;
        // The outermost step has t = 1 and is fully transparent; with 6 steps the innermost has
        // 5/6 of the colour's alpha. Each path is a full rounded rectangle, not a ring, so the
        // layers add up inwards and also tint the inner area.
        c.setAlphaF(args.color.alphaF() * (1.0 - t));
        QPainterPath path;
        path.addRoundedRect(inner.adjusted(-i, -i, i, i), args.radius + i, args.radius + i);
        painter->fillPath(path, c);
    }
    painter->restore();
}

void VaneDrawHelper::drawBackGround(QPainter *painter, const QRect &rect, const QString &themeClass,
                                    const QStyleOption *option, const BackgroundExArgs &extra)
{
    Q_UNUSED(option)
    if (!painter)
        return;
    const SimVaneTheme &theme = SimVaneTheme::instance();
    ++SimVaneTheme::instance().drawCount;
    // The radius from the extra arguments is the default passed along with the theme lookup.
    const qreal radius = theme.hint(themeClass, Prop_BorderRadius, extra.radius);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, theme.color(themeClass, Prop_Background, Qt::white));
    painter->restore();
}

QFont VaneDrawHelper::getFontFromTheme(const QString &themeClass, VaneThemeProp prop,
                                       const QFont &defaultValue)
{
    // The property plays no part: the font depends on the theme class and the default.
    Q_UNUSED(prop)
    return SimVaneTheme::instance().font(themeClass, defaultValue);
}

QFont VaneDrawHelper::getFontFromThemeWithDpi(const QString &themeClass, VaneThemeProp prop,
                                              const QFont &defaultValue)
{
    QFont font = getFontFromTheme(themeClass, prop, defaultValue);
    // A font sized in points reports a pixel size of -1 and is returned unscaled. The cast drops
    // the fraction: 13 pixels at a scale of 1.25 give 16.
    if (font.pixelSize() > 0)
        font.setPixelSize(int(VaneStyle::dpiScaled(font.pixelSize())));
    return font;
}

QIcon VaneDrawHelper::loadIcoIcon(const QString &path)
{
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
