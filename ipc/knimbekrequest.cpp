/*
 * Carries one account request from a handler to the kit. sendAccountRequest() encodes the
 * argument, creates the callback wrapper, arms the watchdog and then calls the proxy. The caller's
 * shared pointer holds the wrapper, while the proxy call and the watchdog get weak references.
 */
#include "knimbekrequest.h"
#include "ipc/wire/nimbekcodec.h"
#include "ksartonimbekapiproxy.h"
#include "ksartonimbekcallbackwrapper.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrycontext.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QTimer>

namespace KSartoNimbek
{

namespace
{
const char kCallbackSlot[] = "onCallbackResult";
} // namespace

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
    // With no proxy no wrapper is made, so the failure goes through an answer channel and the
    // caller's callback stays unchanged.
    if (!proxy) {
        KAnswerChannel(handler, QString::fromLatin1(kCallbackSlot))
            .answer(KSartoNimbekCallbackWrapper::failureEnvelope());
        return false;
    }
    QByteArray bytes;
    nimbek::encodeProtocol(argument, bytes);
    callback = KSartoNimbekCallbackWrapper::create(handler, kCallbackSlot);

    // One watchdog per handler, restarted by each start and answering through that start's wrapper.
    delete handler->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    // The search above takes a direct QTimer child whatever its purpose, so a handler must not own
    // another one.
    auto *watchdog = new QTimer(handler);
    watchdog->setSingleShot(true);
    watchdog->setInterval(kReplyWatchdogMs);
    // Weak, so that a pending timer neither keeps an old wrapper alive nor answers through one
    // already gone.
    const std::weak_ptr<KSartoNimbekCallbackWrapper> wrapper = callback;
    QObject::connect(watchdog, &QTimer::timeout, handler, [wrapper, method] {
        const auto held = wrapper.lock();
        if (held && held->answerFailure())
            SARTO_INFO(QStringLiteral("no reply after %1 ms, method: %2")
                           .arg(QString::number(kReplyWatchdogMs), method));
    });
    watchdog->start();

    callback->setParent(proxy);
    if (!proxy->call(method, bytes, callback))
        callback->answerFailure();
    // True even when the call was refused, since that failure is answered through the wrapper.
    return true;
}

} // namespace KSartoNimbek
