// The handle's page events: adding and removing listeners, and the manager's signals and answers that reach
// every listener of an event.
#include "ksartoentryhandle.h"
#include "host/hostjsapiutil.h"
#include "kjobjsartoentry.h"
#include "kpageargs.h"
#include "module/ksartoentrylog.h"
#include "pageapi/values/kjsonvalue.h"

using KPageArgs::argumentAt;
using KPageArgs::compactJson;
using KPageArgs::contextOf;
using KPageArgs::kNoPage;
using KPageArgs::kTrue;
using KPageArgs::setError;
using KPageArgs::setReturn;

void KSartoEntryHandle::fire(const char *eventName, const JsCallContext &context,
                             const KJSVariantList &arguments, bool toContext)
{
    const QString name = QString::fromLatin1(eventName);
    if (!m_eventHost) {
        SARTO_WARNING(QStringLiteral("no event host yet, %1 dropped").arg(name));
        return;
    }
    if (toContext)
        m_eventHost->fireEventToContext(name, &context, arguments);
    else
        m_eventHost->fireEvent(name, &context, arguments);
}

std::int32_t KSartoEntryHandle::listen(bool add, const char *eventName, const char *missingObjectText,
                                       IJSExtentionObject *object, const JsCallContext *context, JsArgs *args,
                                       KJSVariant *result, KJSVariant *error)
{
    if (!object) {
        if (missingObjectText)
            setError(error, QString::fromLatin1(missingObjectText));
        return 1;
    }
    const JsCallContext caller = contextOf(context);
    const QString name = QString::fromLatin1(eventName);
    if (IJSEventHost *host = static_cast<KJObjSartoEntry *>(object)->eventHost()) {
        const KJSVariant *callback = argumentAt(args, 0);
        const KJSVariant none;
        if (add)
            host->addListener(name, &caller, callback ? *callback : none, error);
        else
            host->removeListener(name, &caller, callback ? *callback : none, error);
    } else {
        SARTO_WARNING(QStringLiteral("no event host for %1").arg(name));
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::addEntryVisibleListener(IJSExtentionObject *object,
                                                        const JsCallContext *context, JsArgs *args,
                                                        KJSVariant *result, KJSVariant *error)
{
    return listen(true, "event.sartoentry.change", "empty addEntryVisibleListener obj", object, context, args,
                  result, error);
}

std::int32_t KSartoEntryHandle::removeEntryVisibleListener(IJSExtentionObject *object,
                                                           const JsCallContext *context, JsArgs *args,
                                                           KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.change", "empty removeEntryVisibleListener obj", object, context,
                  args, result, error);
}

std::int32_t KSartoEntryHandle::addHandleUserAitriggerListener(IJSExtentionObject *object,
                                                               const JsCallContext *context, JsArgs *args,
                                                               KJSVariant *result, KJSVariant *error)
{
    return listen(true, "event.sartoentry.handleuseraitrigger", "empty addHandleUserAitriggerListener obj",
                  object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::removeHandleUserAitriggerListener(IJSExtentionObject *object,
                                                                  const JsCallContext *context, JsArgs *args,
                                                                  KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.handleuseraitrigger",
                  "empty removeHandleUserAitriggerListener obj", object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::addCheckAIAccessListener(IJSExtentionObject *object,
                                                         const JsCallContext *context, JsArgs *args,
                                                         KJSVariant *result, KJSVariant *error)
{
    if (object)
        m_checkAccessContext = contextOf(context);
    return listen(true, "event.sartoentry.checkaiaccess", nullptr, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::removeCheckAIAccessListener(IJSExtentionObject *object,
                                                            const JsCallContext *context, JsArgs *args,
                                                            KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.checkaiaccess", nullptr, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::addAIBrandCfgMapListener(IJSExtentionObject *object,
                                                         const JsCallContext *context, JsArgs *args,
                                                         KJSVariant *result, KJSVariant *error)
{
    return listen(true, "event.sartoentry.aibrandcfgchange", nullptr, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::removeAIBrandCfgMapListener(IJSExtentionObject *object,
                                                            const JsCallContext *context, JsArgs *args,
                                                            KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.aibrandcfgchange", nullptr, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::addCotVisibleListener(IJSExtentionObject *object,
                                                      const JsCallContext *context, JsArgs *args,
                                                      KJSVariant *result, KJSVariant *error)
{
    const std::int32_t status = listen(true, "event.sartoentry.cotvisible", "empty addCotVisibleListener obj",
                                       object, context, args, result, error);
    if (status == 0)
        if (QObject *manager = entryManager())
            connectManager(manager, SIGNAL(sigCotVisible(bool, QString, std::pair<bool, bool> &)),
                           SLOT(onGetCotVisible(bool, QString, std::pair<bool, bool> &)));
    return status;
}

std::int32_t KSartoEntryHandle::removeCotVisibleListener(IJSExtentionObject *object,
                                                         const JsCallContext *context, JsArgs *args,
                                                         KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.cotvisible", "empty removeCotVisibleListener obj", object, context,
                  args, result, error);
}

void KSartoEntryHandle::onAIEntryVisibleChanged(const QString &entryId, bool visible)
{
    const QVariantMap payload{{"code", true},
                              {"errormsg", QString("")},
                              {"result", QVariantMap{{"entryId", entryId}, {"bVisible", visible}}}};
    KJSVariantList arguments(1);
    setPageString(arguments[0], compactJson(payload));
    fire("event.sartoentry.change", kNoPage, arguments, false);
}

void KSartoEntryHandle::onHandleUserAitrigger(bool ok)
{
    KJSVariantList arguments(1);
    makeReturnObject(arguments[0], 1, QString(), ok ? QStringLiteral("true") : QStringLiteral("false"));
    fire("event.sartoentry.handleuseraitrigger", kNoPage, arguments, false);
}

void KSartoEntryHandle::onCheckAIAccess(bool, const QVariantMap &result)
{
    const QVariantMap payload{{"code", true}, {"errormsg", QString("")}, {"result", result}};
    fire("event.sartoentry.checkaiaccess", m_checkAccessContext,
         KJSVariantList{HostJsApiUtil::ConvertQVariantToJSVariant(payload)}, true);
}

void KSartoEntryHandle::onAIBrandCfgMapChanged(const QVariantMap &brandMap)
{
    const QVariantMap payload{{"code", true}, {"errormsg", QString("")}, {"result", brandMap}};
    fire("event.sartoentry.aibrandcfgchange", m_checkAccessContext,
         KJSVariantList{HostJsApiUtil::ConvertQVariantToJSVariant(payload)}, true);
}

void KSartoEntryHandle::onGetCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &flags)
{
    const QVariantMap payload{{"bOK", ok},
                              {"intention_code", intentionCode},
                              {"has_reasoning_model", flags.first},
                              {"has_non_reasoning_model", flags.second}};
    KJSVariantList arguments(1);
    setPageString(arguments[0], compactJson(payload));
    // A code nobody asked for is entered with no page.
    const JsCallContext context = m_cotContexts[intentionCode];
    fire("event.sartoentry.cotvisible", context, arguments, false);
}

void KSartoEntryHandle::onNotifyPrivilegeAuthDlgShow()
{
    fire("event.sartoentry.notifyprivilegeauthdlgshow", kNoPage, KJSVariantList(), false);
}
