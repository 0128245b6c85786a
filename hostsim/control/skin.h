#pragma once
// Control API of the simulated skin: light or dark, the cloud-skin module's skin manager and its theme, and
// the skin sub-packages added.
#include "hostsimglobal.h"
#include <QString>

class VaneSkin;

namespace hostsim
{

// Switches the skin and tells every application skin (skinChanged) and every kit widget.
HOSTSIM_API void setDarkSkin(bool dark);
HOSTSIM_API void setSkinManagerAvailable(bool available);
HOSTSIM_API void setThemeAvailable(bool available);
HOSTSIM_API int skinSubPackageCount();
// Moves the cloud-skin module's folder out of the installation (false) or back (true).
HOSTSIM_API void setCloudSkinModuleLaidOut(bool laidOut);

// For the cloud-skin stand-in: the skin manager it hands out, or null while withheld.
HOSTSIM_API VaneSkin *skinManager();
// For the cloud-skin stand-in: a skin sub-package added through its proxy.
HOSTSIM_API void recordSkinSubPackage(const QString &name);

} // namespace hostsim
