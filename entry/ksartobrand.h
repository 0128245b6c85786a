#pragma once
// The brand configuration's log-free mechanics: the two editions' parses, logo file paths and data URLs.
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace KSartoBrand
{
// Registry key of the brand's name and logo.
constexpr char kRegistryKey[] = "Software\\brathe\\Office\\6.0\\plugins\\ksartoentrylite\\aibrandcfg";

// Intranet logo keys of the online configuration, in download order.
QStringList intranetLogoKeys();
// Logo keys of the business configuration that get a data URL.
QStringList bizLogoKeys();
// "markLogo" -> "mark_logo".
QString logoName(const QString &intranetKey);
// The key of a logo's data URL.
QString dataUrlKey(const QString &logoKey);

// The online configuration's text: its "values" entry parsed again. False when either parse fails.
bool parseIntranetBrandConfig(const QString &text, QVariantMap &inner);
// The business configuration's text: "data"."values" parsed. False when that parse fails.
bool parseBizBrandConfig(const QString &text, QVariantMap &brand);

// A logo file above this is not made a data URL: far above any logo, and it would be read and encoded
// on the GUI thread.
constexpr qint64 kMaxLogoFileBytes = 1024 * 1024;

// A logo file as read: its bytes and the media subtype its suffix names.
struct LogoFile {
    QByteArray bytes;
    QString subtype;
};
enum class LogoRead { Ok, NoFile, TooLarge, NotImage };
// Reads a logo file: NoFile for what is not a readable regular file, TooLarge above the limit, NotImage
// for content that does not start as an image does.
LogoRead readLogoFile(const QString &path, LogoFile &logo);
// "data:image/<subtype>;base64,<bytes>".
QString logoDataUrl(const LogoFile &logo);
// The two above in one: empty for a file that gives no data URL.
QString imageFileToDataUrl(const QString &path);
// Where a logo's download is saved; empty when the URL gives no file type.
QString brandIconPath(const QString &name, const QString &url);
// The host's product folder, read once per process.
QString productFolder();
} // namespace KSartoBrand
