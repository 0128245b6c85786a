#pragma once
// The host's JavaScript core as add-ins see it: class ids, event hosts, the method registry, an optional
// method hook and the invoker of stored page callbacks. Page values are the add-in's types and only named.
#include "hostglobal.h"
#include "platform/oleauto.h"
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <map>

class KJSVariant;
class KJSVariantList;
struct IJSONValue;
struct IJSExtentionObject;

// The calling page; {-1, -1} is no page.
struct JsCallContext {
    std::int32_t page = -1;
    std::int64_t frame = -1;
};
static_assert(sizeof(JsCallContext) == 16 && offsetof(JsCallContext, frame) == 8, "the host's call context");
inline bool operator==(const JsCallContext &a, const JsCallContext &b)
{
    return a.page == b.page && a.frame == b.frame;
}

struct JsArgs {
    std::int64_t count;
    KJSVariant *args; // count values of 40 bytes each
};
static_assert(offsetof(JsArgs, args) == 8, "a count, then the arguments");

enum JsArgKind : std::int32_t { JsArgRequired = 0, JsArgOptional = 1, JsArgRest = 2 };

struct JsArgDesc {
    std::int32_t type; // a VARTYPE, or 0x8004 for the host JSON value
    std::int32_t kind;
    const char16_t *name;
    std::int64_t zero;
};
static_assert(sizeof(JsArgDesc) == 24, "the host's argument description");

using JsMethodHandler = std::int32_t (*)(IJSExtentionObject *object, const JsCallContext *context,
                                         JsArgs *arguments, KJSVariant *result, KJSVariant *error);

enum JsMemberKind : int { JsMemberMethod = 0, JsMemberGet = 1, JsMemberPut = 2 };

// What findMethod answers for a member id; the host reads the handler as the eighth field.
struct JsMethodRecord {
    const char16_t *name;
    std::int64_t memberId;
    std::int64_t flags;
    std::int64_t returnType;
    std::int64_t kind;
    std::int64_t argCount;
    const JsArgDesc *args;
    JsMethodHandler handler;
};
static_assert(offsetof(JsMethodRecord, handler) == 7 * sizeof(void *), "the handler is the eighth field");

// The member table a class keeps for the process: the host's handle and the records by member id.
struct JsMethodTable {
    std::uint64_t handle = 0;
    std::map<std::int64_t, JsMethodRecord> members;
};

// Member descriptions collected before a commit; the registry owns what it puts in.
struct JsMethodCollection {
    void *registryData = nullptr;
};

struct HOST_API IJSClassIdAllocator {
    virtual int allocateClassId(int reserved) = 0;

protected:
    ~IJSClassIdAllocator() = default;
};

struct HOST_API IJSEventHost {
    virtual HRESULT addListener(const QString &eventName, const JsCallContext *context,
                                const KJSVariant &callback, KJSVariant *error) = 0;
    virtual HRESULT removeListener(const QString &eventName, const JsCallContext *context,
                                   const KJSVariant &callback, KJSVariant *error) = 0;
    virtual void fireEvent(const QString &eventName, const JsCallContext *source,
                           const KJSVariantList &arguments) = 0;
    virtual void fireEventToContext(const QString &eventName, const JsCallContext *target,
                                    const KJSVariantList &arguments) = 0;
    virtual HRESULT getAllEvents(KJSVariant *result) = 0;

protected:
    ~IJSEventHost() = default;
};

struct HOST_API IJSEventHostFactory {
    virtual IJSEventHost *eventHostForClass(int classId) = 0;

protected:
    ~IJSEventHostFactory() = default;
};

struct HOST_API IJSMethodRegistry {
    virtual void registerInstance(IJSExtentionObject *object, void *hostArg1, void *hostArg2,
                                  int reserved) = 0;
    virtual void postCall(const JsCallContext *context, KJSVariant *result, void *errorInfo) = 0;
    virtual void commitMethods(JsMethodCollection *collection, JsMethodTable *table) = 0;
    virtual HRESULT outputMethodTable(JsMethodTable *table, void *out) = 0;
    virtual const JsMethodRecord *findMethod(JsMethodTable *table, std::int64_t memberId, int kind) = 0;
    virtual void addMethod(JsMethodCollection *collection, const char16_t *name, int reserved, int flags,
                           int returnType, JsMethodHandler handler, int argCount,
                           const JsArgDesc *const *args) = 0;
    // Frees what addMethod put into a collection.
    virtual void dropCollection(JsMethodCollection *collection) = 0;
    // Frees a replacement table the method hook handed out, once it has been output.
    virtual void dropMethodTable(JsMethodTable *table) = 0;

protected:
    ~IJSMethodRegistry() = default;
};

struct HOST_API IJSMethodHook {
    virtual bool filterMethodTable(const QString &reserved, void *hostArg, JsMethodTable *table,
                                   JsMethodTable **replacement) = 0;
    virtual void beforeCall(const QString &reserved, const JsCallContext *context,
                            const JsMethodRecord *record) = 0;

protected:
    ~IJSMethodHook() = default;
};

// {5E8C45A0-D10E-4000-9135-20C4362410DC}: a page function, stored as VT_DISPATCH.
constexpr IID IID_IJSCallback = {
    0x5E8C45A0, 0xD10E, 0x4000, {0x91, 0x35, 0x20, 0xC4, 0x36, 0x24, 0x10, 0xDC}};

struct HOST_API IJSCallback : IUnknown {
    virtual HRESULT invoke(const KJSVariantList &arguments) = 0;

protected:
    ~IJSCallback() = default;
};

struct HOST_API IJSCallbackInvoker {
    virtual HRESULT invokeCallback(const JsCallContext *context, const KJSVariant *callback,
                                   const KJSVariantList *arguments, int flags) = 0;

protected:
    ~IJSCallbackInvoker() = default;
};

struct HOST_API IVRNJSCore {
    virtual IJSCallbackInvoker *callbackInvoker() = 0;
    virtual IJSClassIdAllocator *classIdAllocator() = 0;
    virtual IJSEventHostFactory *eventHostFactory() = 0;
    virtual IJSMethodRegistry *methodRegistry() = 0;
    virtual IJSMethodHook *methodHook() = 0;

protected:
    ~IVRNJSCore() = default;
};

// {42710844-66D0-463E-93F0-C1C282FD986D}
constexpr IID IID_IJSExtentionObject = {
    0x42710844, 0x66D0, 0x463E, {0x93, 0xF0, 0xC1, 0xC2, 0x82, 0xFD, 0x98, 0x6D}};

struct HOST_API IJSExtentionObject : IUnknown {
    static const IID &iid() { return IID_IJSExtentionObject; }
    virtual ~IJSExtentionObject() = default;
    virtual HRESULT getClassId() = 0;
    virtual HRESULT getProperty(const JsCallContext *context, std::int64_t memberId, void *errorInfo,
                                KJSVariant *result, KJSVariant *error) = 0;
    virtual HRESULT putProperty(const JsCallContext *context, std::int64_t memberId, KJSVariant *value,
                                KJSVariant *error) = 0;
    virtual HRESULT invoke(const JsCallContext *context, std::int64_t memberId, JsArgs *arguments,
                           KJSVariant *result, void *errorInfo, KJSVariant *error) = 0;
    virtual HRESULT getMethodTable(void *hostArg, void *out) = 0;
    virtual std::int64_t getHostValue() = 0;
    virtual HRESULT attachEventHost() = 0;
    virtual void setHostValue(std::int64_t value) = 0;
    virtual void getHostFlags(std::int32_t *out) = 0;
    virtual void setHostFlags(std::int32_t flags) = 0;
};

namespace ambrel
{
// The JS core of the process, or null when the host runs without one.
HOST_API IVRNJSCore *GetVRNJSCore();
} // namespace ambrel
