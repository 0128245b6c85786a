#include "ksartoentryhandle.h"
#include "module/ksartoentrylog.h"
#include "pageapi/values/kjsonvalue.h"

KSartoEntryHandle &KSartoEntryHandle::instance()
{
    static KSartoEntryHandle handle;
    return handle;
}

namespace
{
std::int32_t notAvailable(KJSVariant *result)
{
    if (result)
        makeReturnObject(*result, VARIANT_FALSE, QStringLiteral("not available"), QString());
    return 1;
}
} // namespace

// Until the page methods have their bodies, each says so in the log and answers the failure object.
#define SARTO_PAGE_METHOD(name)                                                                              \
    std::int32_t KSartoEntryHandle::name(IJSExtentionObject *, const JsCallContext *, JsArgs *,              \
                                         KJSVariant *result, KJSVariant *)                                   \
    {                                                                                                        \
        SARTO_NOT_AVAILABLE();                                                                               \
        return notAvailable(result);                                                                         \
    }

SARTO_PAGE_METHOD(getEntryVisible)
SARTO_PAGE_METHOD(handleUserAitrigger)
SARTO_PAGE_METHOD(addEntryVisibleListener)
SARTO_PAGE_METHOD(removeEntryVisibleListener)
SARTO_PAGE_METHOD(addHandleUserAitriggerListener)
SARTO_PAGE_METHOD(removeHandleUserAitriggerListener)
SARTO_PAGE_METHOD(checkAIAccess)
SARTO_PAGE_METHOD(addCheckAIAccessListener)
SARTO_PAGE_METHOD(removeCheckAIAccessListener)
SARTO_PAGE_METHOD(notifyCheckAIAccessResult)
SARTO_PAGE_METHOD(confirmAuthWidgetLoadSuccess)
SARTO_PAGE_METHOD(handleAIEntryTrigger)
SARTO_PAGE_METHOD(triggerZELSartoAI)
SARTO_PAGE_METHOD(checkAIServerAccess)
SARTO_PAGE_METHOD(notifyCheckAIServerAccessResult)
SARTO_PAGE_METHOD(signPrivacyAgreement)
SARTO_PAGE_METHOD(getPrivacyAgreement)
SARTO_PAGE_METHOD(getInteranetDeepseekConfig)
SARTO_PAGE_METHOD(getAIBrandCfgMap)
SARTO_PAGE_METHOD(addAIBrandCfgMapListener)
SARTO_PAGE_METHOD(removeAIBrandCfgMapListener)
SARTO_PAGE_METHOD(revokeUserAgreements)
SARTO_PAGE_METHOD(hasEverRevokedAgreement)
SARTO_PAGE_METHOD(setHasEverRevokedAgreement)
SARTO_PAGE_METHOD(addCotVisibleListener)
SARTO_PAGE_METHOD(removeCotVisibleListener)
SARTO_PAGE_METHOD(getCotVisible)
