#include "knimbekrequest.h"
#include "../module/kanswerchannel.h"
#include "../module/ksartoentrycontext.h"
#include "../module/ksartoentryutil.h"
#include "ksartonimbekapiproxy.h"
#include "ksartonimbekcallbackwrapper.h"
#include "nimbekprotocol.h"

namespace KSartoNimbek
{

namespace
{
const char kCallbackSlot[] = "onCallbackResult";
}

nimbekapi::RequestBaseInfo requestBaseInfo()
{
    nimbekapi::RequestBaseInfo baseInfo;
    baseInfo.extraParam["userId"] = KSartoEntryUtil::qStringToStdString(KSartoEntryUtil::currentUserId());
    return baseInfo;
}

bool sendAccountRequest(QObject *handler, const QString &method, const apache::thrift::TBase &argument,
                        std::shared_ptr<KSartoNimbekCallbackWrapper> &callback)
{
    KSartoNimbekApiProxy *proxy = KSartoEntryContext::instance()->apiProxy();
    if (!proxy) {
        KAnswerChannel(handler, QString::fromLatin1(kCallbackSlot))
            .answer(KSartoNimbekCallbackWrapper::failureEnvelope());
        return false;
    }
    QByteArray bytes;
    nimbek::encodeProtocol(argument, bytes);
    callback = KSartoNimbekCallbackWrapper::create(handler, kCallbackSlot);
    callback->setParent(proxy);
    if (!proxy->call(method, bytes, callback)) {
        KAnswerChannel(handler, QString::fromLatin1(kCallbackSlot))
            .answer(KSartoNimbekCallbackWrapper::failureEnvelope());
    }
    return true;
}

} // namespace KSartoNimbek
