#pragma once
// Control API of the simulated settings stores ("plugins" and "common"), by full key "<group>/<key>".
#include "hostsimglobal.h"
#include <QString>
#include <QVariant>

namespace hostsim
{
// A file makes the stores persist across processes (read at once, written on every change).
HOSTSIM_API void setSettingsFile(const QString &path);
HOSTSIM_API QVariant settingValue(const QString &store, const QString &key);
HOSTSIM_API void setSettingValue(const QString &store, const QString &key, const QVariant &value);
} // namespace hostsim
