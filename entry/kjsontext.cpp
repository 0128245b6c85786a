#include "kjsontext.h"
#include "host/hostjsonhelper.h"
#include <QJsonArray>
#include <algorithm>

namespace
{
// The ASCII characters that the JSON writer escapes.
struct AsciiEscapes {
    bool at[0x80];
    constexpr AsciiEscapes() : at()
    {
        for (uint c = 0; c < 0x80; ++c)
            at[c] = c < 0x20 || c == '"' || c == '\\';
    }
};
constexpr AsciiEscapes kAsciiEscapes;
} // namespace

namespace KJsonText
{

void appendJsonString(QString &out, const QString &text)
{
    const int n = text.size();
    const QChar *chars = text.constData();
    bool needsWriter = false;
    for (int i = 0; i < n && !needsWriter; ++i) {
        const uint c = chars[i].unicode();
        needsWriter = c < 0x80 ? kAsciiEscapes.at[c] : c - 0xd800u < 0x800u;
    }
    if (needsWriter) {
        const QString array = HostJsonHelper::convertQJsonToString(QJsonArray{text});
        out.append(array.midRef(1, array.size() - 2));
        return;
    }
    // Written in place: the callers reserve, so this seldom grows the text.
    const int at = out.size();
    out.resize(at + n + 2);
    QChar *d = out.data() + at;
    d[0] = QLatin1Char('"');
    std::copy(chars, chars + n, d + 1);
    d[n + 1] = QLatin1Char('"');
}

} // namespace KJsonText
