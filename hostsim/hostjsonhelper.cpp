/*
 * Converts between JSON text and Qt's JSON types, going through UTF-8 and writing the compact
 * form. Parse errors are not reported: malformed text, or a top-level value of the other kind,
 * comes back as an empty object or array.
 */
#include "../host/hostjsonhelper.h"
#include <QJsonDocument>

QJsonObject HostJsonHelper::toJsonObject(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

QJsonObject HostJsonHelper::toJsonObject(const QString &text)
{
    return toJsonObject(text.toUtf8());
}

QJsonArray HostJsonHelper::toJsonArray(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QString HostJsonHelper::toJsonString(const QJsonObject &object)
{
    return QString::fromUtf8(toJsonBytes(object));
}

QString HostJsonHelper::toJsonString(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QByteArray HostJsonHelper::toJsonBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
