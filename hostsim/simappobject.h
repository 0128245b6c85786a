/*
 * Declares an app object that keeps no readiness state itself.
 */
#pragma once
#include "host/hostservices.h"

class SimAppObject : public HostAppObject
{
public:
    bool isPluginReady(const QString &pluginName) const override;
};
