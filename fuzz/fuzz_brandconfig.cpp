// The brand configuration's text through both editions' parses, and every logo URL of the online edition
// through the save-path rule: whatever the text, a logo's path stays a plain file in the icons folder.
#include "entry/ksartobrand.h"
#include "fuzzapplication.h"
#include "host/hostapplication.h"
#include "hostsim/control/reset.h"
#include <QDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void checkIconPath(const QString &name, const QString &url)
{
    const QString path = KSartoBrand::brandIconPath(name, url);
    if (path.isEmpty())
        return;
    const QString folder = QStringLiteral("icons") + QDir::separator();
    const int at = path.lastIndexOf(folder);
    const QString file = at < 0 ? QString() : path.mid(at + folder.size());
    if (!file.startsWith(name + QLatin1Char('.')) || file.contains(QLatin1Char('/')) ||
        file.contains(QLatin1String(".."))) {
        std::fprintf(stderr, "logo path leaves the icons folder: %s\n", qPrintable(path));
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        fuzzApplication("fuzz_brandconfig");
        hostsim::reset();
        return true;
    }();
    (void)started;

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QVariantMap inner;
    if (KSartoBrand::parseIntranetBrandConfig(text, inner)) {
        for (const QString &key : KSartoBrand::intranetLogoKeys())
            checkIconPath(KSartoBrand::logoName(key),
                          QStringLiteral("https://cloud.example.test") + inner.value(key).toString());
    }
    // The business edition's logo values are file paths read as they stand: nothing to check on the path.
    QVariantMap brand;
    KSartoBrand::parseBizBrandConfig(text, brand);
    return 0;
}
