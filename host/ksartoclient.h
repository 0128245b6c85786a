#pragma once
// What the assistant client library "ksartoclient" offers: its IPC argument and result, its channels and
// the exports that make and end them.
#include <QGenericArgument>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace ksarto
{

// No Q_DECLARE_METATYPE for these two: the library registers both by name with functions of its own, so
// that no user of them leaves a registration behind that points into its image.
struct KSartoIpcArg {
    QString method;
    QVariantMap args;
};

struct KSartoIpcResult {
    QVariantMap values; // "error_code", "error_message", "data", ...
};

class KSartoChannel
{
public:
    virtual ~KSartoChannel() = default;
};

// Sends IPC arguments; a reply comes as an invocation of the receiver's slot, by name, with
// (QString requestId, ksarto::KSartoIpcResult), on the receiver's thread.
class KSartoRequestChannel : public KSartoChannel
{
public:
    // The request id, empty when nothing was sent.
    virtual QString asyncCall(const QString &method, QGenericArgument argument, QObject *receiver,
                              const QString &slot) = 0;
    // The callback runs on whatever thread the library announces on.
    virtual void registerNotify(QObject *owner, const std::function<void()> &callback) = 0;
    virtual void unregisterNotify(QObject *owner, const std::function<void()> &callback) = 0;
};

using CreateSartoSessionChannelFunc = KSartoChannel *(*)();
using CreateSartoRequestChannelFunc = KSartoRequestChannel *(*)();
// Ends any channel of the library; no reply of it comes afterwards.
using DestroySartoChannelFunc = void (*)(KSartoChannel *channel);
using GetErrorMessageFunc = QString (*)(int errorCode);
using InitErrorMessageResourceFunc = bool (*)(const QString &language);

} // namespace ksarto
