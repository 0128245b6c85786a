#pragma once
// Control API of the simulated online configuration (intranet edition) and business configuration centre.
#include "hostsimglobal.h"
#include <QString>

namespace hostsim
{
// Withheld: KOrvanApplication::getOnlineCfgMgr gives null.
HOSTSIM_API void setOnlineCfgMgrAvailable(bool available);
HOSTSIM_API void setOnlineConfigValue(const QString &key, const QString &text);
// The notifier's signalOnlineCfgUpdate, emitted at once.
HOSTSIM_API void emitOnlineCfgUpdate();

HOSTSIM_API void setBizConfigValue(const QString &section, const QString &text);
// Every watch of the section: its slot invoked by name, queued, on each receiver that still lives.
HOSTSIM_API void fireBizConfigWatch(const QString &section);
HOSTSIM_API int bizConfigWatchCount(const QString &section);
} // namespace hostsim
