#pragma once
// The simulated suite's processes and the cloud service's relay between them.
#include "hostsim/control/bus.h"
#include "hostsim/control/cloudservice.h"
#include <QPointer>
#include <memory>
#include <vector>

class SimBusLink;
class SimCloudSvrProxy;
class SimLocalMessageCenter;

class SimBus
{
public:
    static SimBus &instance();

    int addProcess();
    int processCount() const { return int(m_processes.size()) + 1; }
    void setCurrent(int process);
    int current() const { return m_current; }
    SimCloudSvrProxy *proxy(int process);
    SimLocalMessageCenter *messageCenter(int process);

    // Called by every process's proxy with each call it took.
    void relay(const hostsim::CloudServiceCall &call);
    // To every process here and down the link.
    void deliver(const QVariantMap &broadcast);
    // To every process here: what the link brings.
    void deliverHere(const QVariant &payload, bool asText);
    void deliverTo(int process, const QVariant &payload, bool asText);
    // Made on first use, owned by the application object so that it goes before the application does.
    SimBusLink *link();
    SimBusLink *existingLink() const;

    void reset();

    hostsim::BroadcastMode mode = hostsim::BroadcastMode::Deliver;
    QList<QVariantMap> broadcasts;
    QList<QVariantMap> held;
    int dropped = 0;

private:
    struct Process;
    SimBus();
    ~SimBus();

    std::vector<std::unique_ptr<Process>> m_processes; // processes 1..n
    int m_current = 0;
    QPointer<SimBusLink> m_link;
};
