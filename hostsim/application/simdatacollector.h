#pragma once
// The simulated data collection: keeps every event posted, for the control API.
#include "host/hostservices.h"
#include "hostsim/control/reports.h"

class SimDataCollector : public HostDataCollector
{
public:
    static SimDataCollector *instance();

    void postGeneralEvent(const QString &eventName, const QHash<QString, QString> &fields, int a, int b,
                          int c, bool d) override;

    QList<hostsim::ReportEvent> reports;
};
