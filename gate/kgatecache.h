#pragma once
// The gate's per-user cache: the certification record and the latest and accepted agreement ids, kept as
// JSON text in the host's per-user configuration store. Nobody signed in reads empty and writes nothing.
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <json/value.h>

namespace Cache
{
Json::Value getCacheCertification();
void setCacheCertification(const Json::Value &info);
QSet<QString> getCachedAgreementAccepted(bool writeLog);
void setCachedAgreementAccepted(const QSet<QString> &ids);
QMap<QString, QString> getCachedAgreementLatest();
void setCachedAgreementLatest(const QMap<QString, QString> &latest);
// Writes under the store's prefix for the signed-in user; false when nobody is signed in.
bool saveValue(const QString &key, const QVariant &value);
} // namespace Cache
