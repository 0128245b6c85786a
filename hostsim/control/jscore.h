#pragma once
// Control API of the simulated JavaScript core: whether there is one, its method hook, what its registry
// and event hosts were told, and pages that hold extension objects.
#include "host/vrnjscore.h"
#include "hostsimglobal.h"
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace hostsim
{
HOSTSIM_API void setJsCoreAvailable(bool available);
enum class JsHookMode { Absent, ReplaceTable, KeepTable };
HOSTSIM_API void setJsMethodHook(JsHookMode mode);

struct JsArgInfo {
    int type = 0;
    int kind = 0;
    QString name; // null when the argument has none
};
struct JsMemberInfo {
    QString name;
    qint64 memberId = 0;
    int flags = 0;
    int returnType = 0;
    QVector<JsArgInfo> args;
};
// The rows of the last commit in registration order, and how many commits there were.
HOSTSIM_API QList<JsMemberInfo> jsCommittedMembers();
HOSTSIM_API int jsCommitCount();
HOSTSIM_API int jsClassIdsAllocated();
// What the table handed out was: "committed" or "replacement".
HOSTSIM_API QString jsOutputTable();
// Replacement tables the method hook handed out that nobody has dropped yet.
HOSTSIM_API int jsReplacementTablesHeld();
// "beforeCall <name>", "postCall", in order.
HOSTSIM_API QStringList jsCallLog();

struct JsRegisteredObject {
    IJSExtentionObject *object = nullptr;
    void *hostArg1 = nullptr;
    void *hostArg2 = nullptr;
    int reserved = -1;
};
// Objects the registry holds, oldest first; closeJsObjects closes the pages (objects and listeners go; a
// callback still held afterwards is a violation), as reset does.
HOSTSIM_API QList<JsRegisteredObject> jsRegisteredObjects();
HOSTSIM_API void closeJsObjects();
// Closes one page: the registry lets go of the object it made (null: none), its listeners go, and a callback
// it passed that is still held afterwards is a violation. Other pages stay as they are.
HOSTSIM_API void closeJsPage(const JsCallContext &page, IJSExtentionObject *object);

// Calls the member named name on object as the core would, by its member id; the arguments are JSON
// (strings, numbers, bools, null); a string "undefined" stays VT_EMPTY; {"hostString": text} is a string of
// the core's own kind 0x800D; {"byref": value} passes the host's own slot holding value by reference
// (VT_BYREF | VT_VARIANT), cleared when the call returns. error receives the error value.
HOSTSIM_API HRESULT jsInvoke(IJSExtentionObject *object, const JsCallContext &context, const QString &name,
                             const QList<QJsonValue> &args, QJsonValue *result = nullptr,
                             QJsonValue *error = nullptr);
// While on, the page keeps the value each jsInvoke returns until its page closes (closeJsObjects, reset).
HOSTSIM_API void jsKeepResults(bool keep);
// Calls a handler of the committed table directly, also with a null object.
HOSTSIM_API HRESULT jsCallHandler(const QString &name, IJSExtentionObject *object,
                                  const JsCallContext &context);
// The member id the core gave name, or -1.
HOSTSIM_API qint64 jsMemberId(const QString &name);

struct JsFiredEvent {
    int classId = -1;
    QString name;
    JsCallContext source;
    QList<QJsonValue> args;
};
HOSTSIM_API QList<JsFiredEvent> jsFiredEvents();
struct JsListenerCall {
    QString method; // "addListener" or "removeListener"
    QString name;
    JsCallContext context;
    int callbackType = 0;
};
HOSTSIM_API QList<JsListenerCall> jsListenerCalls();
struct JsCallbackCall {
    QString callback;
    QList<QJsonValue> args;
};
// Calls of page callbacks, oldest first. A page passes a callback as the JSON object {"function": name}.
HOSTSIM_API QList<JsCallbackCall> jsCallbackCalls();
// Runs inside every page callback call, with the callback's name (a test's action on re-entry).
HOSTSIM_API void setJsCallbackAction(std::function<void(const QString &)> action);
// The references others hold on the page callback named name (the core's own not counted), or -1.
HOSTSIM_API int jsCallbackReferences(const QString &name);
HOSTSIM_API int jsListenerCount(int classId);
// Faults of the core's peers: a callback released below zero or called after its last release.
HOSTSIM_API QStringList jsViolations();
// The event host of the class, as the module reads it.
HOSTSIM_API IJSEventHost *jsEventHost(int classId);
} // namespace hostsim
