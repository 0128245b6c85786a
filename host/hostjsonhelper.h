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
