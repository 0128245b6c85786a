#pragma once
// The simulated cloud-service proxy: running, with an event object and no services behind it.
#include "host/hostservices.h"

class SimCloudSvrProxy : public HostCloudSvrProxy
{
public:
    static SimCloudSvrProxy *instance();

    bool checkTarnRunning() const override { return m_running; }
    QObject *tarnEventObject() override { return &m_events; }
    QString invokeService(const QString &method, const QVariant &arg, int flags,
                          const QString &extra) override;

private:
    bool m_running = true;
    QObject m_events;
};
