// The reply path from the kit's raw envelope bytes: the envelope decode as the callback wrapper does it, then
// every handler's result rule on the envelope, and once more with the bytes themselves as the result data.
#include "ipc/knimbekagreeprotocolhandler.h"
#include "ipc/knimbekgetacceptedprotocolhandler.h"
#include "ipc/knimbekgetlatestprotocolhandler.h"
#include "ipc/knimbekgetusercertificationinfohandler.h"
#include "ipc/ksartonimbekcallbackwrapper.h"
#include "ipc/wire/nimbekcodec.h"
#include <cstddef>
#include <cstdint>

using namespace KSartoNimbek;

namespace
{
void evaluate(const nimbekapi::NimbekApiResult &envelope)
{
    KNimbekAgreeProtocolHandler::evaluateReply(envelope);
    KNimbekGetAcceptedProtocolHandler::evaluateReply(envelope);
    KNimbekGetLatestProtocolHandler::evaluateReply(envelope);
    KNimbekGetUserCertificationInfoHandler::evaluateReply(envelope);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    nimbekapi::NimbekApiResult envelope;
    if (!nimbek::decodeProtocol(bytes, envelope))
        envelope = KSartoNimbekCallbackWrapper::failureEnvelope();
    KSartoNimbekCallbackWrapper::isForSignedInUser(QStringLiteral("u1"),
                                                   QString::fromStdString(envelope.userId));
    evaluate(envelope);

    // The result structs see outside bytes directly too, not only those inside a well-formed envelope.
    nimbekapi::NimbekApiResult direct;
    direct.resultData.assign(reinterpret_cast<const char *>(data), size);
    evaluate(direct);
    return 0;
}
