#include "host/uikit/vanedrawhelper.h"
#include "simvanetheme.h"
#include <QFile>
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

QIcon VaneDrawHelper::loadIcon(const QString &names, QWidget *widget, int size)
{
    Q_UNUSED(widget)
    Q_UNUSED(size)
    static const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected};
    QIcon icon;
    const QStringList parts = names.split(QLatin1Char(';'));
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        const QString path = QStringLiteral(":/vaneui/icons/%1.svg").arg(parts.at(i).trimmed());
        if (QFile::exists(path))
            icon.addFile(path, QSize(), modes[i]);
    }
    return icon;
}

bool VaneDrawHelper::isDarkSkin()
{
    return SimVaneTheme::instance().isDark();
}
