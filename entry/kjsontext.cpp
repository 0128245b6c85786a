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
} // namespace

namespace KJsonText
{

bool needsWriter(const QString &text)
{
    // Four units at a time: ids are long and almost never need the writer.
    constexpr quint64 kOnes = 0x0001000100010001ull;
    constexpr quint64 kHighBits = 0x8000800080008000ull;
    constexpr quint64 kAboveAscii = 0xff80ff80ff80ff80ull;
    const ushort *units = reinterpret_cast<const ushort *>(text.constData());
    const int n = text.size();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        std::memcpy(&x, units + i, sizeof x);
        if (x & kAboveAscii) {
            if (std::any_of(units + i, units + i + 4, unitNeedsWriter))
                return true;
            continue;
        }
        // Every unit is below 0x80 here, so a unit below the constant is what makes a lane borrow.
        const quint64 quote = x ^ (kOnes * '"');
        const quint64 backslash = x ^ (kOnes * '\\');
        if (((x - kOnes * 0x20) | (quote - kOnes) | (backslash - kOnes)) & kHighBits)
            return true;
    }
    return std::any_of(units + i, units + n, unitNeedsWriter);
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
