/*
 * Appends each event's name and fields to the reports in HostSimState; the remaining arguments are
 * not kept.
 */
#include "simdatacollector.h"
#include "hostsimstate.h"

void SimDataCollector::postGeneralEvent(const QString &eventName, const QHash<QString, QString> &fields, int a,
                                        int b, int c, bool d)
{
    Q_UNUSED(a)
    Q_UNUSED(b)
    Q_UNUSED(c)
    Q_UNUSED(d)
    HostSimState::instance().reports.append({eventName, fields});
}
