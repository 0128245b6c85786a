/*
 * Accepts a service call without acting on it and returns a null string.
 */
#include "simcloudsvrproxy.h"

QString SimCloudSvrProxy::invokeService(const QString &method, const QVariant &arg, int flags,
                                        const QString &extra)
{
    Q_UNUSED(method)
    Q_UNUSED(arg)
    Q_UNUSED(flags)
    Q_UNUSED(extra)
    return QString();
}
