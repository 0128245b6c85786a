#include "kentrycache.h"
#include "host/hostaccountsdk.h"
#include "host/hostjsonhelper.h"
#include "host/hostsettings.h"
#include "kcodeunitorder.h"
#include "kjsontext.h"
#include "module/ksartoentrylog.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// A member of the text and its sort key: four code units of its key from the offset being sorted on.
struct Member {
    quint64 chunk;
    const QString *key;
    bool value;
};

// The first unit in the high bits, so that comparing chunks compares the units in order; units past the
// end read as zero.
quint64 chunkAt(const QString &key, int at)
{
    const ushort *units = reinterpret_cast<const ushort *>(key.constData());
    const int n = key.size();
    if (at + 4 <= n) {
        quint64 x;
        std::memcpy(&x, units + at, sizeof x);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        x = (x >> 32) | (x << 32);
        x = ((x & 0xffff0000ffff0000ull) >> 16) | ((x & 0x0000ffff0000ffffull) << 16);
#endif
        return x;
    }
    quint64 chunk = 0;
    for (int i = at; i < at + 4; ++i)
        chunk = (chunk << 16) | (i < n ? units[i] : 0u);
    return chunk;
}

// QString's order (code units, a prefix first) without comparing strings: the keys are sorted four units at
// a time as integers, each run of equal units again on the next four. Ids share long prefixes, which a
// comparison sort reads again in every compare.
void sortByKey(std::vector<Member> &members)
{
    struct Range {
        size_t begin;
        size_t end;
        int at;
    };
    // Few keys are left to tell apart by then, and the full compare is cheap for them.
    constexpr size_t kCompareBelow = 8;
    std::vector<Range> pending{{0, members.size(), 0}};
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        const auto begin = members.begin() + std::ptrdiff_t(range.begin);
        const auto end = members.begin() + std::ptrdiff_t(range.end);
        if (range.end - range.begin < kCompareBelow) {
            std::sort(begin, end,
                      [](const Member &a, const Member &b) { return KCodeUnitOrder::less(*a.key, *b.key); });
            continue;
        }
        bool allEqual = true;
        for (auto it = begin; it != end; ++it) {
            it->chunk = chunkAt(*it->key, range.at);
            allEqual = allEqual && it->chunk == begin->chunk;
        }
        if (!allEqual)
            std::sort(begin, end, [](const Member &a, const Member &b) { return a.chunk < b.chunk; });
        const int next = range.at + 4;
        for (auto run = begin; run != end;) {
            auto runEnd = std::find_if(run + 1, end, [&](const Member &m) { return m.chunk != run->chunk; });
            if (runEnd - run > 1) {
                // Keys that end within these units are prefixes of the rest, and of each other by length.
                const auto longer =
                    std::partition(run, runEnd, [next](const Member &m) { return m.key->size() <= next; });
                std::sort(run, longer,
                          [](const Member &a, const Member &b) { return a.key->size() < b.key->size(); });
                if (runEnd - longer > 1)
                    pending.push_back(
                        {size_t(longer - members.begin()), size_t(runEnd - members.begin()), next});
            }
            run = runEnd;
        }
    }
}

} // namespace

namespace KEntryCache
{

QString group(const HostAccount *account)
{
    const QString userId = account->userId();
    return userId.isEmpty() ? QStringLiteral("default") : userId;
}

QString read(const QString &group)
{
    HostPluginsSettings settings(false);
    settings.beginGroup(QString::fromLatin1(kModuleName));
    settings.beginGroup(group);
    const QString text = settings.value(QStringLiteral("entryInfoMap"), QVariant(), false).toString();
    settings.endGroup();
    settings.endGroup();
    return text;
}

void write(const QString &group, const QString &text)
{
    HostPluginsSettings settings(false);
    settings.beginGroup(QString::fromLatin1(kModuleName));
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("entryInfoMap"), text, true);
    settings.endGroup();
    settings.endGroup();
}

QString encode(const QHash<QString, bool> &entryMap)
{
    // Keys and flags taken in one walk, so that writing them in key order needs no lookup per key.
    std::vector<Member> members;
    members.reserve(size_t(entryMap.size()));
    int size = 2 + std::max(0, entryMap.size() - 1);
    for (auto it = entryMap.cbegin(); it != entryMap.cend(); ++it) {
        members.push_back({0, &it.key(), it.value()});
        size += it.key().size() + (it.value() ? 7 : 8);
    }
    sortByKey(members);

    // Sized for keys written as they are; one that needs escaping grows the text.
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    int at = 0;
    out[at++] = QLatin1Char('{');
    for (const Member &member : members) {
        if (at > 1)
            out[at++] = QLatin1Char(',');
        const QString &key = *member.key;
        if (KJsonText::needsWriter(key)) {
            QString quoted;
            KJsonText::appendJsonString(quoted, key);
            text.resize(text.size() + quoted.size() - key.size() - 2);
            out = text.data();
            at = int(std::copy(quoted.cbegin(), quoted.cend(), out + at) - out);
        } else {
            out[at++] = QLatin1Char('"');
            at = int(std::copy(key.cbegin(), key.cend(), out + at) - out);
            out[at++] = QLatin1Char('"');
        }
        const QLatin1String flag = member.value ? QLatin1String(":true") : QLatin1String(":false");
        for (const char c : flag)
            out[at++] = QLatin1Char(c);
    }
    out[at++] = QLatin1Char('}');
    return text;
}

QJsonObject decode(const QString &text)
{
    return HostJsonHelper::convertStringToQJson(text);
}

} // namespace KEntryCache
