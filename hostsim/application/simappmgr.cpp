/*
 * Records icon registrations and requests, and returns an icon only after deliver() has stored
 * one. Until then getIcon gives a null QIcon, and loadIconFinished tells a waiting caller that
 * asking again will succeed.
 */
#include "simappmgr.h"
#include "host/hostapplication.h"
#include "hostsim/control/icons.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] { SimAppMgr::instance().reset(); });
} // namespace

HostAppMgr::HostAppMgr(QObject *parent) : QObject(parent) {}

HostAppMgr::~HostAppMgr() = default;

SimAppMgr &SimAppMgr::instance()
{
    // Never destroyed: the host's icon manager outlives every module that connects to it.
    static SimAppMgr *manager = new SimAppMgr;
    return *manager;
}

void SimAppMgr::addIconUrl(const QString &cacheName, const QString &url)
{
    urls.insert(cacheName, url);
}

QIcon SimAppMgr::getIcon(const QString &cacheName, bool download)
{
    // Requests are logged with their download flag, repeats included; the flag changes nothing
    // else here.
    requests.append({cacheName, download});
    return icons.value(cacheName);
}

void SimAppMgr::deliver(const QString &cacheName, const QIcon &icon)
{
    icons.insert(cacheName, icon);
    // The icon is stored before the signal, so a slot that calls getIcon at once finds it.
    emit loadIconFinished(cacheName);
}

void SimAppMgr::reset()
{
    urls.clear();
    icons.clear();
    requests.clear();
}

namespace hostsim
{

QString registeredIconUrl(const QString &cacheName)
{
    return SimAppMgr::instance().urls.value(cacheName);
}

QList<QPair<QString, bool>> iconRequests()
{
    return SimAppMgr::instance().requests;
}

void deliverIcon(const QString &cacheName, const QIcon &icon)
{
    SimAppMgr::instance().deliver(cacheName, icon);
}

} // namespace hostsim
