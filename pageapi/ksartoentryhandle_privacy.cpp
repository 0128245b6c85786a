// The handle's agreement methods: reading and signing agreements, revoking them, the revoked-once flag, and
// the answers that go back to each page's own callback.
#include "ksartoentryhandle.h"
#include "host/hostjsapiutil.h"
#include "kpageargs.h"
#include "pageapi/values/kjsonvalue.h"
#include <QUuid>

using KPageArgs::argumentAt;
using KPageArgs::contextOf;
using KPageArgs::HeldRef;
using KPageArgs::isCallbackValue;
using KPageArgs::jsonArgument;
using KPageArgs::kFalse;
using KPageArgs::kTrue;
using KPageArgs::mapOf;
using KPageArgs::setError;
using KPageArgs::setReturn;
using KPageArgs::storedCopy;

namespace
{
IJSCallbackInvoker *callbackInvoker()
{
    IVRNJSCore *core = ambrel::GetVRNJSCore();
    return core ? core->callbackInvoker() : nullptr;
}
} // namespace

std::int32_t KSartoEntryHandle::privacyCall(const char *method, const char *answerSlot,
                                            JsCallContext &storedContext, KJSVariant &storedCallback,
                                            const IJSExtentionObject *&storedObject,
                                            IJSExtentionObject *object, const JsCallContext *context,
                                            JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    HeldRef<IJSONValue> json(jsonArgument(args));
    if (!json) {
        setError(error, QStringLiteral("empty json obj"));
        return 1;
    }
    if (!HostJsApiUtil::reqJsonArgsCheck(*json.get(), {QStringLiteral("protocols")})) {
        HostJsApiUtil::setRetVal(result, kFalse, QStringLiteral("wrong json arg"));
        return 1;
    }
    KJSVariant member;
    json->getValue(QStringLiteral("protocols"), &member);
    const QVariant protocols = HostJsApiUtil::ConvertJSVariantToQVariant(member.variant());
    if (!protocols.isValid() || protocols.isNull()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    storedContext = contextOf(context);
    storedCallback = storedCopy(argumentAt(args, 1));
    storedObject = object;
    QObject *manager = entryManager();
    if (!manager) {
        setReturn(result, kTrue);
        return 0;
    }
    if (!QMetaObject::invokeMethod(manager, method, Qt::DirectConnection,
                                   Q_ARG(QStringList, protocols.toStringList()), Q_ARG(QObject *, this),
                                   Q_ARG(QString, QString::fromLatin1(answerSlot)))) {
        setReturn(result, kFalse);
        return 1;
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::signPrivacyAgreement(IJSExtentionObject *object, const JsCallContext *context,
                                                     JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    return privacyCall("signPrivacyAgreement", "onSignPrivacyAgreementTrigger", m_signPrivacyContext,
                       m_signPrivacyCallback, m_signPrivacyObject, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::getPrivacyAgreement(IJSExtentionObject *object, const JsCallContext *context,
                                                    JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    return privacyCall("getPrivacyAgreement", "onGetPrivacyAgreementTrigger", m_getPrivacyContext,
                       m_getPrivacyCallback, m_getPrivacyObject, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::revokeUserAgreements(IJSExtentionObject *object, const JsCallContext *context,
                                                     JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    HeldRef<IJSONValue> json(jsonArgument(args));
    QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    QObject *manager = entryManager();
    if (!manager) {
        setReturn(result, kTrue);
        return 0;
    }
    const KJSVariant *callback = argumentAt(args, 1);
    if (!isCallbackValue(callback)) {
        setError(error, QStringLiteral("params 2 need callback type"));
        return 1;
    }
    const QString requestId = QUuid::createUuid().toString();
    m_revokeCallbacks.insert(requestId, RevokeEntry{contextOf(context), storedCopy(callback), object});
    params.insert(QStringLiteral("requestId"), requestId);
    for (const QString &key : {QStringLiteral("agreementIds"), QStringLiteral("names")})
        params.insert(key, params.value(key).toStringList());
    bool accepted = false;
    if (!QMetaObject::invokeMethod(manager, "revokeUserAgreements", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, accepted), Q_ARG(QVariantMap, params),
                                   Q_ARG(QObject *, this),
                                   Q_ARG(QString, QStringLiteral("onRevokeUserAgreementsFinish")))) {
        m_revokeCallbacks.remove(requestId);
        setReturn(result, kFalse);
        return 1;
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::hasEverRevokedAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                        KJSVariant *result, KJSVariant *)
{
    QObject *manager = entryManager();
    if (!manager)
        return 0;
    bool revoked = false;
    if (!QMetaObject::invokeMethod(manager, "hasEverRevokedAgreement", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, revoked))) {
        setReturn(result, kFalse);
        return 1;
    }
    HeldRef<KJSONValue> data(new KJSONValue);
    data->setBool(QStringLiteral("hasRevoked"), revoked);
    HostJsApiUtil::setRetVal(result, kTrue, QString(), mapOf(data.get()));
    return 0;
}

std::int32_t KSartoEntryHandle::setHasEverRevokedAgreement(IJSExtentionObject *, const JsCallContext *,
                                                           JsArgs *args, KJSVariant *result,
                                                           KJSVariant *error)
{
    HeldRef<IJSONValue> json(jsonArgument(args));
    const QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    const bool value = params.value(QStringLiteral("hasEverRevokedAgreement")).toBool();
    if (QObject *manager = entryManager()) {
        bool stored = false;
        if (!QMetaObject::invokeMethod(manager, "setHasEverRevokedAgreement", Qt::DirectConnection,
                                       Q_RETURN_ARG(bool, stored), Q_ARG(bool, value))) {
            setReturn(result, kFalse);
            return 1;
        }
    }
    setReturn(result, kTrue);
    return 0;
}

void KSartoEntryHandle::onSignPrivacyAgreementTrigger(bool ok)
{
    IJSCallbackInvoker *invoker = callbackInvoker();
    // Nothing stored, or its page has closed.
    if (!invoker || m_signPrivacyCallback.vt() == VT_EMPTY)
        return;
    const KJSVariantList arguments = HostJsApiUtil::getAsynRetValList(
        kTrue, QString(), ok ? QStringLiteral("ok") : QStringLiteral("failed"));
    // Local copies: a page that signs again inside its callback replaces the stored pair.
    const JsCallContext context = m_signPrivacyContext;
    const KJSVariant callback = m_signPrivacyCallback;
    invoker->invokeCallback(&context, &callback, &arguments, 1);
}

void KSartoEntryHandle::onGetPrivacyAgreementTrigger(const QVariantMap &result)
{
    IJSCallbackInvoker *invoker = callbackInvoker();
    if (!invoker || m_getPrivacyCallback.vt() == VT_EMPTY)
        return;
    const KJSVariantList arguments = HostJsApiUtil::getAsynRetValList(kTrue, QString(), result);
    const JsCallContext context = m_getPrivacyContext;
    const KJSVariant callback = m_getPrivacyCallback;
    invoker->invokeCallback(&context, &callback, &arguments, 1);
}

void KSartoEntryHandle::onRevokeUserAgreementsFinish(const QVariantMap &result)
{
    IJSCallbackInvoker *invoker = callbackInvoker();
    if (!invoker)
        return;
    const QString requestId = result.value(QStringLiteral("requestId")).toString();
    const auto found = m_revokeCallbacks.find(requestId);
    if (found == m_revokeCallbacks.end())
        return;
    // Taken out first: the callback may revoke again, or the answer come twice.
    const RevokeEntry entry = found.value();
    m_revokeCallbacks.erase(found);
    QVariantMap answer = result;
    answer.remove(QStringLiteral("requestId"));
    const KJSVariantList arguments{HostJsApiUtil::ConvertQVariantToJSVariant(answer)};
    invoker->invokeCallback(&entry.context, &entry.callback, &arguments, 1);
}
