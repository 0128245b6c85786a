#pragma once
// Control API of the simulated remote reminder resources: the ban notices the module asked for.
#include "hostsimglobal.h"
#include <QList>
#include <QVariantMap>

namespace hostsim
{

// The maps CheckAIPrivilegeForbid was called with, oldest first.
HOSTSIM_API QList<QVariantMap> banNotices();
HOSTSIM_API void clearBanNotices();

} // namespace hostsim
