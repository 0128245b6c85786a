/*
 * Keeps each user's entry map as one JSON text in the plug-in settings, under the module's group
 * and then the user's. A map goes through encode and write, and comes back through read and
 * decode. The encoder computes the text's length first and fills the buffer by position, so its
 * size sums must match what it writes.
 */
#include "kentrycache.h"
#include "host/hostaccountsdk.h"
#include "host/hostjsonhelper.h"
#include "host/hostsettings.h"
#include "kcodeunitorder.h"
#include "kjsontext.h"
#include "module/ksartoentrylog.h"
#include <algorithm>
#include <vector>

namespace
{
// Points at a key inside the map being encoded, so it holds only while that map is unchanged.
struct Member {
    const QString *key;
    bool value;
};
} // namespace

namespace KEntryCache
{

QString group(const HostAccount *account)
{
    // The account must not be null.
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
        members.push_back({&it.key(), it.value()});
        // Two quotes plus ":true" make 7, plus ":false" 8. For {"a":true,"bc":false} the sum is 2
        // + 1 + 8 + 10 = 21.
        size += it.key().size() + (it.value() ? 7 : 8);
    }
    std::sort(members.begin(), members.end(),
              [](const Member &a, const Member &b) { return KCodeUnitOrder::less(*a.key, *b.key); });

    // Sized for keys written as they are; one that needs escaping grows the text.
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    int at = 0;
    out[at++] = QLatin1Char('{');
    for (const Member &member : members) {
        // Past position 1 a member has already been written, so a comma is due.
        if (at > 1)
            out[at++] = QLatin1Char(',');
        const QString &key = *member.key;
        if (KJsonText::needsWriter(key)) {
            QString quoted;
            KJsonText::appendJsonString(quoted, key);
            // The two quotes are already counted, so only the escapes add length: a"b has 3 units,
            // its quoted form 6, and the text grows by 1. Resizing may move the buffer, hence the
            // pointer is fetched again, while the offset stays good.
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
