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

// Encodes the argument and hands it to the kit with a new wrapper for the handler's "onCallbackResult",
// which replaces the handler's earlier one. A request that cannot be sent is answered as a failure, queued,
// so the handler still answers once and after its start. False when there is no cloud-kit proxy.
bool sendAccountRequest(QObject *handler, const QString &method, const apache::thrift::TBase &argument,
                        std::shared_ptr<KSartoNimbekCallbackWrapper> &callback);

} // namespace KSartoNimbek
