#pragma once
// The page handle: the one object behind the extension object's own page methods, and the event host the
// first attached object gave it, through which page events reach the pages.
#include "host/vrnjscore.h"

class KSartoEntryHandle
{
public:
    static KSartoEntryHandle &instance();

    IJSEventHost *m_eventHost = nullptr;

    // The own page methods, in registration order.
    static std::int32_t getEntryVisible(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                        KJSVariant *);
    static std::int32_t handleUserAitrigger(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                            KJSVariant *, KJSVariant *);
    static std::int32_t addEntryVisibleListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                KJSVariant *, KJSVariant *);
    static std::int32_t removeEntryVisibleListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                   KJSVariant *, KJSVariant *);
    static std::int32_t addHandleUserAitriggerListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                       KJSVariant *, KJSVariant *);
    static std::int32_t removeHandleUserAitriggerListener(IJSExtentionObject *, const JsCallContext *,
                                                          JsArgs *, KJSVariant *, KJSVariant *);
    static std::int32_t checkAIAccess(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                      KJSVariant *);
    static std::int32_t addCheckAIAccessListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                 KJSVariant *, KJSVariant *);
    static std::int32_t removeCheckAIAccessListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                    KJSVariant *, KJSVariant *);
    static std::int32_t notifyCheckAIAccessResult(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                  KJSVariant *, KJSVariant *);
    static std::int32_t confirmAuthWidgetLoadSuccess(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                     KJSVariant *, KJSVariant *);
    static std::int32_t handleAIEntryTrigger(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                             KJSVariant *, KJSVariant *);
    static std::int32_t triggerZELSartoAI(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                          KJSVariant *);
    static std::int32_t checkAIServerAccess(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                            KJSVariant *, KJSVariant *);
    static std::int32_t notifyCheckAIServerAccessResult(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                        KJSVariant *, KJSVariant *);
    static std::int32_t signPrivacyAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                             KJSVariant *, KJSVariant *);
    static std::int32_t getPrivacyAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                            KJSVariant *, KJSVariant *);
    static std::int32_t getInteranetDeepseekConfig(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                   KJSVariant *, KJSVariant *);
    static std::int32_t getAIBrandCfgMap(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                         KJSVariant *);
    static std::int32_t addAIBrandCfgMapListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                 KJSVariant *, KJSVariant *);
    static std::int32_t removeAIBrandCfgMapListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                    KJSVariant *, KJSVariant *);
    static std::int32_t revokeUserAgreements(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                             KJSVariant *, KJSVariant *);
    static std::int32_t hasEverRevokedAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                KJSVariant *, KJSVariant *);
    static std::int32_t setHasEverRevokedAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                   KJSVariant *, KJSVariant *);
    static std::int32_t addCotVisibleListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                              KJSVariant *, KJSVariant *);
    static std::int32_t removeCotVisibleListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                 KJSVariant *, KJSVariant *);
    static std::int32_t getCotVisible(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                      KJSVariant *);

private:
    KSartoEntryHandle() = default;
};
