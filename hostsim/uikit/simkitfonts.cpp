#include "simkitfonts.h"
#include "host/uikit/vaneuires.h"
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace
{
const char *const kFallbackFamily = "SimKit Fallback";
}

void SimKitFonts::install()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ||
        QFontDatabase().hasFamily(QString::fromLatin1(kFallbackFamily)))
        return;
    VaneUiRes::ensureRes();
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/vaneui/fonts/simkitfallback.ttf")) < 0) {
        qWarning("hostsim: the kit's fallback font did not load");
        return;
    }
    // Named as the fallback of the default family, both as asked for and as resolved: text in it finds the
    // glyph whatever fonts the system's own fallback order puts first.
    const QFont font = QGuiApplication::font();
    for (const QString &family : {font.family(), QFontInfo(font).family()}) {
        if (!QFont::substitutes(family).contains(QLatin1String(kFallbackFamily)))
            QFont::insertSubstitution(family, QString::fromLatin1(kFallbackFamily));
    }
}
