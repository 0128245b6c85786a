#pragma once
// Control API of the simulated registry: every write, in order.
#include "hostsimglobal.h"
#include <QList>
#include <QString>
#include <QVariant>

namespace hostsim
{
struct RegistryWrite {
    int scope;
    QString key;
    QString name;
    QVariant value;
};

HOSTSIM_API QList<RegistryWrite> registryWrites();
} // namespace hostsim
