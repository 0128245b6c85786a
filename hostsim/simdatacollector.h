/*
 * Declares a collector that records general events rather than sending them.
 */
#pragma once
#include "host/hostservices.h"

class SimDataCollector : public HostDataCollector
{
public:
    void postGeneralEvent(const QString &eventName, const QHash<QString, QString> &fields, int a, int b, int c,
                          bool d) override;
};
