// The handle's page events: adding and removing listeners, and the manager's signals: those that answer no
// page's call reach every listener of their event, a reasoning-display answer the page that asked.
#include "ksartoentryhandle.h"
#include "host/hostjsapiutil.h"
#include "kjobjsartoentry.h"
#include "kpageargs.h"
#include "kpagecallreceiver.h"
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

// A brand change answers no call: every listening page hears it.
void KSartoEntryHandle::onAIBrandCfgMapChanged(const QVariantMap &brandMap)
{
    const QVariantMap payload{{"code", true}, {"errormsg", QString("")}, {"result", brandMap}};
    fire("event.sartoentry.aibrandcfgchange", kNoPage,
         KJSVariantList{HostJsApiUtil::ConvertQVariantToJSVariant(payload)}, false);
}

void KSartoEntryHandle::onGetCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &flags)
{
    const QVariantMap payload{{"bOK", ok},
                              {"intention_code", intentionCode},
                              {"has_reasoning_model", flags.first},
                              {"has_non_reasoning_model", flags.second}};
    KJSVariantList arguments(1);
    setPageString(arguments[0], compactJson(payload));
    // The answer of the question asked first for the code goes to its page alone; one that answers no page's
    // question (the host's own) reaches every listener.
    for (KPageCallReceiver *receiver :
         findChildren<KPageCallReceiver *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (receiver->waitsForCotVisible(intentionCode)) {
            receiver->answerCotVisible(arguments);
            return;
        }
    }
    fire("event.sartoentry.cotvisible", kNoPage, arguments, false);
}

void KSartoEntryHandle::onNotifyPrivilegeAuthDlgShow()
{
    fire("event.sartoentry.notifyprivilegeauthdlgshow", kNoPage, KJSVariantList(), false);
}
