/*
 * Answers the host's calls on an extension object by looking member ids up in a table.
 * getMethodTable fills the table through T::describeMembers; invoke and the property calls then
 * search it for a record of the matching kind and run its handler with this object. The lookups do
 * not fill the table, so it has to be built before a member can be found. Objects of one T share
 * the table and the class id, while another T has its own pair.
 */
#pragma once
// An extension object's member table and its dispatch by member id. The class id and the table are the
// class's, made once per process; T supplies describeMembers (its own methods, then the base methods).
#include "kjcextentionobjbase.h"
#include "pageapi/values/kjsvariant.h"

template <typename T> class KJCExtendJsObj : public KJCExtentionObjBase
{
public:
    // The slot starts at -1 and keeps the first id allocated: if that is 7, later calls on any
    // object of T return 7 without asking the core. The id travels as an HRESULT, and E_FAIL is
    // negative, so it cannot be mistaken for a valid id. Without a core the slot stays at -1 and
    // the next call tries again.
    HRESULT getClassId() override
    {
        int &id = classIdSlot();
        if (id >= 0)
            return id;
        IVRNJSCore *core = ambrel::GetVRNJSCore();
        if (!core)
            return E_FAIL;
        id = core->classIdAllocator()->allocateClassId(0);
        return id;
    }

    HRESULT getMethodTable(void *hostArg, void *out) override
    {
        JsMethodTable &table = methodMap();
        IVRNJSCore *core = ambrel::GetVRNJSCore();
        if (!core)
            return E_FAIL;
        IJSMethodRegistry *registry = core->methodRegistry();
        // An empty member list marks a table not built yet; as long as it stays empty, each call
        // describes the members again.
        if (table.members.empty()) {
            JsMethodCollection collection;
            T::describeMembers(registry, &collection);
            registry->commitMethods(&collection, &table);
            registry->dropCollection(&collection);
        }
        if (IJSMethodHook *hook = core->methodHook()) {
            JsMethodTable *replacement = nullptr;
            if (hook->filterMethodTable(QString(), hostArg, &table, &replacement)) {
                // The hook makes a replacement for this one call.
                const HRESULT status = registry->outputMethodTable(replacement, out);
                // Only the replacement is dropped: table is static and serves later calls.
                registry->dropMethodTable(replacement);
                return status;
            }
        }
        return registry->outputMethodTable(&table, out);
    }

    HRESULT invoke(const JsCallContext *context, std::int64_t memberId, JsArgs *arguments, KJSVariant *result,
                   void *errorInfo, KJSVariant *error) override
    {
        IVRNJSCore *core = ambrel::GetVRNJSCore();
        if (!core)
            return E_FAIL;
        IJSMethodRegistry *registry = core->methodRegistry();
        const JsMethodRecord *record = registry->findMethod(&methodMap(), memberId, JsMemberMethod);
        // A member id the table lacks runs nothing; the host still gets its postCall.
        HRESULT status = DISP_E_MEMBERNOTFOUND;
        if (record && record->handler) {
            if (IJSMethodHook *hook = core->methodHook())
                hook->beforeCall(QString(), context, record);
            status = record->handler(this, context, arguments, result, error);
        }
        // Runs after the handler, so that it is given the result the handler wrote. The handler
        // gets error, while errorInfo goes only here.
        registry->postCall(context, result, errorInfo);
        return status;
    }

    HRESULT getProperty(const JsCallContext *context, std::int64_t memberId, void *errorInfo,
                        KJSVariant *result, KJSVariant *error) override
    {
        // A member that is not found still reaches postCall below, as in invoke; putProperty makes
        // no such call.
        const HRESULT status = invokeMember(context, memberId, JsMemberGet, result, error);
        IVRNJSCore *core = ambrel::GetVRNJSCore();
        if (!core)
            return E_FAIL;
        core->methodRegistry()->postCall(context, result, errorInfo);
        return status;
    }

    HRESULT putProperty(const JsCallContext *context, std::int64_t memberId, KJSVariant *value,
                        KJSVariant *error) override
    {
        return invokeMember(context, memberId, JsMemberPut, value, error);
    }

protected:
    static JsMethodTable &methodMap()
    {
        static JsMethodTable table;
        return table;
    }

private:
    static int &classIdSlot()
    {
        static int id = -1;
        return id;
    }

    // A property handler gets (value or result, error) where a method gets its arguments.
    HRESULT invokeMember(const JsCallContext *context, std::int64_t memberId, int kind, KJSVariant *a,
                         KJSVariant *b)
    {
        IVRNJSCore *core = ambrel::GetVRNJSCore();
        if (!core)
            return E_FAIL;
        const JsMethodRecord *record = core->methodRegistry()->findMethod(&methodMap(), memberId, kind);
        if (!record || !record->handler)
            return DISP_E_MEMBERNOTFOUND;
        if (IJSMethodHook *hook = core->methodHook())
            hook->beforeCall(QString(), context, record);
        // The single argument is the same variant as a: a put handler can read the value as
        // argument 0 or through its result parameter, and for a get both name the result to fill.
        JsArgs args{1, a};
        return record->handler(this, context, &args, a, b);
    }
};
