#pragma once
// The host's device information: the client version, the machine's two identifiers and the device id.
#include "hostglobal.h"
#include <QString>

class HOST_API HostDeviceInfo
{
public:
    static QString getVersion();
    static QString getMC();
    static QString getHdid();
    static QString getUuid();
};
