#pragma once
#include "hostglobal.h"
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

// The host's JSON conversions; invalid text gives an empty object or array.
namespace HostJsonHelper
{
HOST_API QJsonObject convertStringToQJson(const QString &text);
HOST_API QJsonArray convertByteArrayToQJsonArray(const QByteArray &bytes);
HOST_API QString convertQJsonToString(const QJsonObject &object);
HOST_API QString convertQJsonToString(const QJsonArray &array);
// A map as a JSON object value; nested maps and lists become objects and arrays.
HOST_API QJsonValue variantMapToJsonValue(const QVariantMap &map);
// A map as compact JSON text.
HOST_API QString variantMapSerialize(const QVariantMap &map);
} // namespace HostJsonHelper

#include <json/value.h>

// JsonCpp conversions. Text is compact JSON; what convertJsonValueToString writes, parseJsonString reads.
namespace HostJsonHelper
{
// False for text that is not JSON or that the parser throws on; out is then null.
HOST_API bool parseJsonString(Json::Value &out, const QString &text);
HOST_API QString convertJsonValueToString(const Json::Value &value);
// An empty object for a value that is not a JSON object.
HOST_API QJsonObject convertJsonCppToQJson(const Json::Value &value);
} // namespace HostJsonHelper
