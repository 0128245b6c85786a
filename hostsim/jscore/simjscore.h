#pragma once
// The simulated JavaScript core: one object answering for the core, its class-id allocator, event-host
// factory, method registry and hook; what it was told is kept for the control API.
#include "host/vrnjscore.h"
#include "hostsim/control/jscore.h"
#include "simjscallback.h"
#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Held by unique_ptr below, so code that creates or destroys a SimJsCore needs the full class.
class SimJsEventHost;
class SimJsCallback;

class SimJsCore : public IVRNJSCore,
                  public IJSCallbackInvoker,
                  public IJSClassIdAllocator,
                  public IJSEventHostFactory,
                  public IJSMethodRegistry,
                  public IJSMethodHook
{
public:
    static SimJsCore &instance();
    void reset();
    // Closes every page: values it kept, its objects and its listeners go.
    void closePages();

    IJSCallbackInvoker *callbackInvoker() override { return this; }
    HRESULT invokeCallback(const JsCallContext *context, const KJSVariant *callback,
                           const KJSVariantList *arguments, int flags) override;
    static QJsonValue toJson(const KJSVariant &value);
    std::function<void(const QString &)> callbackAction;
    IJSClassIdAllocator *classIdAllocator() override { return this; }
    IJSEventHostFactory *eventHostFactory() override { return this; }
    IJSMethodRegistry *methodRegistry() override { return this; }
    // In Absent mode the module sees a core without any hook; in the others it gets one, which
    // replaces the table only in ReplaceTable mode.
    IJSMethodHook *methodHook() override { return hookMode == hostsim::JsHookMode::Absent ? nullptr : this; }

    int allocateClassId(int reserved) override;
    IJSEventHost *eventHostForClass(int classId) override;

    void registerInstance(IJSExtentionObject *object, void *hostArg1, void *hostArg2, int reserved) override;
    void postCall(const JsCallContext *context, KJSVariant *result, void *errorInfo) override;
    void commitMethods(JsMethodCollection *collection, JsMethodTable *table) override;
    HRESULT outputMethodTable(JsMethodTable *table, void *out) override;
    const JsMethodRecord *findMethod(JsMethodTable *table, std::int64_t memberId, int kind) override;
    void addMethod(JsMethodCollection *collection, const char16_t *name, int reserved, int flags,
                   int returnType, JsMethodHandler handler, int argCount,
                   const JsArgDesc *const *args) override;
    void dropCollection(JsMethodCollection *collection) override;
    void dropMethodTable(JsMethodTable *table) override;

    bool filterMethodTable(const QString &reserved, void *hostArg, JsMethodTable *table,
                           JsMethodTable **replacement) override;
    void beforeCall(const QString &reserved, const JsCallContext *context,
                    const JsMethodRecord *record) override;

    // A method as addMethod took it. args and argNames have equal length, and after the commit
    // each argument's name points into argNames, so an entry must not be copied or moved from then
    // on.
    struct Description {
        std::u16string name;
        int flags;
        int returnType;
        JsMethodHandler handler;
        std::vector<JsArgDesc> args;
        std::vector<std::u16string> argNames;
    };

    bool available = true;
    hostsim::JsHookMode hookMode = hostsim::JsHookMode::Absent;
    int commits = 0;
    int classIds = 0;
    QString output;
    QStringList callLog;
    QList<hostsim::JsMemberInfo> committed;
    QList<hostsim::JsRegisteredObject> objects;
    bool keepResults = false;
    std::list<KJSVariant> keptResults;
    QList<hostsim::JsFiredEvent> fired;
    QList<hostsim::JsListenerCall> listenerCalls;
    JsMethodTable *committedTable = nullptr;
    // What the hook's replacements copy; each one handed out is the caller's until it drops it.
    JsMethodTable replacementTable;
    std::set<JsMethodTable *> liveReplacements;
    // Kept for the process: the member table the module keeps points at these names and arguments.
    std::list<Description> kept;
    std::map<int, std::unique_ptr<SimJsEventHost>> eventHosts;
    QStringList violations;
    QList<hostsim::JsCallbackCall> callbackCalls;
    // An entry is erased only when its count is down to the core's own reference.
    std::map<QString, std::unique_ptr<SimJsCallback>> callbacks;
    SimJsCallback *callback(const QString &name);
};
