#pragma once
// Control API of the simulated host for the per-user configuration store and the skin's theme.
#include "hostsimglobal.h"
#include "uikit.h"
#include <QString>
#include <QVariant>

class VaneSkin;

namespace hostsim
{

// The configuration store persists in this file (read at once, written on every change), so a later
// process reads back what an earlier one wrote. Empty: memory only.
HOSTSIM_API void setConfigStoreFile(const QString &path);
// Raw access by user id ("" for the shared scope) and full key.
HOSTSIM_API QVariant configStoreValue(const QString &userId, const QString &key);
HOSTSIM_API void setConfigStoreValue(const QString &userId, const QString &key, const QVariant &value);
HOSTSIM_API int configStoreWriteCount();

// The cloud-skin module's skin manager and its current theme (the skin itself: setDarkSkin).
HOSTSIM_API void setSkinManagerAvailable(bool available);
HOSTSIM_API void setThemeAvailable(bool available);

// The JsonCpp helper lets the parser's exceptions through instead of returning false, as a host's helper
// may: the module must cope either way.
HOSTSIM_API void setJsonHelperPassesExceptions(bool passes);

// For the cloud-skin stand-in: the skin manager it hands out, or null while withheld.
HOSTSIM_API VaneSkin *skinManager();

} // namespace hostsim
