#pragma once
// The simulated cloud-service proxy: an event object, a running flag and a record of every call.
#include "host/hostservices.h"
#include "hostsim/control/cloudservice.h"

class SimCloudSvrProxy : public HostCloudSvrProxy
{
public:
    static SimCloudSvrProxy *instance();

    bool checkTarnRunning() const override { return m_running; }
    QObject *tarnEventObject() override { return &m_events; }
    QString invokeService(const QString &method, QGenericArgument arg, int flags,
                          const QString &extra) override;

    void setRunning(bool running) { m_running = running; }
    QList<hostsim::CloudServiceCall> calls;

private:
    bool m_running = true;
    QObject m_events;
};
