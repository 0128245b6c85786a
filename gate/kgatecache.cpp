/*
 * Turns each cached value into JSON text and back, with readValue and saveValue as the way into
 * the store. Both put the same prefix before the key and pass the id of whoever is signed in at
 * that moment, so a change of user switches the cache without any clearing. The certification
 * record goes through Json::Value, the agreement ids through Qt's JSON types.
 */
#include "kgatecache.h"
#include "host/hostconfigstore.h"
#include "host/hostjsonhelper.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QJsonArray>
#include <QJsonObject>

namespace Cache
{

namespace
{

const QString kCertificationKey = QStringLiteral("certification/info");
const QString kAcceptedKey = QStringLiteral("agreement/accepted");
const QString kLatestKey = QStringLiteral("agreement/latest");

// The prefix, flags and user id must match those in saveValue, or stored values would no longer be
// found. With nobody signed in, the invalid QVariant becomes empty text or bytes in the callers.
QVariant readValue(const QString &key)
{
    const QString userId = KSartoEntryUtil::currentUserId();
    if (userId.isEmpty())
        return {};
    corvo::configstore::ReadOptions options;
    options.flags = 0;
    options.userId = userId;
    return corvo::configstore::flushRead(corvo::configstore::commonPerfix() + key, QVariant(), options);
}

} // namespace

Json::Value getCacheCertification()
{
    const QString text = readValue(kCertificationKey).toString();
    Json::Value info;
    bool parsed = false;
    try {
        parsed = HostJsonHelper::parseJsonString(info, text);
    } catch (...) {
        // A helper may let the parser's exception through (a text nested too deep): that text is no cache.
        parsed = false;
    }
    // The record is personal data: only its certification state goes into the log.
    SARTO_INFO(QStringLiteral("read cache: [%1]")
                   .arg(parsed ? KSartoEntryUtil::certificationLogText(info) : QString()));
    // After a failed or throwing parse info may be half filled, so a fresh null value is returned
    // in its place.
    return parsed ? info : Json::Value();
}

QSet<QString> getCachedAgreementAccepted(bool writeLog)
{
    const QByteArray bytes = readValue(kAcceptedKey).toByteArray();
    if (writeLog)
        SARTO_INFO(QStringLiteral("read cache: [%1]").arg(QString::fromUtf8(bytes)));
    QSet<QString> ids;
    // Repeated ids merge into one. An element that is not a JSON string adds an empty id, because
    // toString gives no text for it.
    for (const QJsonValue &element : HostJsonHelper::convertByteArrayToQJsonArray(bytes))
        ids.insert(element.toString());
    return ids;
}

QMap<QString, QString> getCachedAgreementLatest()
{
    const QString text = readValue(kLatestKey).toString();
    SARTO_INFO(QStringLiteral("read cache: [%1]").arg(text));
    QMap<QString, QString> latest;
    const QJsonObject object = HostJsonHelper::convertStringToQJson(text);
    // A value that is not a string becomes an empty id, which hasAllProtocolIds treats as unknown.
    for (auto it = object.begin(); it != object.end(); ++it)
        latest.insert(it.key(), it.value().toString());
    return latest;
}

void setCacheCertification(const Json::Value &info)
{
    const QString text = HostJsonHelper::convertJsonValueToString(info);
    SARTO_INFO(QStringLiteral("save cache: [%1]").arg(KSartoEntryUtil::certificationLogText(info)));
    saveValue(kCertificationKey, text);
}

// Replaces the stored list and does not merge, so the caller must pass the full set.
void setCachedAgreementAccepted(const QSet<QString> &ids)
{
    QJsonArray array;
    // QSet has no fixed order, so equal sets may give different texts; compare the sets, not the
    // stored text.
    for (const QString &id : ids)
        array.append(id);
    const QString text = HostJsonHelper::convertQJsonToString(array);
    SARTO_INFO(QStringLiteral("save cache: [%1]").arg(text));
    saveValue(kAcceptedKey, text);
}

void setCachedAgreementLatest(const QMap<QString, QString> &latest)
{
    QJsonObject object;
    for (auto it = latest.begin(); it != latest.end(); ++it)
        object.insert(it.key(), it.value());
    const QString text = HostJsonHelper::convertQJsonToString(object);
    SARTO_INFO(QStringLiteral("save cache: [%1]").arg(text));
    saveValue(kLatestKey, text);
}

bool saveValue(const QString &key, const QVariant &value)
{
    const QString userId = KSartoEntryUtil::currentUserId();
    if (userId.isEmpty())
        return false;
    corvo::configstore::WriteOptions options;
    options.flags = 0;
    options.userId = userId;
    return corvo::configstore::flushWrite(corvo::configstore::commonPerfix() + key, value, nullptr,
                                          QVariantMap(), options);
}

} // namespace Cache
