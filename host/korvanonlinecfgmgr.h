#pragma once
#include "hostglobal.h"
#include <QObject>
#include <QString>

// The intranet edition's remotely kept configuration: JSON text by key, and a change notification.
class HOST_API KOrvanOnlineCfgMgr
{
public:
    virtual ~KOrvanOnlineCfgMgr();
    virtual QString configValue(const QString &key) const = 0;
    // An object with the signal signalOnlineCfgUpdate().
    virtual QObject *notifier() = 0;
};
