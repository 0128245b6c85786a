#pragma once
// Control API of the simulated local message centre of the intranet edition.
#include "hostsimglobal.h"
#include <QString>

namespace hostsim
{
// The intranet host's own login notification.
HOSTSIM_API void notifyLocalLoginChanged();
HOSTSIM_API void notifyLocalMessage(const QString &message);
} // namespace hostsim
