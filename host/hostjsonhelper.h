#pragma once
#include "hostglobal.h"
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The host's JSON conversions; invalid text gives an empty object or array.
namespace HostJsonHelper {
HOST_API QJsonObject toJsonObject(const QString &text);
HOST_API QJsonObject toJsonObject(const QByteArray &bytes);
HOST_API QJsonArray toJsonArray(const QString &text);
HOST_API QString toJsonString(const QJsonObject &object);
HOST_API QString toJsonString(const QJsonArray &array);
HOST_API QByteArray toJsonBytes(const QJsonObject &object);
} // namespace HostJsonHelper

#include <json/value.h>

// JsonCpp conversions. Text is compact JSON; what convertJsonValueToString writes, parseJsonString reads.
namespace HostJsonHelper {
// False for text that is not JSON; out is then null.
HOST_API bool parseJsonString(Json::Value &out, const QString &text);
HOST_API QString convertJsonValueToString(const Json::Value &value);
// An empty object for a value that is not a JSON object.
HOST_API QJsonObject convertJsonCppToQJson(const Json::Value &value);
} // namespace HostJsonHelper
