/*
 * Turns the raw body of a finished revocation and its error flag into an outcome and the map the
 * caller receives, which keeps the service's own members where there are any.
 */
#include "krevocationreply.h"
#include <QJsonDocument>
#include <QJsonObject>

namespace KRevocationReply
{

Answer evaluate(bool networkError, const QByteArray &body, const QString &requestId)
{
    // Malformed text gives a null document whose object is empty, so bad JSON, an array and a bare
    // {} end as NoData, whatever networkError says.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (object.isEmpty()) {
        return {Outcome::NoData,
                {{QStringLiteral("isSuccess"), false},
                 {QStringLiteral("requestId"), requestId},
                 {QStringLiteral("msg"), QString::fromLatin1(kNoDataMessage)}}};
    }
    const QJsonValue result = object.value(QStringLiteral("result"));
    // The match is case-sensitive: "OK" fails. A network error fails even beside "ok", yet the
    // body's members still go into the map.
    const bool success = !networkError && result.isString() && result.toString() == QLatin1String("ok");
    QVariantMap map = object.toVariantMap();
    map.insert(QStringLiteral("isSuccess"), success);
    map.insert(QStringLiteral("requestId"), requestId);
    return {success ? Outcome::Succeeded : Outcome::Failed, map};
}

} // namespace KRevocationReply
