/*
 * Reads the addresses from HostSimState at each call, so changes show immediately.
 */
#include "simdomainmgr.h"
#include "hostsimstate.h"

QString SimDomainMgr::getDomainUrl(const QString &key) const
{
    return HostSimState::instance().domains.value(key);
}

QString SimDomainMgr::getAccountUrl() const
{
    return HostSimState::instance().accountUrl;
}
