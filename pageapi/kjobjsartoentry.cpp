/*
 * Publishes the table of methods that pages can call, and creates and registers the object that
 * carries it. Each row ties a script name to flags, a return type, a handler and argument
 * descriptors; most handlers are instances of one template that forwards to the process-wide
 * KSartoEntryHandle, so the page object keeps no call state here. The object meets the handle at
 * both ends of its life: attachEventHost hands over the event host of the first object attached,
 * and the destructor makes the handle forget the callbacks stored for that object.
 */
#include "kjobjsartoentry.h"
#include "ksartoentryhandle.h"

namespace
{
constexpr int kJsonValue = VT_HOST_JSON;
constexpr int kMethodFlags = 0x40;
constexpr int kListenerFlags = 0x80000;

// Cleared by the first attach: the first object fixes the handle's event host for the process.
bool s_attachPending = true;

// One line of the method table. The args list only refers to its elements, so a Row is usable just
// as long as the array behind it, here until registerMethods returns.
struct Row {
    const char16_t *name;
    int flags;
    int returnType;
    JsMethodHandler handler;
    std::initializer_list<JsArgDesc> args;
};

// Each argument in the table is made through this helper, so all are registered as required; a row
// that needs an optional argument has to build its own JsArgDesc.
JsArgDesc arg(int type, const char16_t *name = nullptr)
{
    return JsArgDesc{type, JsArgRequired, name, 0};
}

// The registered handler of a page method: the handle operation of the same name on the instance.
template <std::int32_t (KSartoEntryHandle::*Method)(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                    KJSVariant *, KJSVariant *)>
std::int32_t onHandle(IJSExtentionObject *object, const JsCallContext *context, JsArgs *args,
                      KJSVariant *result, KJSVariant *error)
{
    // The method pointer is a template argument, so each instance is a plain function that fits
    // JsMethodHandler. Static handlers such as getEntryVisible go into the table directly and
    // fetch the instance themselves.
    return (KSartoEntryHandle::instance().*Method)(object, context, args, result, error);
}
} // namespace

void KJObjSartoEntry::registerMethods(IJSMethodRegistry *registry, JsMethodCollection *collection)
{
    using H = KSartoEntryHandle;
    // Unnamed descriptors shared by many rows; each row's list holds its own copy.
    const JsArgDesc json = arg(kJsonValue), variant = arg(VT_VARIANT), unknown = arg(VT_UNKNOWN),
                    text = arg(VT_BSTR);
    // Listener rows take one variant, which listen reads as argument 0. In rows with two arguments
    // the JSON comes first and the callback second, the indexes 0 and 1 that the handlers use.
    const Row rows[] = {
        {u"getEntryVisible", kMethodFlags, kJsonValue, &H::getEntryVisible, {json}},
        {u"handleUserAitrigger", kMethodFlags, kJsonValue, &onHandle<&H::handleUserAitrigger>, {json}},
        {u"addEntryVisibleListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::addEntryVisibleListener>,
         {variant}},
        {u"removeEntryVisibleListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::removeEntryVisibleListener>,
         {variant}},
        {u"addHandleUserAitriggerListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::addHandleUserAitriggerListener>,
         {variant}},
        {u"removeHandleUserAitriggerListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::removeHandleUserAitriggerListener>,
         {variant}},
        {u"checkAIAccess", kMethodFlags, kJsonValue, &onHandle<&H::checkAIAccess>, {json}},
        {u"addCheckAIAccessListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::addCheckAIAccessListener>,
         {variant}},
        {u"removeCheckAIAccessListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::removeCheckAIAccessListener>,
         {variant}},
        {u"notifyCheckAIAccessResult",
         kMethodFlags,
         kJsonValue,
         &onHandle<&H::notifyCheckAIAccessResult>,
         {json}},
        {u"confirmAuthWidgetLoadSuccess", kMethodFlags, kJsonValue, &H::confirmAuthWidgetLoadSuccess, {json}},
        {u"handleAIEntryTrigger", kMethodFlags, kJsonValue, &onHandle<&H::handleAIEntryTrigger>, {json}},
        {u"triggerZELSartoAI", kMethodFlags, kJsonValue, &onHandle<&H::triggerZELSartoAI>, {json}},
        {u"checkAIServerAccess",
         kMethodFlags,
         kJsonValue,
         &onHandle<&H::checkAIServerAccess>,
         {json, unknown}},
        {u"notifyCheckAIServerAccessResult",
         kMethodFlags,
         kJsonValue,
         &onHandle<&H::notifyCheckAIServerAccessResult>,
         {json}},
        {u"signPrivacyAgreement",
         kMethodFlags,
         kJsonValue,
         &onHandle<&H::signPrivacyAgreement>,
         {arg(kJsonValue, u"{protocols}"), arg(VT_VARIANT, u"callback")}},
        {u"getPrivacyAgreement",
         kMethodFlags,
         kJsonValue,
         &onHandle<&H::getPrivacyAgreement>,
         {arg(kJsonValue, u"{protocols}"), arg(VT_VARIANT, u"callback")}},
        {u"getInteranetDeepseekConfig",
         kMethodFlags,
         kJsonValue,
         &onHandle<&H::getInteranetDeepseekConfig>,
         {}},
        {u"getAIBrandCfgMap", kMethodFlags, kJsonValue, &onHandle<&H::getAIBrandCfgMap>, {}},
        {u"addAIBrandCfgMapListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::addAIBrandCfgMapListener>,
         {variant}},
        {u"removeAIBrandCfgMapListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::removeAIBrandCfgMapListener>,
         {variant}},
        {u"revokeUserAgreements",
         0,
         kJsonValue,
         &onHandle<&H::revokeUserAgreements>,
         {arg(kJsonValue, u"RequestArg"), arg(VT_VARIANT, u"CallBack")}},
        {u"hasEverRevokedAgreement", 0, kJsonValue, &onHandle<&H::hasEverRevokedAgreement>, {}},
        {u"setHasEverRevokedAgreement",
         0,
         kJsonValue,
         &onHandle<&H::setHasEverRevokedAgreement>,
         {arg(kJsonValue, u"{hasEverRevokedAgreement}")}},
        {u"addCotVisibleListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::addCotVisibleListener>,
         {variant}},
        {u"removeCotVisibleListener",
         kListenerFlags,
         VT_UNKNOWN,
         &onHandle<&H::removeCotVisibleListener>,
         {variant}},
        {u"getCotVisible", kMethodFlags, kJsonValue, &onHandle<&H::getCotVisible>, {text, text, text}},
    };
    for (const Row &row : rows) {
        // Three is the longest argument list, that of getCotVisible; a row with a fourth argument
        // needs a larger array, or the loop below writes past its end. For getAIBrandCfgMap count
        // stays 0.
        const JsArgDesc *descs[3] = {};
        int count = 0;
        for (const JsArgDesc &d : row.args)
            descs[count++] = &d;
        registry->addMethod(collection, row.name, 0, row.flags, row.returnType, row.handler, count, descs);
    }
}

// The registry lets go of a page's object when the page closes.
KJObjSartoEntry::~KJObjSartoEntry()
{
    // The handle only compares this address with the ones it stored. The call is static and does
    // nothing once the handle is gone, so an object may outlive it.
    KSartoEntryHandle::pageObjectGone(this);
}

HRESULT KJObjSartoEntry::attachEventHost()
{
    // Later attaches leave the handle's event host alone, so its own events keep going out through
    // the first one. Listener calls do not use that member: listen asks the calling object for its
    // event host.
    if (s_attachPending) {
        s_attachPending = false;
        KSartoEntryHandle::instance().m_eventHost = eventHost();
    }
    return S_OK;
}

HRESULT createExtensionObject(void *hostArg1, void *hostArg2)
{
    IVRNJSCore *core = ambrel::GetVRNJSCore();
    // Tested before anything is allocated, so the failure path has nothing to release.
    if (!core)
        return E_FAIL;
    auto *object = new KJObjSartoEntry;
    // Set before registration, so the flags are in place once the registry knows the object.
    object->setHostFlags(1);
    // The registry takes over the object's first reference.
    core->methodRegistry()->registerInstance(object, hostArg1, hostArg2, 0);
    return S_OK;
}
