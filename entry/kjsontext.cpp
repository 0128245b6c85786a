/*
 * Quotes strings for JSON, copying plain text directly and leaving text with escapes or surrogates
 * to the host's writer.
 */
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

bool unitNeedsWriter(ushort c)
{
    // The unsigned subtraction wraps for units below 0xd800, so one comparison covers 0xd800 to
    // 0xdfff: 0xdfff gives 0x7ff and matches, 0x4e00 wraps to a huge value and does not.
    return c < 0x80 ? kAsciiEscapes.at[c] : c - 0xd800u < 0x800u;
}
} // namespace

namespace KJsonText
{

bool needsWriter(const QString &text)
{
    const ushort *units = reinterpret_cast<const ushort *>(text.constData());
    return std::any_of(units, units + text.size(), unitNeedsWriter);
}

void appendJsonString(QString &out, const QString &text)
{
    const int n = text.size();
    const QChar *chars = text.constData();
    if (needsWriter(text)) {
        // The string is written as a one-element array, whose enclosing brackets are then cut off.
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
