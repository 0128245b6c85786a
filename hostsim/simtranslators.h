/*
 * Declares the simulation's override of the host's call for installing a plugin's translation.
 */
#pragma once
#include "host/hostservices.h"

class SimTranslators : public HostTranslators
{
public:
    bool installPluginTranslation(const QString &moduleName, const QStringList &names,
                                  const void *addressInModule) override;
};
