/*
 * Looks up origins in a table that the control functions fill. Nothing is preset: an unknown key,
 * or an account origin not yet set, gives an empty string, and a reset returns to that state.
 */
#include "simdomainmgr.h"
#include "hostsim/control/domains.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] { SimDomainMgr::instance()->reset(); });
}

SimDomainMgr *SimDomainMgr::instance()
{
    static auto *table = new SimDomainMgr;
    return table;
}

QString SimDomainMgr::getDomainUrl(const QString &key) const
{
    return m_domains.value(key);
}

QString SimDomainMgr::getAccountUrl() const
{
    return m_accountUrl;
}

void SimDomainMgr::reset()
{
    m_domains.clear();
    m_accountUrl.clear();
}

void hostsim::setDomainUrl(const QString &key, const QString &origin)
{
    SimDomainMgr::instance()->setDomainUrl(key, origin);
}

void hostsim::setAccountUrl(const QString &origin)
{
    SimDomainMgr::instance()->setAccountUrl(origin);
}
