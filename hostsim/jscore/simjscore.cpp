/*
 * Simulates the script core that add-ins register with. An add-in collects method descriptions and
 * commits them to a table; the hostsim functions then play the page, turning JSON arguments into
 * VARIANTs, invoking objects and turning the results back. Event hosts keep listeners per class
 * and deliver fired events to page callbacks. All of this shares one SimJsCore, which also records
 * calls, events and reference-counting violations. Closing pages drops the core's own references
 * first, so whatever is still counted afterwards is held by someone else.
 */
#include "simjscore.h"
#include "host/hostjsapiutil.h"
#include "hostsim/simresetlist.h"
#include "pageapi/values/ijsonvalue.h"
#include "pageapi/values/kjsonvalue.h"
#include "simjscallback.h"
#include "simjseventhost.h"
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <memory>

namespace
{
const SimResetList::Entry joined([] { SimJsCore::instance().reset(); });

// Declared ahead because the member function below calls it before its body appears.
QJsonValue toJson(const KJSVariant &value);
} // namespace

QJsonValue SimJsCore::toJson(const KJSVariant &value)
{
    // The leading :: picks the file-local function; without it the member would call itself.
    return ::toJson(value);
}

namespace
{
QJsonValue toJson(const KJSVariant &value)
{
    if (value.vt() == VT_EMPTY)
        return QJsonValue(QJsonValue::Undefined);
    // Invalid stands for null as well as for unconvertible values, so vt decides. VT_NULL becomes
    // JSON null, while a page callback, VT_DISPATCH, becomes the text "<vt 0x9>".
    const QVariant v = HostJsApiUtil::ConvertJSVariantToQVariant(value.variant());
    return v.isValid() || value.vt() == VT_NULL ? QJsonValue::fromVariant(v)
                                                : QJsonValue(QString("<vt 0x%1>").arg(value.vt(), 0, 16));
}

// Builds an argument as a page would pass it. Besides plain JSON there are three special forms:
// the string "undefined" gives an empty value, {"hostString": "x"} gives a VT_HOST_STRING, and an
// object with a "function" member gives the callback of that name. They are recognized at the top
// level only, not inside arrays or other objects.
KJSVariant fromJson(const QJsonValue &json, const JsCallContext &page)
{
    KJSVariant v;
    VARIANT raw;
    VariantInit(&raw);
    if (json.isString()) {
        if (json.toString() == "undefined")
            return v;
        const QString text = json.toString();
        v.setString(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
        return v;
    }
    const QJsonObject object = json.toObject();
    // Needs exactly one member, so an object that merely includes hostString among others stays an
    // ordinary object.
    if (object.size() == 1 && object.value("hostString").isString()) {
        const QString text = object.value("hostString").toString();
        v.setString(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
        v.variant()->vt = VT_HOST_STRING; // the guard still owns the string
        return v;
    }
    if ((json.isObject() && !object.contains("function")) || json.isArray())
        return HostJsApiUtil::ConvertQVariantToJSVariant(json.toVariant());
    if (json.isObject()) {
        // A page function: the host hands it out as VT_DISPATCH.
        SimJsCallback *callback = SimJsCore::instance().callback(object.value("function").toString());
        // The first page to pass the callback stays its owner, even if another page passes it
        // later; closeJsPage relies on this.
        if (!callback->hasPage) {
            callback->hasPage = true;
            callback->page = page;
        }
        raw.vt = VT_DISPATCH;
        raw.punkVal = callback;
        // This reference belongs to the value returned; the core's own stays with the callbacks
        // map.
        raw.punkVal->AddRef();
    } else if (json.isBool()) {
        raw.vt = VT_BOOL;
        raw.boolVal = json.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (json.isDouble()) {
        // So 3 becomes VT_I4, while 2147483648 and 0.5 become VT_R8.
        const double d = json.toDouble();
        // A whole number in int's range is an int; anything else, as a page would have it, a double.
        if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::floor(d)) {
            raw.vt = VT_I4;
            raw.lVal = int(d);
        } else {
            raw.vt = VT_R8;
            raw.dblVal = d;
        }
    } else if (json.isNull()) {
        raw.vt = VT_NULL;
    }
    v.attach(raw);
    return v;
}
} // namespace

SimJsCore &SimJsCore::instance()
{
    static SimJsCore core;
    return core;
}

// Lets go of what the pages held: kept results, registered objects and listeners. Callbacks stay
// in their map so that their counts can still be examined.
void SimJsCore::closePages()
{
    keptResults.clear();
    // The list is emptied before any Release, so an object that calls back into the core while
    // being destroyed does not find itself registered.
    const auto held = objects;
    objects.clear();
    for (const auto &entry : held)
        entry.object->Release();
    for (auto &host : eventHosts)
        host.second->clearListeners();
}

// Clears recordings, scripted behaviour and page state. The commit and class id counters, the
// committed members and their table are kept, so an add-in that has already registered stays
// callable and its class ids are not handed out again.
void SimJsCore::reset()
{
    available = true;
    hookMode = hostsim::JsHookMode::Absent;
    output.clear();
    callLog.clear();
    fired.clear();
    listenerCalls.clear();
    callbackCalls.clear();
    callbackAction = nullptr;
    keepResults = false;
    // Must come before the callbacks are swept below, since results and listeners may hold
    // references that would keep them from being erased.
    closePages();
    for (JsMethodTable *table : liveReplacements)
        delete table;
    liveReplacements.clear();
    // A page callback somebody still holds stays; its page is gone, so a call to it is a violation.
    for (auto it = callbacks.begin(); it != callbacks.end();)
        it = it->second->refs() == 1 ? callbacks.erase(it) : std::next(it);
    // Cleared last, because the releases above can themselves record violations.
    violations.clear();
}

// Accepts a direct interface value or one reference to it, and rejects anything else with
// E_INVALIDARG. An object that is not a callback gives E_NOINTERFACE.
HRESULT SimJsCore::invokeCallback(const JsCallContext *, const KJSVariant *callback,
                                  const KJSVariantList *arguments, int)
{
    const VARIANT *raw = callback ? callback->variant() : nullptr;
    // The host follows a reference to the value it names.
    if (raw && raw->vt == (VT_BYREF | VT_VARIANT))
        raw = raw->pvarVal;
    if (!raw || (raw->vt != VT_DISPATCH && raw->vt != VT_UNKNOWN) || !raw->punkVal)
        return E_INVALIDARG;
    void *found = nullptr;
    if (FAILED(raw->punkVal->QueryInterface(IID_IJSCallback, &found)))
        return E_NOINTERFACE;
    auto *page = static_cast<IJSCallback *>(found);
    const HRESULT hr = page->invoke(arguments ? *arguments : KJSVariantList());
    // Gives back the reference from QueryInterface, which is held for the length of the call.
    page->Release();
    return hr;
}

// One name always maps to one object while it stays in the map, which lets removeListener match
// callbacks by pointer.
SimJsCallback *SimJsCore::callback(const QString &name)
{
    auto &cb = callbacks[name];
    if (!cb)
        cb.reset(new SimJsCallback(name));
    return cb.get();
}

int SimJsCore::allocateClassId(int)
{
    ++classIds;
    // With classIds at 0, the first id handed out is 7 and the next 8.
    return 6 + classIds;
}

IJSEventHost *SimJsCore::eventHostForClass(int classId)
{
    auto &host = eventHosts[classId];
    if (!host)
        host.reset(new SimJsEventHost(classId));
    return host.get();
}

void SimJsCore::registerInstance(IJSExtentionObject *object, void *hostArg1, void *hostArg2, int reserved)
{
    // No AddRef: the caller's reference passes to the core, and closePages or closeJsPage releases
    // it.
    objects.append({object, hostArg1, hostArg2, reserved});
}

void SimJsCore::postCall(const JsCallContext *, KJSVariant *, void *)
{
    callLog.append("postCall");
}

// Queues a description in the collection; nothing can be called until commitMethods. Names are
// copied into strings at once, with a null name stored as an empty one.
void SimJsCore::addMethod(JsMethodCollection *collection, const char16_t *name, int, int flags,
                          int returnType, JsMethodHandler handler, int argCount, const JsArgDesc *const *args)
{
    if (!collection->registryData)
        collection->registryData = new std::vector<Description>;
    auto *list = static_cast<std::vector<Description> *>(collection->registryData);
    Description d{name ? std::u16string(name) : std::u16string(), flags, returnType, handler, {}, {}};
    for (int i = 0; i < argCount; ++i) {
        // The copied descriptor still points at the caller's name; commitMethods redirects it to
        // the copy in argNames.
        d.args.push_back(*args[i]);
        d.argNames.push_back(args[i]->name ? std::u16string(args[i]->name) : std::u16string());
    }
    list->push_back(std::move(d));
}

void SimJsCore::dropCollection(JsMethodCollection *collection)
{
    delete static_cast<std::vector<Description> *>(collection->registryData);
    collection->registryData = nullptr;
}

// Moves the queued descriptions into the core and fills the table with records that point at them.
// A collection without descriptions still counts as a commit and leaves the list of committed
// members empty.
void SimJsCore::commitMethods(JsMethodCollection *collection, JsMethodTable *table)
{
    ++commits;
    committed.clear();
    committedTable = table;
    auto *list = static_cast<std::vector<Description> *>(collection->registryData);
    if (!list)
        return;
    table->handle = 0x5A5A0000u + quint64(commits);
    int position = 0;
    for (Description &d : *list) {
        // Records keep raw pointers to the names and arguments in kept, so its elements must
        // neither move nor go away while a table refers to them.
        kept.push_back(std::move(d));
        Description &k = kept.back();
        // Heap copies only: the module's own strings are gone after it unloads.
        for (std::size_t i = 0; i < k.args.size(); ++i)
            k.args[i].name = k.args[i].name ? k.argNames[i].c_str() : nullptr;
        // Ids run 1000, 1007, 1014 and so on, so a list position cannot pass for a member id.
        const std::int64_t id = 1000 + 7 * position++;
        table->members[id] = JsMethodRecord{
            k.name.c_str(), id,       k.flags, k.returnType, JsMemberMethod, std::int64_t(k.args.size()),
            k.args.data(),  k.handler};
        hostsim::JsMemberInfo info{pageText(k.name.c_str()), id, k.flags, k.returnType, {}};
        for (const JsArgDesc &a : k.args)
            info.args.append({a.type, a.kind, pageText(a.name)});
        committed.append(info);
    }
}

HRESULT SimJsCore::outputMethodTable(JsMethodTable *table, void *out)
{
    // Tested by pointer, so only tables handed out by filterMethodTable and not yet dropped count
    // as replacements.
    const bool replacement = liveReplacements.count(table) != 0;
    output = replacement ? "replacement" : table == committedTable ? "committed" : "other";
    // The core keeps what it was given: a replacement is the caller's to drop after this call.
    if (out)
        *static_cast<JsMethodTable **>(out) = replacement ? &replacementTable : table;
    return S_OK;
}

void SimJsCore::dropMethodTable(JsMethodTable *table)
{
    // Erasing doubles as the ownership check: a second drop of the same table finds nothing and is
    // recorded instead of deleting twice.
    if (liveReplacements.erase(table) == 0) {
        violations.append(QStringLiteral("dropMethodTable of a table the hook did not hand out"));
        return;
    }
    delete table;
}

const JsMethodRecord *SimJsCore::findMethod(JsMethodTable *table, std::int64_t memberId, int kind)
{
    if (!table)
        return nullptr;
    // The id alone is not enough; a record of another kind is treated as not found.
    const auto it = table->members.find(memberId);
    if (it == table->members.end() || it->second.kind != kind)
        return nullptr;
    return &it->second;
}

bool SimJsCore::filterMethodTable(const QString &, void *, JsMethodTable *, JsMethodTable **replacement)
{
    // Logged before the mode is checked, so the call shows even when no table is replaced. When
    // one is, the caller must give the copy back through dropMethodTable.
    callLog.append("filterMethodTable");
    if (hookMode != hostsim::JsHookMode::ReplaceTable)
        return false;
    *replacement = *liveReplacements.insert(new JsMethodTable(replacementTable)).first;
    return true;
}

void SimJsCore::beforeCall(const QString &, const JsCallContext *, const JsMethodRecord *record)
{
    callLog.append("beforeCall " + pageText(record ? record->name : nullptr));
}

HRESULT SimJsEventHost::addListener(const QString &eventName, const JsCallContext *context,
                                    const KJSVariant &callback, KJSVariant *)
{
    // Repeated registrations are not merged: adding the same callback twice makes one event call
    // it twice.
    SimJsCore::instance().listenerCalls.append({"addListener", eventName, *context, callback.vt()});
    // The value may refer to the caller's slot, which goes when the call returns.
    m_listeners.push_back({eventName, *context, callback.resolvedCopy()});
    return S_OK;
}

// An empty callback removes every listener of that name in that context; otherwise only entries
// with the same interface pointer go, duplicates included. The result is S_OK even when nothing
// matched.
HRESULT SimJsEventHost::removeListener(const QString &eventName, const JsCallContext *context,
                                       const KJSVariant &callback, KJSVariant *)
{
    SimJsCore::instance().listenerCalls.append({"removeListener", eventName, *context, callback.vt()});
    // Resolved like the stored copy, so that a reference and a direct value compare by the same
    // pointer.
    const KJSVariant resolved = callback.resolvedCopy();
    const VARIANT *wanted = resolved.variant();
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        const bool same = it->name == eventName && it->context == *context &&
                          (wanted->vt == VT_EMPTY || it->callback.variant()->punkVal == wanted->punkVal);
        it = same ? m_listeners.erase(it) : it + 1;
    }
    return S_OK;
}

void SimJsEventHost::fireEventToContext(const QString &eventName, const JsCallContext *target,
                                        const KJSVariantList &arguments)
{
    hostsim::JsFiredEvent event{m_classId, eventName, target ? *target : JsCallContext(), {}};
    for (const KJSVariant &a : arguments)
        event.args.append(toJson(a));
    // Recorded before delivery, so events without a listener are also seen and events fired from a
    // callback come after this one.
    SimJsCore::instance().fired.append(event);
    deliver(eventName, target, arguments);
}

// Our choice: {-1, -1} (or none) reaches every listener of the name, another context only its own.
void SimJsEventHost::deliver(const QString &eventName, const JsCallContext *target,
                             const KJSVariantList &arguments)
{
    const bool everyone = !target || *target == JsCallContext();
    // Works on a copy because a callback may add or remove listeners while it runs. One removed
    // during delivery is still called this time.
    const std::vector<Listener> listeners = m_listeners;
    for (const Listener &l : listeners) {
        if (l.name != eventName || (!everyone && !(l.context == *target)))
            continue;
        SimJsCore::instance().invokeCallback(&l.context, &l.callback, &arguments, 1);
    }
}

void SimJsEventHost::fireEvent(const QString &eventName, const JsCallContext *source,
                               const KJSVariantList &arguments)
{
    // The source is only recorded; it does not limit who receives the event.
    hostsim::JsFiredEvent event{m_classId, eventName, source ? *source : JsCallContext(), {}};
    for (const KJSVariant &a : arguments)
        event.args.append(toJson(a));
    SimJsCore::instance().fired.append(event);
    // fireEvent reaches every listener of the name, whatever the source.
    deliver(eventName, nullptr, arguments);
}

// Matches on context alone, whatever the event name.
void SimJsEventHost::removeListenersOf(const JsCallContext &page)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end();)
        it = it->context == page ? m_listeners.erase(it) : it + 1;
}

// Our choice: the names that have listeners, each once, in the order they were first listened to.
HRESULT SimJsEventHost::getAllEvents(KJSVariant *result)
{
    if (!result)
        return E_POINTER;
    QStringList names;
    for (const Listener &l : m_listeners)
        if (!names.contains(l.name))
            names.append(l.name);
    *result = HostJsApiUtil::ConvertQVariantToJSVariant(names);
    return S_OK;
}

IVRNJSCore *ambrel::GetVRNJSCore()
{
    SimJsCore &core = SimJsCore::instance();
    return core.available ? &core : nullptr;
}

void hostsim::setJsCoreAvailable(bool available)
{
    SimJsCore::instance().available = available;
}

void hostsim::setJsMethodHook(JsHookMode mode)
{
    SimJsCore::instance().hookMode = mode;
}

// Describes the latest commit only, as each one starts the list afresh.
QList<hostsim::JsMemberInfo> hostsim::jsCommittedMembers()
{
    return SimJsCore::instance().committed;
}

int hostsim::jsCommitCount()
{
    return SimJsCore::instance().commits;
}

int hostsim::jsClassIdsAllocated()
{
    return SimJsCore::instance().classIds;
}

QString hostsim::jsOutputTable()
{
    return SimJsCore::instance().output;
}

int hostsim::jsReplacementTablesHeld()
{
    return int(SimJsCore::instance().liveReplacements.size());
}

QStringList hostsim::jsCallLog()
{
    return SimJsCore::instance().callLog;
}

QList<hostsim::JsRegisteredObject> hostsim::jsRegisteredObjects()
{
    return SimJsCore::instance().objects;
}

// Closes everything and reports callbacks that outlive it. One of the references is the core's
// own, so a count of 3 is reported as held 2 times. The callbacks stay in the map.
void hostsim::closeJsObjects()
{
    SimJsCore &core = SimJsCore::instance();
    core.closePages();
    // The pages are closed: whatever still holds one of their callbacks holds it too long.
    for (const auto &entry : core.callbacks)
        if (entry.second->refs() != 1)
            core.violations.append(QString("callback %1 held %2 times after its page closed")
                                       .arg(entry.first)
                                       .arg(entry.second->refs() - 1));
}

// Closes a single page. Without an object, only its listeners and callbacks are dealt with.
void hostsim::closeJsPage(const JsCallContext &page, IJSExtentionObject *object)
{
    SimJsCore &core = SimJsCore::instance();
    for (int i = 0; object && i < core.objects.size(); ++i) {
        if (core.objects.at(i).object == object) {
            // Taken off the list before Release, so the object is no longer registered if that
            // destroys it.
            core.objects.removeAt(i);
            object->Release();
            break;
        }
    }
    // Listeners go first, since their references would otherwise be reported as callbacks held too
    // long.
    for (auto &host : core.eventHosts)
        host.second->removeListenersOf(page);
    for (auto it = core.callbacks.begin(); it != core.callbacks.end();) {
        SimJsCallback *callback = it->second.get();
        if (!callback->hasPage || !(callback->page == page)) {
            ++it;
            continue;
        }
        // A callback still held must stay in the map, because its holder has a raw pointer to it;
        // a later call or release then still reaches a live object.
        if (callback->refs() != 1) {
            core.violations.append(QString("callback %1 held %2 times after its page closed")
                                       .arg(it->first)
                                       .arg(callback->refs() - 1));
            ++it;
        } else {
            it = core.callbacks.erase(it);
        }
    }
}

void hostsim::jsKeepResults(bool keep)
{
    SimJsCore::instance().keepResults = keep;
}

// Gives the first committed member of that name, or -1 if there is none.
qint64 hostsim::jsMemberId(const QString &name)
{
    for (const auto &m : SimJsCore::instance().committed)
        if (m.name == name)
            return m.memberId;
    return -1;
}

// Calls an object as a page would. Arguments are converted in the page's context, so callbacks
// first seen here belong to that page. An unknown name is not stopped here; the object receives id
// -1.
HRESULT hostsim::jsInvoke(IJSExtentionObject *object, const JsCallContext &context, const QString &name,
                          const QList<QJsonValue> &args, QJsonValue *result, QJsonValue *errorOut)
{
    KJSVariantList values;
    // {"byref": value}: the host's own slot holding value, passed by reference for the call only.
    std::vector<std::unique_ptr<VARIANT>> hostSlots;
    for (const QJsonValue &a : args) {
        if (!a.isObject() || !a.toObject().contains("byref")) {
            values.push_back(fromJson(a, context));
            continue;
        }
        // Each slot is allocated on its own, so its address holds while the vector grows and
        // references already made stay valid.
        hostSlots.push_back(std::make_unique<VARIANT>());
        VariantInit(hostSlots.back().get());
        // detach moves the value into the slot, which must then be cleared by hand.
        fromJson(a.toObject().value("byref"), context).detach(hostSlots.back().get());
        VARIANT reference;
        VariantInit(&reference);
        reference.vt = VT_BYREF | VT_VARIANT;
        reference.pvarVal = hostSlots.back().get();
        KJSVariant value;
        value.attach(reference);
        values.push_back(std::move(value));
    }
    JsArgs jsArgs{std::int64_t(values.size()), values.data()};
    KJSVariant out, error;
    // A name such as "#1007" is taken as the raw id 1007, which allows calls to ids that were not
    // committed.
    const qint64 id = name.startsWith('#') ? name.mid(1).toLongLong() : jsMemberId(name);
    const HRESULT status = object->invoke(&context, id, &jsArgs, &out, nullptr, &error);
    if (result)
        *result = toJson(out);
    if (errorOut)
        *errorOut = toJson(error);
    // Comes after the JSON conversion because the value is moved away. Kept results hold their
    // references until the pages are closed.
    if (SimJsCore::instance().keepResults)
        SimJsCore::instance().keptResults.push_back(std::move(out));
    // The references go before the slots they point at. The slots then need VariantClear, as
    // freeing a VARIANT's memory does not release what it holds.
    values.clear();
    for (const auto &slot : hostSlots)
        VariantClear(slot.get());
    return status;
}

// Calls the handler from the committed table directly, without arguments and without going through
// the object's invoke. Before any commit it returns E_FAIL, and for an unknown name
// DISP_E_MEMBERNOTFOUND.
HRESULT hostsim::jsCallHandler(const QString &name, IJSExtentionObject *object, const JsCallContext &context)
{
    SimJsCore &core = SimJsCore::instance();
    if (!core.committedTable)
        return E_FAIL;
    const JsMethodRecord *record = core.findMethod(core.committedTable, jsMemberId(name), JsMemberMethod);
    if (!record)
        return DISP_E_MEMBERNOTFOUND;
    JsArgs none{0, nullptr};
    KJSVariant result, error;
    return record->handler(object, &context, &none, &result, &error);
}

QList<hostsim::JsFiredEvent> hostsim::jsFiredEvents()
{
    return SimJsCore::instance().fired;
}

QList<hostsim::JsListenerCall> hostsim::jsListenerCalls()
{
    return SimJsCore::instance().listenerCalls;
}

QList<hostsim::JsCallbackCall> hostsim::jsCallbackCalls()
{
    return SimJsCore::instance().callbackCalls;
}

void hostsim::setJsCallbackAction(std::function<void(const QString &)> action)
{
    SimJsCore::instance().callbackAction = std::move(action);
}

// Counts references other than the core's own, so 0 means nobody else holds the callback and -1
// means there is none of that name. It uses find because callback() would create one.
int hostsim::jsCallbackReferences(const QString &name)
{
    const auto &callbacks = SimJsCore::instance().callbacks;
    const auto it = callbacks.find(name);
    return it == callbacks.end() ? -1 : it->second->refs() - 1;
}

int hostsim::jsListenerCount(int classId)
{
    auto &hosts = SimJsCore::instance().eventHosts;
    // A class without an event host counts as 0, and asking does not create the host.
    const auto it = hosts.find(classId);
    return it == hosts.end() ? 0 : it->second->listenerCount();
}

QStringList hostsim::jsViolations()
{
    return SimJsCore::instance().violations;
}

// Unlike the count above, this creates the host if the class has none yet.
IJSEventHost *hostsim::jsEventHost(int classId)
{
    return SimJsCore::instance().eventHostForClass(classId);
}
