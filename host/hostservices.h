#pragma once
#include "hostglobal.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class HOST_API HostDomainMgr
{
public:
    virtual ~HostDomainMgr();
    virtual QString getDomainUrl(const QString &key) const = 0;
    virtual QString getAccountUrl() const = 0;
};

class HOST_API HostDataCollector
{
public:
    virtual ~HostDataCollector();
    virtual void postGeneralEvent(const QString &eventName, const QHash<QString, QString> &fields, int a,
                                  int b, int c, bool d) = 0;
};

class HOST_API HostTranslators
{
public:
    virtual ~HostTranslators();
    virtual bool installPluginTranslation(const QString &moduleName, const QStringList &names,
                                          const void *addressInModule) = 0;
};

class HOST_API HostAppObject
{
public:
    virtual ~HostAppObject();
    // Whether the application has the named plug-in ready for use.
    virtual bool isPluginReady(const QString &pluginName) const = 0;
};

class HOST_API HostCloudSvrProxy
{
public:
    virtual ~HostCloudSvrProxy();
    virtual bool checkTarnRunning() const = 0;
    virtual QObject *tarnEventObject() = 0;
    // arg names its meta-type, under which the proxy copies the value before the call returns.
    virtual QString invokeService(const QString &method, QGenericArgument arg, int flags,
                                  const QString &extra) = 0;
};

class HOST_API HostLocalMessageCenter
{
public:
    virtual ~HostLocalMessageCenter();
    // An object with the signals signalLoginStatusChanged() and signal_notifyLocalMsg(QString).
    virtual QObject *emitter() = 0;
};

namespace HostLogger
{
HOST_API void writeInfo(const QString &tag, const QString &text);
HOST_API void writeWarning(const QString &tag, const QString &text);
HOST_API void writeError(const QString &tag, const QString &text);
} // namespace HostLogger
