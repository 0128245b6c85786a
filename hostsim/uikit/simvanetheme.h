#pragma once
// The simulated UI kit's theme: values per theme class for the light and the dark skin, the DPI scale, and
// the notification kit widgets follow when the skin changes.
#include "host/uikit/vanedrawhelper.h"
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariant>

class SimVaneTheme : public QObject
{
    Q_OBJECT
public:
    static SimVaneTheme &instance();

    bool isDark() const { return m_isDark; }
    void setDark(bool dark);
    double dpiScale() const { return m_dpiScale; }
    void setDpiScale(double scale) { m_dpiScale = scale; }
    void reset();
    // A withheld class answers no value, not even the "default" class's: a theme that lacks it.
    void setWithheld(const QString &themeClass, bool withheld);

    // A class that lacks the property falls back to the kit's "default" class, then to the default given.
    int hint(const QString &themeClass, VaneThemeProp prop, int defaultValue) const;
    QColor color(const QString &themeClass, VaneThemeProp prop, const QColor &defaultValue) const;
    // The class's Prop_FontSize and Prop_FontBold on the default font given.
    QFont font(const QString &themeClass, const QFont &defaultValue) const;
    bool hasClass(const QString &themeClass) const;
    // The class itself carries the property (no fall-back to "default").
    bool hasOwnValue(const QString &themeClass, VaneThemeProp prop) const;

    // Paint passes through the kit's drawing functions, for tests that a window painted nothing.
    int drawCount = 0;

signals:
    void changed();

private:
    SimVaneTheme();
    QVariant value(const QString &themeClass, VaneThemeProp prop) const;

    using Table = QHash<QString, QHash<int, QVariant>>;
    static void readSkin(const QString &path, Table *table);
    Table m_lightTable;
    Table m_darkTable;
    QSet<QString> m_withheld;
    bool m_isDark = false;
    double m_dpiScale = 1.0;
};
