// The handle's agreement methods: reading and signing agreements, revoking them, and the revoked-once flag;
// each answer goes back to the callback of its own call, through that call's receiver.
#include "ksartoentryhandle.h"
#include "host/hostjsapiutil.h"
#include "kpageargs.h"
#include "kpagecallreceiver.h"
#include "pageapi/values/kjsonvalue.h"
#include <QUuid>

using KPageArgs::argumentAt;
using KPageArgs::HeldRef;
using KPageArgs::isCallbackValue;
using KPageArgs::jsonArgument;
using KPageArgs::kFalse;
using KPageArgs::kTrue;
using KPageArgs::mapOf;
using KPageArgs::paramsArgument;
using KPageArgs::setError;
using KPageArgs::setReturn;
using KPageArgs::storedCopy;

std::int32_t KSartoEntryHandle::privacyCall(const char *method, const char *answerSlot,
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
    QObject *manager = entryManager();
    if (!manager) {
        setReturn(result, kTrue);
        return 0;
    }
    KPageCallReceiver *receiver = newReceiver(object, context);
    receiver->setCallback(storedCopy(argumentAt(args, 1)));
    if (!QMetaObject::invokeMethod(manager, method, Qt::DirectConnection,
                                   Q_ARG(QStringList, protocols.toStringList()), Q_ARG(QObject *, receiver),
                                   Q_ARG(QString, QString::fromLatin1(answerSlot)))) {
        receiver->dismiss();
        setReturn(result, kFalse);
        return 1;
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::signPrivacyAgreement(IJSExtentionObject *object, const JsCallContext *context,
                                                     JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    return privacyCall("signPrivacyAgreement", "onSignPrivacyAgreementTrigger", object, context, args, result,
                       error);
}

std::int32_t KSartoEntryHandle::getPrivacyAgreement(IJSExtentionObject *object, const JsCallContext *context,
                                                    JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    return privacyCall("getPrivacyAgreement", "onGetPrivacyAgreementTrigger", object, context, args, result,
                       error);
}

std::int32_t KSartoEntryHandle::revokeUserAgreements(IJSExtentionObject *object, const JsCallContext *context,
                                                     JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    QVariantMap params;
    if (!paramsArgument(args, error, params))
        return 1;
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
    KPageCallReceiver *receiver = newReceiver(object, context);
    receiver->setCallback(storedCopy(callback));
    receiver->setRequestId(requestId);
    params.insert(QStringLiteral("requestId"), requestId);
    for (const QString &key : {QStringLiteral("agreementIds"), QStringLiteral("names")})
        params.insert(key, params.value(key).toStringList());
    bool accepted = false;
    if (!QMetaObject::invokeMethod(manager, "revokeUserAgreements", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, accepted), Q_ARG(QVariantMap, params),
                                   Q_ARG(QObject *, receiver),
                                   Q_ARG(QString, QStringLiteral("onRevokeUserAgreementsFinish")))) {
        receiver->dismiss();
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
    QVariantMap params;
    if (!paramsArgument(args, error, params))
        return 1;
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
