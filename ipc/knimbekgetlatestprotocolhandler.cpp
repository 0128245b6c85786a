/*
 * Fetches the latest agreements for a list of names and hands them on as variant maps. start()
 * sends the names; the reply is decoded twice, first the wire struct and then the JSON text inside
 * it. onCallbackResult() logs that text once the struct was read, even if its content is then
 * rejected.
 */
#include "knimbekgetlatestprotocolhandler.h"
#include "host/hostjsonhelper.h"
#include "ipc/wire/nimbekcodec.h"
#include "knimbekrequest.h"
#include "ksartonimbekcallbackwrapper.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include "nimbekapi_account_types.h"
#include <QJsonArray>

namespace KSartoNimbek
{

KNimbekGetLatestProtocolHandler::KNimbekGetLatestProtocolHandler()
{
    registerNimbekMetaTypes();
}

KNimbekGetLatestProtocolHandler::~KNimbekGetLatestProtocolHandler() = default;

bool KNimbekGetLatestProtocolHandler::start(const QString &names)
{
    nimbekapi::account::GetLatestProtocolAgreementArg arg;
    arg.baseInfo = requestBaseInfo();
    arg.names = KSartoEntryUtil::qStringToStdString(names);
    return sendAccountRequest(this, QStringLiteral("account.getLatestProtocolAgreement"), arg, m_callback);
}

KNimbekGetLatestProtocolHandler::Reply
KNimbekGetLatestProtocolHandler::evaluateReply(const nimbekapi::NimbekApiResult &result)
{
    Reply reply;
    reply.qNetworkError = result.qNetworkError;
    nimbekapi::account::GetLatestProtocolAgreementResult data;
    // Bytes that cannot be decoded end here with the network error alone filled in.
    if (!nimbek::decodeProtocol(result.resultData, data))
        return reply;
    reply.decoded = true;
    reply.jsonValue = KSartoEntryUtil::stdStringToQString(data.jsonValue);
    const QJsonObject object = HostJsonHelper::convertStringToQJson(reply.jsonValue);
    const QJsonValue agreements = object.value(QLatin1String("agreements"));
    // Text without an "agreements" array is decoded but not successful; {"agreements": []} is
    // successful with an empty list.
    if (object.isEmpty() || !agreements.isArray())
        return reply;
    reply.isSuccess = true;
    const QJsonArray array = agreements.toArray();
    // An element that is no object becomes an empty map, so [{"a": 1}, 5] yields two entries.
    for (const QJsonValue &element : array)
        reply.agreements.append(element.toObject().toVariantMap());
    return reply;
}

void KNimbekGetLatestProtocolHandler::onCallbackResult(const nimbekapi::NimbekApiResult &result)
{
    const Reply reply = evaluateReply(result);
    if (reply.decoded)
        SARTO_INFO(QStringLiteral("jsonValue: %1").arg(reply.jsonValue));
    emit rpcComplete(reply.qNetworkError, reply.isSuccess, reply.agreements);
    deleteLater();
}

} // namespace KSartoNimbek
