/*
 * Wraps a request's JSON and the extra fields into one IPC argument and passes it to the private
 * object, which keeps the channel.
 */
#include "ksartoclientrequestproxy.h"
#include "kaiserverprotocolrequestbase.h"
#include "ksartoclientrequestproxyprivate.h"

KSartoClientRequestProxy::KSartoClientRequestProxy(QObject *parent)
    : QObject(parent), d(new KSartoClientRequestProxyPrivate)
{
}

KSartoClientRequestProxy::~KSartoClientRequestProxy()
{
    delete d;
}

QString KSartoClientRequestProxy::asyncCall(const KAIServerProtocolRequestBase *request,
                                            const QJsonObject &ext, QObject *receiver, const QString &slot)
{
    if (!request)
        return QString();
    QJsonObject sentExt = ext;
    // Set on the copy, and replaces any "enable_v5" the caller passed.
    sentExt.insert(QStringLiteral("enable_v5"), true);
    ksarto::KSartoIpcArg arg;
    arg.method = QStringLiteral("__request__");
    arg.args.insert(QStringLiteral("data"), request->requestJson());
    arg.args.insert(QStringLiteral("ext"), sentExt);
    // QGenericArgument holds a bare pointer to the local arg, so arg must live until this call
    // returns.
    return d->asyncCall(QStringLiteral("sartoIpcCall"), QGenericArgument("const ksarto::KSartoIpcArg&", &arg),
                        receiver, slot);
}
