#include "ksartobrand.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cctype>
#include <utility>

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

// The signatures of the image formats a page shows, and SVG text: a tag first (after an optional byte-order
// mark and blanks) and an svg element near the start. Cheap enough for every logo; decoding is not.
bool looksLikeImage(const QByteArray &bytes)
{
    static const QByteArray signatures[] = {QByteArray("\x89PNG\r\n\x1a\n"),
                                            QByteArray("\xff\xd8\xff"),
                                            QByteArray("GIF87a"),
                                            QByteArray("GIF89a"),
                                            QByteArray("BM"),
                                            QByteArray("\0\0\1\0", 4)};
    for (const QByteArray &signature : signatures) {
        if (bytes.startsWith(signature))
            return true;
    }
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return true;
    int at = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes.at(at))))
        ++at;
    constexpr int kSvgHeadBytes = 4096;
    return at < bytes.size() && bytes.at(at) == '<' && bytes.left(kSvgHeadBytes).indexOf("<svg", at) >= 0;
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

KSartoBrand::LogoRead KSartoBrand::readLogoFile(const QString &path, LogoFile &logo)
{
    // A directory, a device or a pipe named by the configuration would read without end or block.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return LogoRead::NoFile;
    if (info.size() > kMaxLogoFileBytes)
        return LogoRead::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LogoRead::NoFile;
    // The file may have grown since it was measured.
    QByteArray bytes = file.read(kMaxLogoFileBytes + 1);
    if (bytes.size() > kMaxLogoFileBytes)
        return LogoRead::TooLarge;
    if (!looksLikeImage(bytes))
        return LogoRead::NotImage;
    logo.bytes = std::move(bytes);
    logo.subtype = info.suffix();
    if (logo.subtype == QLatin1String("svg"))
        logo.subtype = QStringLiteral("svg+xml");
    return LogoRead::Ok;
}

QString KSartoBrand::logoDataUrl(const LogoFile &logo)
{
    // One sized string, no second copy: the logos are encoded on the GUI thread.
    const QByteArray base64 = logo.bytes.toBase64();
    const QString prefix = QStringLiteral("data:image/%1;base64,").arg(logo.subtype);
    QString url;
    url.reserve(prefix.size() + base64.size());
    url.append(prefix).append(QLatin1String(base64));
    return url;
}

QString KSartoBrand::imageFileToDataUrl(const QString &path)
{
    LogoFile logo;
    return readLogoFile(path, logo) == LogoRead::Ok ? logoDataUrl(logo) : QString();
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
