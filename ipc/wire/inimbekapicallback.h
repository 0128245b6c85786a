#pragma once
// The boundary of the cloud-service kit library: the callback the kit answers through and the signatures
// of its three exports. The stand-in kit includes this header too.
#include <QByteArray>
#include <QString>
#include <memory>

template <typename Reply> class INimbekApiCallback
{
public:
    virtual ~INimbekApiCallback() = default;
    // A query the kit may make of the callback; its meaning is the kit's.
    virtual bool flag() const = 0;
    // The reply of one call: for QByteArray, the compact-encoded nimbekapi::NimbekApiResult.
    virtual void onCompleted(const Reply &reply) = 0;
};

using NimbekApiInitFunc = int (*)();
using NimbekApiFreeFunc = int (*)();
// The kit holds only the weak reference, so a callback its owner has released is never reached.
using NimbekApiCallFunc = int (*)(const QString &method, const QByteArray &argument,
                                  std::weak_ptr<INimbekApiCallback<QByteArray>> callback);
