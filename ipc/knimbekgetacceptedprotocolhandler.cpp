/*
 * Asks about the acceptance of the given agreements and reports the accepted ones as a list of id
 * strings. start() sends the ids, onCallbackResult() receives the envelope, and evaluateReply()
 * extracts the list before the signal goes out. The signal is emitted on failure too, with an
 * empty list.
 */
#include "knimbekgetacceptedprotocolhandler.h"
#include "ipc/wire/nimbekcodec.h"
#include "knimbekrequest.h"
#include "ksartonimbekcallbackwrapper.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include "nimbekapi_account_types.h"

namespace KSartoNimbek
{

KNimbekGetAcceptedProtocolHandler::KNimbekGetAcceptedProtocolHandler()
{
    registerNimbekMetaTypes();
}

KNimbekGetAcceptedProtocolHandler::~KNimbekGetAcceptedProtocolHandler() = default;

bool KNimbekGetAcceptedProtocolHandler::start(const QString &agreementIds)
{
    nimbekapi::account::GetProtocolAgreementAcceptedArg arg;
    arg.baseInfo = requestBaseInfo();
    arg.agreementIds = KSartoEntryUtil::qStringToStdString(agreementIds);
    return sendAccountRequest(this, QStringLiteral("account.getProtocolAgreementAccepted"), arg, m_callback);
}

KNimbekGetAcceptedProtocolHandler::Reply
KNimbekGetAcceptedProtocolHandler::evaluateReply(const nimbekapi::NimbekApiResult &result)
{
    Reply reply;
    reply.qNetworkError = result.qNetworkError;
    nimbekapi::account::GetProtocolAgreementAcceptedResult data;
    // Here a readable result counts as success, even with no accepted ids, so an empty list needs
    // isSuccess beside it to tell "none" from "failed".
    if (result.resultState == 0 && nimbek::decodeProtocol(result.resultData, data)) {
        reply.isSuccess = true;
        reply.jsonValue = KSartoEntryUtil::stdStringToQString(data.jsonValue);
        reply.acceptedIds.reserve(int(data.acceptedIdList.size()));
        // The ids arrive as integers and leave as decimal text, 12 as "12".
        for (int32_t id : data.acceptedIdList)
            reply.acceptedIds.append(QString::number(id));
    }
    return reply;
}

void KNimbekGetAcceptedProtocolHandler::onCallbackResult(const nimbekapi::NimbekApiResult &result)
{
    const Reply reply = evaluateReply(result);
    if (reply.isSuccess)
        SARTO_INFO(QStringLiteral("jsonValue: %1").arg(reply.jsonValue));
    emit rpcComplete(reply.qNetworkError, reply.isSuccess, reply.acceptedIds);
    deleteLater();
}

} // namespace KSartoNimbek
