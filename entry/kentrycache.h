#pragma once
// The per-user cache of the entry map, "entryInfoMap" in the plug-in settings: where it lives and its text,
// written once here for the load that writes it and the replays that read it.
#include <QHash>
#include <QJsonObject>
#include <QString>

class HostAccount;

namespace KEntryCache
{
// The account's user id, or "default" when it has none.
QString group(const HostAccount *account);
QString read(const QString &group);
void write(const QString &group, const QString &text);
// The map as a compact JSON object text, members in key order, as the host's JSON writer writes it.
QString encode(const QHash<QString, bool> &entryMap);
// Any JSON object text; an unreadable one gives an empty object.
QJsonObject decode(const QString &text);
} // namespace KEntryCache
