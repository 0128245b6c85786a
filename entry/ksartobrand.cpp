#include "ksartobrand.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cctype>
#include <cmath>
#include <exception>
#include <json/reader.h>
#include <limits>
#include <memory>
#include <utility>

namespace
{
// One reader for the process: the builder's settings cost more to make than a brand text costs to parse.
// Its settings are the builder's defaults, as the host's helper parses.
Json::CharReader &reader()
{
    static const std::unique_ptr<Json::CharReader> instance(Json::CharReaderBuilder().newCharReader());
    return *instance;
}

// JsonCpp's text as Qt reads it back: only a surrogate that an escape named on its own is not UTF-8 there
// (everything else came from QString::toUtf8 or was encoded by JsonCpp).
bool toQString(const char *begin, const char *end, QString &out)
{
    bool ascii = true;
    for (const char *p = begin; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80)
            continue;
        ascii = false;
        if (c == 0xed && p + 1 != end && static_cast<unsigned char>(p[1]) >= 0xa0)
            return false;
    }
    const int size = int(end - begin);
    out = ascii ? QString::fromLatin1(begin, size) : QString::fromUtf8(begin, size);
    return true;
}

// The value as the host's conversion gives it, which writes JsonCpp's value as text and has Qt parse that:
// a whole number within 64 bits becomes a qlonglong, any other a double, null a nullptr. False where Qt
// might read that text otherwise (a comment, a number that is not finite, a string that is not
// UTF-8): the caller then takes the round trip.
bool toVariant(const Json::Value &value, QVariant &out);

bool toVariantMap(const Json::Value &object, QVariantMap &out)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const char *end = nullptr;
        const char *name = it.memberName(&end);
        QString key;
        QVariant member;
        if (!toQString(name, end, key) || !toVariant(*it, member))
            return false;
        out.insert(key, member);
    }
    return true;
}

bool toVariant(const Json::Value &value, QVariant &out)
{
    // The writer writes a comment the parser kept, which Qt does not read.
    if (value.hasComment(Json::commentBefore) || value.hasComment(Json::commentAfterOnSameLine) ||
        value.hasComment(Json::commentAfter))
        return false;
    switch (value.type()) {
    case Json::nullValue:
        out = QVariant::fromValue(nullptr);
        return true;
    case Json::intValue:
        out = qlonglong(value.asInt64());
        return true;
    case Json::uintValue: {
        const Json::UInt64 u = value.asUInt64();
        out = u <= Json::UInt64(std::numeric_limits<qint64>::max()) ? QVariant(qlonglong(u))
                                                                    : QVariant(double(u));
        return true;
    }
    case Json::realValue: {
        const double d = value.asDouble();
        if (!std::isfinite(d))
            return false;
        // Qt keeps a whole double below 2^63 as an integer.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && double(qint64(d)) == d)
            out = qlonglong(qint64(d));
        else
            out = d;
        return true;
    }
    case Json::stringValue: {
        const char *begin = nullptr;
        const char *end = nullptr;
        QString text;
        if (!value.getString(&begin, &end) || !toQString(begin, end, text))
            return false;
        out = text;
        return true;
    }
    case Json::booleanValue:
        out = value.asBool();
        return true;
    case Json::arrayValue: {
        QVariantList list;
        list.reserve(int(value.size()));
        for (const Json::Value &item : value) {
            QVariant converted;
            if (!toVariant(item, converted))
                return false;
            list.append(converted);
        }
        out = list;
        return true;
    }
    case Json::objectValue: {
        QVariantMap map;
        if (!toVariantMap(value, map))
            return false;
        out = map;
        return true;
    }
    }
    return false;
}

// Parsed text as a map, as the host's helper parses and converts it: false when it is not JSON, an empty
// map for JSON that is not an object.
bool parseToMap(const QString &text, QVariantMap &out)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return false;
    Json::Value value;
    try {
        // JsonCpp leaves a partly filled value behind on a failed parse, so only the result tells.
        if (!reader().parse(bytes.constData(), bytes.constData() + bytes.size(), &value, nullptr))
            return false;
    } catch (const std::exception &) {
        // It throws on some texts (nesting beyond its stack limit): bad text too.
        return false;
    }
    // What is not an object gives an empty map.
    QVariant converted;
    if (value.isObject() && !toVariant(value, converted))
        converted = HostJsonHelper::convertJsonCppToQJson(value).toVariantMap();
    out = converted.toMap();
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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return LogoRead::NoFile;
    // A buffer of the measured size, not of the limit; the file may have grown since it was measured.
    QByteArray bytes = file.read(info.size() + 1);
    if (bytes.size() > info.size())
        bytes += file.read(kMaxLogoFileBytes + 1 - bytes.size());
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
