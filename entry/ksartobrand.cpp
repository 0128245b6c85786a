#include "ksartobrand.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{
// Parsed text as a map: false when it is not JSON. JsonCpp leaves a partly filled value behind on a failed
// parse, so only the parse result tells.
bool parseToMap(const QString &text, QVariantMap &out)
{
    Json::Value value;
    if (!HostJsonHelper::parseJsonString(value, text))
        return false;
    out = HostJsonHelper::convertJsonCppToQJson(value).toVariantMap();
    return true;
}

// The file type a download URL names: the letters and digits right after its last "type=". Anything more
// would let a configured URL steer the save path out of the icons folder.
QString fileType(const QString &url)
{
    const int at = url.lastIndexOf(QLatin1String("type="));
    if (at < 0)
        return QString();
    int end = at + 5;
    while (end < url.size() && url.at(end).unicode() < 128 && url.at(end).isLetterOrNumber())
        ++end;
    return url.mid(at + 5, end - at - 5);
}
} // namespace

QStringList KSartoBrand::intranetLogoKeys()
{
    return {QStringLiteral("logo"), QStringLiteral("markLogo"), QStringLiteral("subLogo"),
            QStringLiteral("mobileLogo")};
}

QStringList KSartoBrand::bizLogoKeys()
{
    return {QStringLiteral("logo"), QStringLiteral("mark_logo"), QStringLiteral("mark_logo_black"),
            QStringLiteral("sub_logo"), QStringLiteral("sub_logo_black")};
}

QString KSartoBrand::logoName(const QString &intranetKey)
{
    static const QRegularExpression camel(QStringLiteral("([a-z])([A-Z])"));
    return QString(intranetKey).replace(camel, QStringLiteral("\\1_\\2")).toLower();
}

QString KSartoBrand::dataUrlKey(const QString &logoKey)
{
    return logoKey + QStringLiteral("_data");
}

bool KSartoBrand::parseIntranetBrandConfig(const QString &text, QVariantMap &inner)
{
    QVariantMap outer;
    return parseToMap(text, outer) && parseToMap(outer.value(QStringLiteral("values")).toString(), inner);
}

bool KSartoBrand::parseBizBrandConfig(const QString &text, QVariantMap &brand)
{
    QVariantMap outer;
    parseToMap(text, outer);
    const QVariantMap data = outer.value(QStringLiteral("data")).toMap();
    return parseToMap(data.value(QStringLiteral("values")).toString(), brand);
}

QString KSartoBrand::imageFileToDataUrl(const QString &path)
{
    // A directory, a device or a pipe named by the configuration would read without end or block.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString suffix = info.suffix();
    if (suffix == QLatin1String("svg"))
        suffix = QStringLiteral("svg+xml");
    // A logo runs to tens of kilobytes, read at start-up on the GUI thread: one sized string, no second copy.
    const QByteArray base64 = file.readAll().toBase64();
    const QString prefix = QStringLiteral("data:image/%1;base64,").arg(suffix);
    QString url;
    url.reserve(prefix.size() + base64.size());
    url.append(prefix).append(QLatin1String(base64));
    return url;
}

QString KSartoBrand::brandIconPath(const QString &name, const QString &url)
{
    const QString type = fileType(url);
    if (type.isEmpty())
        return QString();
    // The module's folder name follows the platform folder without a separator: only this module writes
    // and reads there, and the registry hands the whole path on.
    return corvo::dirs::bratheHome() + QLatin1Char('/') + productFolder() +
           QStringLiteral("/addons/data/win-x64") + QStringLiteral("ksartoentrylite") + QDir::separator() +
           QStringLiteral("icons") + QDir::separator() + name + QLatin1Char('.') + type;
}

QString KSartoBrand::productFolder()
{
    static const QString folder = [] {
        const QString product = corvo::features::value(QStringLiteral("PluginPlatformProductName"))
                                    .value(QStringLiteral("value"))
                                    .toString();
        return product.isEmpty() ? QStringLiteral("zel") : product;
    }();
    return folder;
}
