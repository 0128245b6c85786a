/*
 * Turns the entry map into JSON text and back, and keeps that text in the plug-in settings under
 * one group per user id. read() and write() open the same two nested groups, so a text is found
 * again only under the group name it was written with.
 */
#include "kentrycache.h"
#include "host/hostaccountsdk.h"
#include "host/hostjsonhelper.h"
#include "host/hostsettings.h"
#include "kcodeunitorder.h"
#include "kjsontext.h"
#include "module/ksartoentrylog.h"
#include <algorithm>
#include <utility>
#include <vector>

namespace KEntryCache
{

QString group(const HostAccount *account)
{
    // The account must not be null; accounts without an id share one group.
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
    std::vector<std::pair<const QString *, bool>> entries;
    entries.reserve(size_t(entryMap.size()));
    int size = 2;
    for (auto it = entryMap.cbegin(); it != entryMap.cend(); ++it) {
        entries.emplace_back(&it.key(), it.value());
        // Nine units cover two quotes, ":false" and a comma: "ab" counts as 11. Escaped ids can
        // need more, and the text then grows.
        size += it.key().size() + 9;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return KCodeUnitOrder::less(*a.first, *b.first); });
    QString text;
    text.reserve(size);
    text.append(QLatin1Char('{'));
    for (const auto &entry : entries) {
        // Only the opening brace is there before the first member, so that one gets no comma.
        if (text.size() > 1)
            text.append(QLatin1Char(','));
        KJsonText::appendJsonString(text, *entry.first);
        text.append(entry.second ? QLatin1String(":true") : QLatin1String(":false"));
    }
    text.append(QLatin1Char('}'));
    return text;
}

QJsonObject decode(const QString &text)
{
    return HostJsonHelper::convertStringToQJson(text);
}

} // namespace KEntryCache
