#pragma once
#include <QObject>
#include <QVariant>

// The object behind HostCloudSvrProxy::tarnEventObject: the cloud service's broadcasts to this process.
class SimTarnEventObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void emitBroadcastEx(const QVariant &payload) { emit signal_broadcastEx(payload); }

signals:
    void signal_broadcastEx(const QVariant &payload);
};
