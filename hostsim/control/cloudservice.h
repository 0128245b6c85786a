#pragma once
// Control API of the simulated cloud-service proxy: whether its service runs, and every call it took.
#include "hostsimglobal.h"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace hostsim
{

// One invokeService call. The argument is copied through the meta-type its name gives, then written and
// read back with the compact protocol, as the real proxy hands it on.
struct CloudServiceCall {
    QString method;
    QByteArray argumentType; // the name the typed argument carried
    int flags = 0;
    QString text;
    bool argumentCopied = false; // a meta-type of that name existed and the value went through it
    bool argumentReadBack = false;
    QByteArray wire; // the argument's compact bytes
    // The IPC argument as read back, bytes as sent (UTF-8).
    QByteArray nameSpace;
    QByteArray ipcMethod;
    QMap<QByteArray, QByteArray> argMap;
};

// On by default.
HOSTSIM_API void setCloudServiceRunning(bool running);
HOSTSIM_API QList<CloudServiceCall> cloudServiceCalls();
HOSTSIM_API void clearCloudServiceCalls();

} // namespace hostsim
