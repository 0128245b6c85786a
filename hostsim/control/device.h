#pragma once
// Control API of the simulated device information and client identity (version, channel, language).
#include "hostsimglobal.h"
#include <QString>

namespace hostsim
{

struct DeviceInfo {
    QString version = QStringLiteral("12.1.0.20563");
    QString mc = QStringLiteral("mc5a1f00e2");
    QString hdid = QStringLiteral("hd7c03b1aa");
};

struct ClientInfo {
    QString version = QStringLiteral("12.1.0.20563");
    QString distribNumber = QStringLiteral("00100.00000071");
    QString language = QStringLiteral("zh_CN");
};

HOSTSIM_API void setDeviceInfo(const DeviceInfo &info);
// How often HostDeviceInfo was asked since the reset, all three getters together.
HOSTSIM_API int deviceInfoReads();
HOSTSIM_API void setClientInfo(const ClientInfo &info);

} // namespace hostsim
