#pragma once
// Control API of the simulated data collection: the events the module reported.
#include "hostsimglobal.h"
#include <QHash>
#include <QList>
#include <QString>

namespace hostsim
{

struct ReportEvent {
    QString name;
    QHash<QString, QString> fields;
};

HOSTSIM_API QList<ReportEvent> reports();
HOSTSIM_API void clearReports();

} // namespace hostsim
