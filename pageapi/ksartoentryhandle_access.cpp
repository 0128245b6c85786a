// The handle's access methods: the can-use check and its page report, the server check with its callback,
// and the verification page's own confirmation. Each check's answer goes to the receiver of its call.
#include "ksartoentryhandle.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/kusercertificationmanager.h"
#include "host/hostjsapiutil.h"
#include "kpageargs.h"
#include "kpagecallreceiver.h"
#include "module/ksartoentrylog.h"

using KPageArgs::HeldRef;
using KPageArgs::jsonArgument;
using KPageArgs::kFalse;
using KPageArgs::kTrue;
using KPageArgs::mapOf;
using KPageArgs::paramsArgument;
using KPageArgs::queryArgument;
using KPageArgs::setError;
using KPageArgs::setReturn;

std::int32_t KSartoEntryHandle::confirmAuthWidgetLoadSuccess(IJSExtentionObject *, const JsCallContext *,
                                                             JsArgs *, KJSVariant *result, KJSVariant *)
{
    if (KAuthPrivilegeWebWidget *dialog = KUserCertificationManager::instance()->authPrivilegeWidget())
        dialog->setHasExtensionApi(true);
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::checkAIAccess(IJSExtentionObject *object, const JsCallContext *context,
                                              JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    QVariantMap params;
    if (!paramsArgument(args, error, params))
        return 1;
    if (QObject *manager = entryManager()) {
        // The answer is the checkaiaccess event at the asking page's context.
        KPageCallReceiver *receiver = newReceiver(object, context);
        bool accepted = true;
        const bool invoked = QMetaObject::invokeMethod(manager, "checkAIAccess", Qt::DirectConnection,
                                                       Q_RETURN_ARG(bool, accepted),
                                                       Q_ARG(QVariantMap, params), Q_ARG(QObject *, receiver),
                                                       Q_ARG(QString, QStringLiteral("onCheckAIAccess")));
        connectManager(manager, SIGNAL(sigNotifyPrivilegeAuthDlgShow()),
                       SLOT(onNotifyPrivilegeAuthDlgShow()));
        if (!invoked) {
            receiver->dismiss();
            setReturn(result, kFalse);
            return 1;
        }
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::notifyCheckAIAccessResult(IJSExtentionObject *, const JsCallContext *,
                                                          JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    QVariantMap params;
    if (!paramsArgument(args, error, params))
        return 1;
    // The lookup enters "can_continue" without a value when the page left it out; the manager gets that.
    const bool bContinue = params[QStringLiteral("can_continue")].toBool();
    SARTO_INFO(QStringLiteral("notifyCheckAIAccessResult, bContinue:%1").arg(bContinue ? 1 : 0));
    if (QObject *manager = entryManager()) {
        if (!QMetaObject::invokeMethod(manager, "notifyCheckAIAccessResult", Qt::DirectConnection,
                                       Q_ARG(bool, bContinue), Q_ARG(QVariantMap, params))) {
            setReturn(result, kFalse);
            return 1;
        }
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::checkAIServerAccess(IJSExtentionObject *object, const JsCallContext *context,
                                                    JsArgs *args, KJSVariant *result, KJSVariant *)
{
    SARTO_INFO(QString());
    std::int32_t status = 1;
    QString text;
    HeldRef<IJSONValue> json(jsonArgument(args));
    const QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        text = QStringLiteral("empty Json");
    } else {
        HeldRef<IJSCallback> callback(queryArgument<IJSCallback>(args, 1, IID_IJSCallback));
        if (!callback) {
            text = QStringLiteral("callback is null");
        } else {
            QObject *manager = entryManager();
            if (!manager) {
                text = QStringLiteral("get ksartoentrylite plugin instance error");
            } else {
                connectManager(manager, SIGNAL(sigNotifyPrivilegeAuthDlgShow()),
                               SLOT(onNotifyPrivilegeAuthDlgShow()));
                // Each call's answer goes to the callback it came with.
                KPageCallReceiver *receiver = newReceiver(object, context);
                receiver->setServerCallback(callback.get());
                if (QMetaObject::invokeMethod(manager, "checkAIServerAccess", Qt::DirectConnection,
                                              Q_ARG(QVariantMap, params), Q_ARG(QObject *, receiver),
                                              Q_ARG(QString, QStringLiteral("onCheckAIServerAccess")))) {
                    status = 0;
                } else {
                    receiver->dismiss();
                    text = QStringLiteral("invoke checkAIServerAccess error");
                }
            }
        }
    }
    HostJsApiUtil::setRetVal(result, status == 1 ? kFalse : kTrue, text);
    return status;
}

std::int32_t KSartoEntryHandle::notifyCheckAIServerAccessResult(IJSExtentionObject *, const JsCallContext *,
                                                                JsArgs *args, KJSVariant *result,
                                                                KJSVariant *error)
{
    QVariantMap params;
    if (!paramsArgument(args, error, params))
        return 1;
    const bool isContinue = params[QStringLiteral("can_continue")].toBool();
    SARTO_INFO(QStringLiteral("notifyCheckAIServerAccessResult, isContinue:%1, msg:%2")
                   .arg(isContinue ? 1 : 0)
                   .arg(params.value(QStringLiteral("msg")).toString()));
    if (QObject *manager = entryManager()) {
        if (!QMetaObject::invokeMethod(manager, "notifyCheckAIServerAccessResult", Qt::DirectConnection,
                                       Q_ARG(bool, isContinue), Q_ARG(QVariantMap, params))) {
            setReturn(result, kFalse, QStringLiteral("invoke handleCheckAIServerResult error"));
            return 1;
        }
    }
    setReturn(result, kTrue);
    return 0;
}
