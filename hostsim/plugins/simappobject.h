#pragma once
// The simulated application object: which plug-ins the application has ready.
#include "host/hostservices.h"
#include <QSet>

class SimAppObject : public HostAppObject
{
public:
    static SimAppObject *instance();

    bool isPluginReady(const QString &pluginName) const override;

    QSet<QString> readyPlugins;
};
