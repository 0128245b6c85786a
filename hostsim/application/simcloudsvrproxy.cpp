/*
 * Records calls to the cloud-service proxy without running any service. invokeService copies the
 * argument through the meta-type system, encodes the copy and decodes the bytes again, so a
 * recorded call shows both the wire form and what it reads back as. The caller gets an empty
 * string in return. A reset empties the record and sets the running flag.
 */
#include "simcloudsvrproxy.h"
#include "hostsim/simresetlist.h"
#include "ipc/wire/nimbekcodec.h"
#include "ipc/wire/nimbekwiretypes.h"
#include <QMetaType>

namespace
{
const SimResetList::Entry joined([] {
    SimCloudSvrProxy::instance()->calls.clear();
    SimCloudSvrProxy::instance()->setRunning(true);
});

// The host's side of the hand-over: a copy made through the registered meta-type, since the caller's value
// lives only for the call, then its compact bytes and what they read back as.
void takeArgument(const QGenericArgument &arg, hostsim::CloudServiceCall &call)
{
    const int type = arg.name() ? QMetaType::type(arg.name()) : QMetaType::UnknownType;
    // A missing name, a name registered for another type or null data ends here: the call is still
    // recorded, with argumentCopied and the decoded fields left at their defaults.
    if (type != qMetaTypeId<zel::tarn::TarnIpcArg>() || !arg.data())
        return;
    void *copy = QMetaType::create(type, arg.data());
    if (!copy)
        return;
    call.argumentCopied = true;
    if (nimbek::encodeProtocol(*static_cast<zel::tarn::TarnIpcArg *>(copy), call.wire)) {
        zel::tarn::TarnIpcArg read;
        // The fields below are filled whether or not decoding succeeds; argumentReadBack tells
        // which it was.
        call.argumentReadBack = nimbek::decodeProtocol(call.wire, read);
        call.nameSpace = QByteArray::fromStdString(read.nameSpace);
        call.ipcMethod = QByteArray::fromStdString(read.method);
        for (const auto &entry : read.argMap)
            call.argMap.insert(QByteArray::fromStdString(entry.first),
                               QByteArray::fromStdString(entry.second));
    }
    // The copy is owned here, so a failed encoding must reach this line too.
    QMetaType::destroy(type, copy);
}
} // namespace

SimCloudSvrProxy *SimCloudSvrProxy::instance()
{
    static auto *proxy = new SimCloudSvrProxy;
    return proxy;
}

QString SimCloudSvrProxy::invokeService(const QString &method, QGenericArgument arg, int flags,
                                        const QString &extra)
{
    hostsim::CloudServiceCall call;
    call.method = method;
    call.argumentType = arg.name();
    call.flags = flags;
    call.text = extra;
    takeArgument(arg, call);
    calls.append(call);
    return QString();
}

void hostsim::setCloudServiceRunning(bool running)
{
    SimCloudSvrProxy::instance()->setRunning(running);
}

QList<hostsim::CloudServiceCall> hostsim::cloudServiceCalls()
{
    return SimCloudSvrProxy::instance()->calls;
}

void hostsim::clearCloudServiceCalls()
{
    SimCloudSvrProxy::instance()->calls.clear();
}
