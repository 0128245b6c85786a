#pragma once
// Control API of the simulated per-user configuration store.
#include "hostsimglobal.h"
#include <QString>
#include <QVariant>

namespace hostsim
{

// The configuration store persists in this file (read at once, written on every change), so a later
// process reads back what an earlier one wrote. Empty: memory only.
HOSTSIM_API void setConfigStoreFile(const QString &path);
// Raw access by user id ("" for the shared scope) and full key.
HOSTSIM_API QVariant configStoreValue(const QString &userId, const QString &key);
HOSTSIM_API void setConfigStoreValue(const QString &userId, const QString &key, const QVariant &value);
HOSTSIM_API int configStoreWriteCount();

} // namespace hostsim
