#include "kjsontext.h"
#include "host/hostjsonhelper.h"
#include <QJsonArray>
#include <algorithm>
#include <cstring>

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
    return c < 0x80 ? kAsciiEscapes.at[c] : c - 0xd800u < 0x800u;
}

bool blockNeedsWriter(const ushort *units)
{
    constexpr quint64 kOnes = 0x0001000100010001ull;
    constexpr quint64 kHighBits = 0x8000800080008000ull;
    constexpr quint64 kAboveAscii = 0xff80ff80ff80ff80ull;
    quint64 x;
    std::memcpy(&x, units, sizeof x);
    if (x & kAboveAscii)
        return std::any_of(units, units + 4, unitNeedsWriter);
    // Every unit is below 0x80 here, so a unit below the constant is what makes a lane borrow.
    const quint64 quote = x ^ (kOnes * '"');
    const quint64 backslash = x ^ (kOnes * '\\');
    return ((x - kOnes * 0x20) | (quote - kOnes) | (backslash - kOnes)) & kHighBits;
}
} // namespace

namespace KJsonText
{

bool needsWriter(const QString &text)
{
    const ushort *units = reinterpret_cast<const ushort *>(text.constData());
    const int n = text.size();
    if (n < 4)
        return std::any_of(units, units + n, unitNeedsWriter);
    // Four units at a time, the last four overlapping the block before: ids are long and almost never need
    // the writer.
    for (int i = 0; i + 4 < n; i += 4) {
        if (blockNeedsWriter(units + i))
            return true;
    }
    return blockNeedsWriter(units + n - 4);
}

void appendJsonString(QString &out, const QString &text)
{
    const int n = text.size();
    const QChar *chars = text.constData();
    if (needsWriter(text)) {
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
