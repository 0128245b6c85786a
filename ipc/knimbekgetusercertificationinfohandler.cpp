/*
 * Queries the certification record and passes it on as parsed JSON with both network error codes.
 * start() sends a request that carries just the base info; evaluateReply() unwraps the envelope,
 * parses the text inside and decides on success; onCallbackResult() logs, emits and schedules the
 * deletion.
 */
#include "knimbekgetusercertificationinfohandler.h"
#include "ipc/wire/nimbekcodec.h"
#include "knimbekrequest.h"
#include "ksartonimbekcallbackwrapper.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include "nimbekapi_account_types.h"
#include <json/reader.h>
#include <json/writer.h>

namespace KSartoNimbek
{

KNimbekGetUserCertificationInfoHandler::KNimbekGetUserCertificationInfoHandler()
{
    registerNimbekMetaTypes();
}

KNimbekGetUserCertificationInfoHandler::~KNimbekGetUserCertificationInfoHandler() = default;

bool KNimbekGetUserCertificationInfoHandler::start()
{
    SARTO_INFO(QStringLiteral("start"));
    nimbekapi::account::GetUserCertificationInfoArg arg;
    arg.baseInfo = requestBaseInfo();
    return sendAccountRequest(this, QStringLiteral("account.getUserCertificationInfo"), arg, m_callback);
}

KNimbekGetUserCertificationInfoHandler::Reply
KNimbekGetUserCertificationInfoHandler::evaluateReply(const nimbekapi::NimbekApiResult &result)
{
    Reply reply;
    reply.kNetworkError = result.kNetworkError;
    reply.qNetworkError = result.qNetworkError;
    nimbekapi::DirectJsonResult record;
    // Without a readable result struct both error codes still go out, data stays null and decoded
    // stays false.
    if (!nimbek::decodeProtocol(result.resultData, record))
        return reply;
    reply.decoded = true;
    bool parsed = false;
    // JsonCpp can throw on some input, for example on nesting that is too deep; an exception
    // counts as a failed parse and must not leave the slot.
    try {
        Json::Reader reader;
        parsed = reader.parse(record.jsonValue, reply.data, true);
    } catch (...) {
        parsed = false;
    }
    // A record that did not parse is only partly filled; handing it on would look like an answer.
    if (!parsed)
        reply.data = Json::Value();
    // Valid JSON with a nonzero resultState still hands its data on, but marked unsuccessful, so
    // data that is not null does not prove success.
    reply.isSuccess = parsed && result.resultState == 0;
    return reply;
}

void KNimbekGetUserCertificationInfoHandler::onCallbackResult(const nimbekapi::NimbekApiResult &result)
{
    const Reply reply = evaluateReply(result);
    if (!reply.decoded)
        SARTO_INFO(QStringLiteral("nimbek::decodeProtocol error"));
    else
        SARTO_INFO(QStringLiteral("%1, kNetworkError: %2, qNetworkError: %3")
                       .arg(KSartoEntryUtil::certificationLogText(reply.data),
                            QString::number(reply.kNetworkError), QString::number(reply.qNetworkError)));
    emit sigUserCertificationInfoComplete(reply.kNetworkError, reply.qNetworkError, reply.isSuccess,
                                          reply.data);
    deleteLater();
}

} // namespace KSartoNimbek
