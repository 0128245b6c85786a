#pragma once
// Control API of the simulated domain table.
#include "hostsimglobal.h"
#include <QString>

namespace hostsim
{
HOSTSIM_API void setDomainUrl(const QString &key, const QString &origin);
HOSTSIM_API void setAccountUrl(const QString &origin);
} // namespace hostsim
