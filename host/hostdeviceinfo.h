#pragma once
// The host's device information: the client version and the machine's two identifiers.
#include "hostglobal.h"
#include <QString>

class HOST_API HostDeviceInfo
{
public:
    static QString getVersion();
    static QString getMC();
    static QString getHdid();
};
