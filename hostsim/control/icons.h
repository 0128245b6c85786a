#pragma once
// Control API of the simulated icon manager: what was registered and asked for, and the icons it delivers.
#include "hostsimglobal.h"
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>

namespace hostsim
{

// The address registered under a cache name, or an empty text.
HOSTSIM_API QString registeredIconUrl(const QString &cacheName);
// Every getIcon call: the cache name and its download flag, oldest first.
HOSTSIM_API QList<QPair<QString, bool>> iconRequests();
// Caches the icon and announces it with loadIconFinished, as a finished download does.
HOSTSIM_API void deliverIcon(const QString &cacheName, const QIcon &icon);

} // namespace hostsim
