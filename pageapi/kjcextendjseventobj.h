/*
 * Adds four event methods to the member table of an extension object type T and implements them as
 * static handlers. A handler receives the object as an IJSExtentionObject, casts it to T, takes
 * the event host that eventHost caches and hands the call over, so no listener is stored here.
 * Without an event host it returns E_FAIL and does nothing else.
 */
#pragma once
// The four base event methods, registered after T's own: they go straight to the class's event host.
#include "kjcextendjsobj_eventbase.h"
#include "pageapi/values/kjsonvalue.h"

template <typename T> class KJCExtendJsEventObj : public KJCExtendJsObj_EventBase<T>
{
public:
    // Called by getMethodTable while T's table is empty. The descriptors are static, so pointers
    // to them stay valid after this returns, while the three pointer arrays last only for the
    // call. The count passed before an array has to equal its length: 3 for dispatch, whose last
    // entry stands for the remaining arguments.
    static void describeMembers(IJSMethodRegistry *registry, JsMethodCollection *collection)
    {
        T::registerMethods(registry, collection);
        static const JsArgDesc eventName{VT_BSTR, JsArgRequired, u"eventName", 0};
        static const JsArgDesc callback{VT_VARIANT, JsArgRequired, u"callback", 0};
        static const JsArgDesc optionalCallback{VT_VARIANT, JsArgOptional, u"callback", 0};
        static const JsArgDesc isInsidePlugin{VT_BOOL, JsArgOptional, u"isInsidePlugin", 0};
        static const JsArgDesc rest{VT_VARIANT, JsArgRest, nullptr, 0};
        const JsArgDesc *add[] = {&eventName, &callback};
        const JsArgDesc *remove[] = {&eventName, &optionalCallback};
        const JsArgDesc *dispatch[] = {&eventName, &isInsidePlugin, &rest};
        registry->addMethod(collection, u"addEventListener", 0, 0, 0, &addEventListener, 2, add);
        registry->addMethod(collection, u"removeEventListener", 0, 0, 0, &removeEventListener, 2, remove);
        registry->addMethod(collection, u"dispatchEvent", 0, 0, 0, &dispatchEvent, 3, dispatch);
        registry->addMethod(collection, u"getAllEventInfo", 0, 0, VT_SAFEARRAY, &getAllEventInfo, 0, nullptr);
    }

private:
    // Never past the host's count: a missing argument reads as VT_EMPTY.
    static KJSVariant argument(const JsArgs *args, std::int64_t index)
    {
        if (!args || !args->args || index >= args->count)
            return KJSVariant();
        return args->args[index];
    }

    static QString eventNameOf(const JsArgs *args)
    {
        // argument returns by value, so bstrValue works on this local and not on the host's
        // argument.
        KJSVariant name = argument(args, 0);
        return pageText(name.bstrValue());
    }

    static IJSEventHost *hostOf(IJSExtentionObject *object)
    {
        // The cast is unchecked: the object must really be a T, which holds when the handler is
        // reached through T's own table, since invoke passes its own this.
        return object ? static_cast<T *>(object)->eventHost() : nullptr;
    }

    static std::int32_t addEventListener(IJSExtentionObject *object, const JsCallContext *context,
                                         JsArgs *args, KJSVariant *, KJSVariant *error)
    {
        IJSEventHost *host = hostOf(object);
        if (!host)
            return E_FAIL;
        return host->addListener(eventNameOf(args), context, argument(args, 1), error);
    }

    static std::int32_t removeEventListener(IJSExtentionObject *object, const JsCallContext *context,
                                            JsArgs *args, KJSVariant *, KJSVariant *error)
    {
        IJSEventHost *host = hostOf(object);
        if (!host)
            return E_FAIL;
        // With the callback left out, the event host gets an empty variant in its place and
        // decides what that removes.
        return host->removeListener(eventNameOf(args), context, argument(args, 1), error);
    }

    // source starts as an empty context and takes the caller's unless the flag says false. A page
    // call with ("a") or ("a", true, 5) fires with the caller's context, one with ("a", false, 5)
    // with the empty one; the 5 is the only entry of rest in both longer calls.
    static std::int32_t dispatchEvent(IJSExtentionObject *object, const JsCallContext *context, JsArgs *args,
                                      KJSVariant *, KJSVariant *)
    {
        IJSEventHost *host = hostOf(object);
        if (!host)
            return E_FAIL;
        const QString name = eventNameOf(args);
        JsCallContext source;
        // Zero when args or its array is null, which keeps the flag read and the loop below from
        // dereferencing either.
        const std::int64_t count = args && args->args ? args->count : 0;
        if (count >= 2) {
            // Converted into a temporary: the argument's string belongs to the host's value and its guard.
            // A value that does not convert is not false.
            const VARIANT *flag = args->args[1].variant();
            bool inside = true;
            if (flag->vt == VT_BOOL) {
                inside = flag->boolVal != 0;
            } else {
                KJSVariant converted;
                if (SUCCEEDED(converted.changeType(VT_BOOL, flag)))
                    inside = converted.variant()->boolVal != 0;
            }
            if (inside && context)
                source = *context;
        } else if (context) {
            source = *context;
        }
        KJSVariantList rest;
        for (std::int64_t i = 2; i < count; ++i)
            rest.push_back(args->args[i]);
        host->fireEvent(name, &source, rest);
        return S_OK;
    }

    static std::int32_t getAllEventInfo(IJSExtentionObject *object, const JsCallContext *, JsArgs *,
                                        KJSVariant *result, KJSVariant *)
    {
        IJSEventHost *host = hostOf(object);
        if (!host)
            return E_FAIL;
        return host->getAllEvents(result);
    }
};
