#include "simcloudsvrproxy.h"

SimCloudSvrProxy *SimCloudSvrProxy::instance()
{
    static auto *proxy = new SimCloudSvrProxy;
    return proxy;
}

QString SimCloudSvrProxy::invokeService(const QString &method, const QVariant &arg, int flags,
                                        const QString &extra)
{
    Q_UNUSED(method)
    Q_UNUSED(arg)
    Q_UNUSED(flags)
    Q_UNUSED(extra)
    return QString();
}
