#include "host/hostprivilegeresource.h"
#include "hostsim/control/privilege.h"
#include "hostsim/simresetlist.h"

namespace
{
QList<QVariantMap> &notices()
{
    static QList<QVariantMap> list;
    return list;
}

const SimResetList::Entry joined(&hostsim::clearBanNotices);
} // namespace

bool HostPrivilegeResource::CheckAIPrivilegeForbid(const QVariantMap &params)
{
    notices().append(params);
    return true;
}

QList<QVariantMap> hostsim::banNotices()
{
    return notices();
}

void hostsim::clearBanNotices()
{
    notices().clear();
}
