/*
 * Keeps posted events in order until clearReports() or the reset empties the list. Only the event
 * name and its fields are stored; the three numbers and the flag are dropped.
 */
#include "simdatacollector.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] { SimDataCollector::instance()->reports.clear(); });
}

SimDataCollector *SimDataCollector::instance()
{
    // Never deleted, so a post during shutdown still finds its collector.
    static auto *collector = new SimDataCollector;
    return collector;
}

void SimDataCollector::postGeneralEvent(const QString &eventName, const QHash<QString, QString> &fields,
                                        int a, int b, int c, bool d)
{
    Q_UNUSED(a)
    Q_UNUSED(b)
    Q_UNUSED(c)
    Q_UNUSED(d)
    reports.append({eventName, fields});
}

QList<hostsim::ReportEvent> hostsim::reports()
{
    return SimDataCollector::instance()->reports;
}

void hostsim::clearReports()
{
    SimDataCollector::instance()->reports.clear();
}
