/*
 * Sends one request to accept agreements and turns the kit's envelope into a signal. start() packs
 * the ids and hands the request to sendAccountRequest(), the reply comes back to
 * onCallbackResult(), and evaluateReply() judges it without touching the object.
 */
#include "knimbekagreeprotocolhandler.h"
#include "ipc/wire/nimbekcodec.h"
#include "knimbekrequest.h"
#include "ksartonimbekcallbackwrapper.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include "nimbekapi_account_types.h"

namespace KSartoNimbek
{

KNimbekAgreeProtocolHandler::KNimbekAgreeProtocolHandler(const QString &agreementIds)
    : m_agreementIds(agreementIds)
{
    registerNimbekMetaTypes();
}

KNimbekAgreeProtocolHandler::~KNimbekAgreeProtocolHandler() = default;

bool KNimbekAgreeProtocolHandler::start()
{
    nimbekapi::account::SetAgreeProtocolArg arg;
    arg.baseInfo = requestBaseInfo();
    arg.agreementIds = KSartoEntryUtil::qStringToStdString(m_agreementIds);
    return sendAccountRequest(this, QStringLiteral("account.setAgreeProtocol"), arg, m_callback);
}

KNimbekAgreeProtocolHandler::Reply
KNimbekAgreeProtocolHandler::evaluateReply(const nimbekapi::NimbekApiResult &result)
{
    Reply reply;
    reply.qNetworkError = result.qNetworkError;
    nimbekapi::ResultMsgResult data;
    // A nonzero resultState or undecodable bytes leave the defaults: not decoded, not successful,
    // with the network error still passed on.
    if (result.resultState == 0 && nimbek::decodeProtocol(result.resultData, data)) {
        reply.decoded = true;
        reply.resultMsg = KSartoEntryUtil::stdStringToQString(data.resultMsg);
        reply.errMsg = KSartoEntryUtil::stdStringToQString(data.errMsg);
        // Decoding alone is no success: "OK" or "ok" passes, an empty message or any other text
        // fails.
        reply.isSuccess = reply.resultMsg.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
    }
    return reply;
}

void KNimbekAgreeProtocolHandler::onCallbackResult(const nimbekapi::NimbekApiResult &result)
{
    const Reply reply = evaluateReply(result);
    if (reply.decoded)
        SARTO_INFO(QStringLiteral("resultMsg: %1, errMsg: %2").arg(reply.resultMsg, reply.errMsg));
    emit rpcComplete(reply.qNetworkError, reply.isSuccess, reply.resultMsg, m_agreementIds);
    // Deferred, because this slot is still running on the object.
    deleteLater();
}

} // namespace KSartoNimbek
