#pragma once
// What the account-service handlers share: the request header and the road of one request to the kit.
#include "nimbekapi_types.h"
#include <QObject>
#include <memory>

namespace KSartoNimbek
{

class KSartoNimbekCallbackWrapper;

// The defaults, plus the signed-in user's id (empty when nobody is signed in) under "userId".
nimbekapi::RequestBaseInfo requestBaseInfo();

// How long a handler waits for the kit's reply before it answers as failed. Above the 15 000 timeout every
// request carries (in the kit's unit, most likely milliseconds), so that it does not race an answer the kit
// still means to give.
constexpr int kReplyWatchdogMs = 20000;

// Encodes the argument and hands it to the kit with a new wrapper for the handler's "onCallbackResult",
// which replaces the handler's earlier one. A request that cannot be sent, or that the kit leaves without a
// reply for kReplyWatchdogMs, is answered as a failure, queued, so the handler still answers once and after
// its start. The watchdog is a single-shot QTimer child of the handler. False when there is no cloud-kit
// proxy.
bool sendAccountRequest(QObject *handler, const QString &method, const apache::thrift::TBase &argument,
                        std::shared_ptr<KSartoNimbekCallbackWrapper> &callback);

} // namespace KSartoNimbek
