#pragma once
// QString's own order (by UTF-16 code unit, a prefix first), compared four units at a time: the load sorts
// thousands of ids that share long prefixes, and the library's compare costs more per call than the sort's
// other work.
#include <QString>
#include <QtAlgorithms>
#include <algorithm>
#include <cstring>

namespace KCodeUnitOrder
{
inline bool less(const QString &a, const QString &b)
{
    const ushort *pa = reinterpret_cast<const ushort *>(a.constData());
    const ushort *pb = reinterpret_cast<const ushort *>(b.constData());
    const int n = std::min(a.size(), b.size());
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, pa + i, sizeof x);
        std::memcpy(&y, pb + i, sizeof y);
        if (x != y) {
            const quint64 diff = x ^ y;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            const int unit = qCountTrailingZeroBits(diff) / 16;
#else
            const int unit = qCountLeadingZeroBits(diff) / 16;
#endif
            return pa[i + unit] < pb[i + unit];
        }
    }
    for (; i < n; ++i) {
        if (pa[i] != pb[i])
            return pa[i] < pb[i];
    }
    return a.size() < b.size();
}
} // namespace KCodeUnitOrder
