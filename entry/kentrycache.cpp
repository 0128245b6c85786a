#include "kentrycache.h"
#include "host/hostaccountsdk.h"
#include "host/hostjsonhelper.h"
#include "host/hostsettings.h"
#include "kjsontext.h"
#include "module/ksartoentrylog.h"
#include <QStringList>
#include <algorithm>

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
    QStringList ids = entryMap.keys();
    std::sort(ids.begin(), ids.end());
    QString text;
    text.reserve(ids.size() * 40 + 2);
    text.append(QLatin1Char('{'));
    for (const QString &id : qAsConst(ids)) {
        if (text.size() > 1)
            text.append(QLatin1Char(','));
        KJsonText::appendJsonString(text, id);
        text.append(entryMap.value(id) ? QLatin1String(":true") : QLatin1String(":false"));
    }
    text.append(QLatin1Char('}'));
    return text;
}

QJsonObject decode(const QString &text)
{
    return HostJsonHelper::convertStringToQJson(text);
}

} // namespace KEntryCache
