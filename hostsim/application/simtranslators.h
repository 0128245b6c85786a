#pragma once
// The simulated translators: installs the module's translations from its resources and keeps who asked.
#include "host/hostservices.h"

class SimTranslators : public HostTranslators
{
public:
    static SimTranslators *instance();

    bool installPluginTranslation(const QString &moduleName, const QStringList &names,
                                  const void *addressInModule) override;

    QStringList installs; // module names, one per call that found its module
};
