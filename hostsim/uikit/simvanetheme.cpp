/*
 * Reads the light and dark skins from JSON into two tables once, then answers lookups from the
 * table that isDark() selects. The typed getters hint(), color() and font() all go through
 * value(), which applies withholding and the fall-back to the "default" class. Widgets listen to
 * changed(), which setDark() emits; reset(), setWithheld() and setDpiScale() change the state
 * silently, so a repaint after them has to come from elsewhere.
 */
#include "simvanetheme.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simresetlist.h"
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
const SimResetList::Entry joined([] { SimVaneTheme::instance().reset(); });
}

SimVaneTheme &SimVaneTheme::instance()
{
    static SimVaneTheme theme;
    return theme;
}

SimVaneTheme::SimVaneTheme()
{
    // The kit's resources live in this library: load them before reading the skins.
    Q_INIT_RESOURCE(vaneui);
    readSkin(QStringLiteral(":/vaneui/skin-light.json"), &m_lightTable);
    // The dark skin lists only what differs from the light one.
    m_darkTable = m_lightTable;
    // Reading over a copy merges property by property: if the light skin gives a class Text and
    // Radius and the dark one Text alone, the dark table has the new Text and the light Radius.
    readSkin(QStringLiteral(":/vaneui/skin-dark.json"), &m_darkTable);
}

void SimVaneTheme::readSkin(const QString &path, Table *table)
{
    // Maps the property names of the JSON files to the enum values that key the tables. A name
    // used in a skin file must be listed here, or loading ends the program.
    static const QHash<QString, VaneThemeProp> props{{"ShadowX", Prop_ShadowX},
                                                     {"ShadowY", Prop_ShadowY},
                                                     {"ShadowRadius", Prop_ShadowRadius},
                                                     {"ShadowBlurRadius", Prop_ShadowBlurRadius},
                                                     {"Shadow", Prop_Shadow},
                                                     {"Background", Prop_Background},
                                                     {"Border", Prop_Border},
                                                     {"Radius", Prop_Radius},
                                                     {"Text", Prop_Text},
                                                     {"FontSize", Prop_FontSize},
                                                     {"FontBold", Prop_FontBold},
                                                     {"Chunk", Prop_Chunk},
                                                     {"Hover", Prop_Hover},
                                                     {"Pressed", Prop_Pressed},
                                                     {"BorderRadius", Prop_BorderRadius}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("hostsim: the kit's skin %s is missing", qPrintable(path));
    // Contents that do not parse give an empty object, so the loop adds nothing and the table
    // stays as it was passed in.
    const QJsonObject classes = QJsonDocument::fromJson(file.readAll()).object().value("classes").toObject();
    for (auto cls = classes.begin(); cls != classes.end(); ++cls) {
        const QJsonObject values = cls.value().toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!props.contains(it.key()))
                qFatal("hostsim: unknown theme property %s in %s", qPrintable(it.key()), qPrintable(path));
            // Strings become colours and everything else an int. toInt() gives 0 for a JSON true
            // or a number with a fraction, so a flag has to be written as 1.
            const QJsonValue v = it.value();
            (*table)[cls.key()][props.value(it.key())] =
                v.isString() ? QVariant(QColor(v.toString())) : QVariant(v.toInt());
        }
    }
}

void SimVaneTheme::reset()
{
    // The tables stay loaded, since nothing changes them after construction.
    m_isDark = false;
    m_dpiScale = 1.0;
    drawCount = 0;
    m_withheld.clear();
}

void SimVaneTheme::setWithheld(const QString &themeClass, bool withheld)
{
    if (withheld)
        m_withheld.insert(themeClass);
    else
        m_withheld.remove(themeClass);
}

QFont SimVaneTheme::font(const QString &themeClass, const QFont &defaultValue) const
{
    QFont f = defaultValue;
    // An invalid size leaves the given font's own size in place.
    const QVariant size = value(themeClass, Prop_FontSize);
    if (size.isValid())
        f.setPixelSize(size.toInt());
    // Boldness is set either way: a bold default font comes back not bold when the theme has no
    // Prop_FontBold for the class.
    f.setBold(hint(themeClass, Prop_FontBold, 0) != 0);
    return f;
}

bool SimVaneTheme::hasClass(const QString &themeClass) const
{
    // Withholding is not looked at here or in hasOwnValue(): both tell what the current skin's
    // table holds, which for the dark skin includes what it took from the light one.
    return (m_isDark ? m_darkTable : m_lightTable).contains(themeClass);
}

bool SimVaneTheme::hasOwnValue(const QString &themeClass, VaneThemeProp prop) const
{
    return (m_isDark ? m_darkTable : m_lightTable).value(themeClass).contains(prop);
}

void SimVaneTheme::setDark(bool dark)
{
    m_isDark = dark;
    // Emitted even when the value stays the same, so setting dark twice makes the listeners follow
    // twice.
    emit changed();
}

QVariant SimVaneTheme::value(const QString &themeClass, VaneThemeProp prop) const
{
    // This test must come before the lookup, or a withheld class would still get the "default"
    // class's values.
    if (m_withheld.contains(themeClass))
        return QVariant();
    const Table &table = m_isDark ? m_darkTable : m_lightTable;
    QVariant v = table.value(themeClass).value(prop);
    // The fall-back is per property: a class with a Text but no Radius keeps its Text and takes
    // the Radius of "default".
    if (!v.isValid())
        v = table.value(QStringLiteral("default")).value(prop);
    return v;
}

int SimVaneTheme::hint(const QString &themeClass, VaneThemeProp prop, int defaultValue) const
{
    const QVariant v = value(themeClass, prop);
    return v.isValid() ? v.toInt() : defaultValue;
}

QColor SimVaneTheme::color(const QString &themeClass, VaneThemeProp prop, const QColor &defaultValue) const
{
    const QVariant v = value(themeClass, prop);
    // An invalid QVariant does not convert to a colour, so a missing value ends in the caller's
    // default.
    return v.canConvert<QColor>() ? v.value<QColor>() : defaultValue;
}

int hostsim::themeDrawCount()
{
    return SimVaneTheme::instance().drawCount;
}

void hostsim::setThemeClassWithheld(const QString &themeClass, bool withheld)
{
    SimVaneTheme::instance().setWithheld(themeClass, withheld);
}

void hostsim::setDpiScale(double scale)
{
    SimVaneTheme::instance().setDpiScale(scale);
}
