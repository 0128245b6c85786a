/*
 * Converts between JSON text and Qt's JSON types through QJsonDocument, writing the compact form.
 * Parse errors are not reported: bad text gives an empty result.
 */
#include "host/hostjsonhelper.h"
#include <QJsonDocument>

QJsonObject HostJsonHelper::convertStringToQJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Text holding an object, such as {"a":1}, also gives an empty array.
QJsonArray HostJsonHelper::convertByteArrayToQJsonArray(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).array();
}

QString HostJsonHelper::convertQJsonToString(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString HostJsonHelper::convertQJsonToString(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString HostJsonHelper::variantMapSerialize(const QVariantMap &map)
{
    return convertQJsonToString(QJsonObject::fromVariantMap(map));
}

QJsonValue HostJsonHelper::variantMapToJsonValue(const QVariantMap &map)
{
    return QJsonValue(QJsonObject::fromVariantMap(map));
}
