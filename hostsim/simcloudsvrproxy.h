/*
 * Keeps a switchable running flag and owns the event object, so the pointer handed out is valid
 * only while the proxy lives.
 */
#pragma once
#include "host/hostservices.h"

class SimCloudSvrProxy : public HostCloudSvrProxy
{
public:
    bool checkTarnRunning() const override { return m_running; }
    QObject *tarnEventObject() override { return &m_events; }
    QString invokeService(const QString &method, const QVariant &arg, int flags, const QString &extra) override;
    void setRunning(bool running) { m_running = running; }

private:
    bool m_running = true;
    QObject m_events;
};
