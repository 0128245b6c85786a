/*
 * Drives the page-facing extension object through a simulated script core and checks what the core
 * sees: registration, the member table, call hooks, return codes and listener traffic. Most cases
 * create an object through the factory, have its members committed, then call them by name as a
 * page would and read back the events, listener calls and callbacks the simulator recorded.
 * Objects belong to the simulator's registry, so cases borrow plain pointers. The class id, the
 * member table and KSartoEntryHandle's event host are shared between objects. Around every case,
 * live string and JSON value counts are compared, so a leak or a double free fails even a case
 * that does not look for one.
 */
#include "hostsim/control/jscore.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "pageapi/kjobjsartoentry.h"
#include "pageapi/ksartoentryhandle.h"
#include "pageapi/values/kjsonvalue.h"
#include "platform/oleautocounts.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/pagetexts.h"
#include <QJsonArray>
#include <QJsonObject>

using hostsim::JsHookMode;

// QTest::addColumn and QFETCH carry their values in a QVariant, which needs these types declared
// as metatypes.
Q_DECLARE_METATYPE(QList<QJsonValue>)
Q_DECLARE_METATYPE(JsCallContext)
Q_DECLARE_METATYPE(hostsim::JsHookMode)

namespace
{
// The second number does not fit in 32 bits, so a context narrowed on its way through the object
// would no longer compare equal.
const JsCallContext kPage{3, 0x1234567890LL};
// Stands for a call tied to no page. dispatchEvent is expected to fire with this source when its
// second argument counts as false.
const JsCallContext kNoPage{-1, -1};

// Creates an object through the factory and returns it only if the call succeeded and the registry
// grew by exactly one; otherwise null. The pointer is borrowed: the registry keeps the only
// reference, so callers must not release it.
IJSExtentionObject *makeObject(void *arg1 = nullptr, void *arg2 = nullptr)
{
    const int before = hostsim::jsRegisteredObjects().size();
    if (createExtensionObject(arg1, arg2) != S_OK || hostsim::jsRegisteredObjects().size() != before + 1)
        return nullptr;
    return hostsim::jsRegisteredObjects().last().object;
}

// Asks for the method table with both outputs null, purely for the side effect: the first request
// commits the members. Cases that call members by name or read the committed list start from here.
IJSExtentionObject *committedObject()
{
    IJSExtentionObject *object = makeObject();
    if (object)
        object->getMethodTable(nullptr, nullptr);
    return object;
}
} // namespace

class TestExtensionObject : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void withoutCore();
    void factory();
    void objectsShareClassAndTable();
    void memberTable();
    void methodHook_data();
    void methodHook();
    void invokeOrder();
    void unknownMemberId();
    void baseMethods_data();
    void baseMethods();
    void listenersGetTheirEvents();
    void eventNameAsWritten_data();
    void eventNameAsWritten();
    void listenerPassedByReference_data();
    void listenerPassedByReference();
    void pagesCloseOneAtATime();
    void baseMethodsWithoutEventHost();

private:
    // Live counts at the start of a case. Comparing against them, and not against zero, keeps
    // strings that were alive before the case out of the result.
    oleauto::LiveCounts m_baseline;
};

// Qt Test runs this before each case and before each data row. The baseline is taken last, so
// whatever the reset creates or frees is not charged to the case.
void TestExtensionObject::init()
{
    hostsim::reset();
    oleauto::setStrict(true);
    oleauto::clearViolations();
    m_baseline = oleauto::liveCounts();
}

void TestExtensionObject::cleanup()
{
    // The registered objects go first: what they and their listeners still hold would otherwise
    // count as leaked in the comparisons below.
    hostsim::closeJsObjects();
    QCOMPARE(hostsim::jsViolations(), QStringList());
    const auto now = oleauto::liveCounts();
    QCOMPARE(now.strings, m_baseline.strings);
    QCOMPARE(now.jsonValues, m_baseline.jsonValues);
    QCOMPARE(oleauto::violations(), std::vector<std::string>());
}

// Without a core, creation fails and leaves nothing in the registry, and an object made by hand
// answers E_FAIL until a core turns up.
void TestExtensionObject::withoutCore()
{
    hostsim::setJsCoreAvailable(false);
    QCOMPARE(createExtensionObject(nullptr, nullptr), E_FAIL);
    QVERIFY(hostsim::jsRegisteredObjects().isEmpty());

    // The factory refuses to make an object here, so it is built directly. The case therefore owns
    // the reference and must release it itself.
    auto *object = new KJObjSartoEntry;
    KJSVariant result, error;
    JsArgs none{0, nullptr};
    QCOMPARE(object->getClassId(), E_FAIL);
    QCOMPARE(object->getMethodTable(nullptr, nullptr), E_FAIL);
    QCOMPARE(object->invoke(&kPage, 1000, &none, &result, nullptr, &error), E_FAIL);
    QCOMPARE(object->getProperty(&kPage, 1000, nullptr, &result, &error), E_FAIL);
    QCOMPARE(object->putProperty(&kPage, 1000, &result, &error), E_FAIL);
    QVERIFY(!object->eventHost());
    // Attaching reports success even though there is no event host to attach; the handle's pointer
    // simply stays null.
    QCOMPARE(object->attachEventHost(), S_OK);
    QVERIFY(!KSartoEntryHandle::instance().m_eventHost);
    // Nothing was stored: the core that comes later gives the class its id.
    hostsim::setJsCoreAvailable(true);
    QCOMPARE(object->getClassId(), HRESULT(7));
    // Zero means this was the last reference: the object never entered the registry, so nobody
    // else holds one.
    QCOMPARE(object->Release(), ULONG(0));
}

// Covers what the factory hands to the core and the object's small host-side accessors. Two
// different addresses are passed so that swapped arguments would show.
void TestExtensionObject::factory()
{
    int first = 0, second = 0;
    IJSExtentionObject *object = makeObject(&first, &second);
    QVERIFY(object);
    const auto registered = hostsim::jsRegisteredObjects().last();
    QCOMPARE(registered.hostArg1, static_cast<void *>(&first));
    QCOMPARE(registered.hostArg2, static_cast<void *>(&second));
    QCOMPARE(registered.reserved, 0);
    // Starts at a value the object does not report, so the 1 below must have been written by the
    // call. The null call after it only has to return without writing.
    std::int32_t flags = -1;
    object->getHostFlags(&flags);
    QCOMPARE(flags, 1);
    object->getHostFlags(nullptr);
    QCOMPARE(object->getHostValue(), std::int64_t(0));
    object->setHostValue(42);
    QCOMPARE(object->getHostValue(), std::int64_t(42));

    void *out = nullptr;
    QCOMPARE(object->QueryInterface(IID_IJSExtentionObject, &out), S_OK);
    QCOMPARE(out, static_cast<void *>(object));
    // The successful query added a reference; releasing it leaves the one held by the registry.
    QCOMPARE(object->Release(), ULONG(1));
    // The out pointer still holds the object from the query above, so finding it null afterwards
    // proves that a failed query clears it.
    QCOMPARE(object->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    QVERIFY(!out);
    // The registry holds the only reference; closing the page releases it (LSan sees a leak otherwise).
}

// The class id and the method table are made once per class: the second object gets the same id
// and the same table pointer, and the commit count stays at 1.
void TestExtensionObject::objectsShareClassAndTable()
{
    IJSExtentionObject *a = makeObject();
    IJSExtentionObject *b = makeObject();
    QCOMPARE(a->getClassId(), b->getClassId());
    QCOMPARE(hostsim::jsClassIdsAllocated(), 1);
    JsMethodTable *tableA = nullptr, *tableB = nullptr;
    QCOMPARE(a->getMethodTable(nullptr, &tableA), S_OK);
    QCOMPARE(b->getMethodTable(nullptr, &tableB), S_OK);
    QCOMPARE(tableA, tableB);
    QCOMPARE(hostsim::jsCommitCount(), 1);

    QCOMPARE(a->attachEventHost(), S_OK);
    QCOMPARE(KSartoEntryHandle::instance().m_eventHost, hostsim::jsEventHost(a->getClassId()));
    // Only the first attach stores: a later object leaves the handle's event host as it is.
    KSartoEntryHandle::instance().m_eventHost = nullptr;
    QCOMPARE(b->attachEventHost(), S_OK);
    QVERIFY(!KSartoEntryHandle::instance().m_eventHost);
}

// Pins the whole table the page sees, in order: adding, removing, renaming or moving a member, or
// changing its flags, return type or arguments, must be matched by a row here.
void TestExtensionObject::memberTable()
{
    QVERIFY(committedObject());
    const auto members = hostsim::jsCommittedMembers();
    const int json = 0x8004, unk = VT_UNKNOWN, var = VT_VARIANT, str = VT_BSTR;
    // One expected member. The flags and type codes are kept as plain ints, to be compared
    // directly with what the core recorded.
    struct Golden {
        const char *name;
        int flags;
        int returns;
        QVector<hostsim::JsArgInfo> args;
    };
    const QVector<hostsim::JsArgInfo> oneJson{{json, 0, QString()}}, oneVariant{{var, 0, QString()}}, none;
    const QVector<hostsim::JsArgInfo> protocols{{json, 0, "{protocols}"}, {var, 0, "callback"}};
    const QList<Golden> golden = {
        {"getEntryVisible", 0x40, json, oneJson},
        {"handleUserAitrigger", 0x40, json, oneJson},
        {"addEntryVisibleListener", 0x80000, unk, oneVariant},
        {"removeEntryVisibleListener", 0x80000, unk, oneVariant},
        {"addHandleUserAitriggerListener", 0x80000, unk, oneVariant},
        {"removeHandleUserAitriggerListener", 0x80000, unk, oneVariant},
        {"checkAIAccess", 0x40, json, oneJson},
        {"addCheckAIAccessListener", 0x80000, unk, oneVariant},
        {"removeCheckAIAccessListener", 0x80000, unk, oneVariant},
        {"notifyCheckAIAccessResult", 0x40, json, oneJson},
        {"confirmAuthWidgetLoadSuccess", 0x40, json, oneJson},
        {"handleAIEntryTrigger", 0x40, json, oneJson},
        {"triggerZELSartoAI", 0x40, json, oneJson},
        {"checkAIServerAccess", 0x40, json, {{json, 0, QString()}, {unk, 0, QString()}}},
        {"notifyCheckAIServerAccessResult", 0x40, json, oneJson},
        {"signPrivacyAgreement", 0x40, json, protocols},
        {"getPrivacyAgreement", 0x40, json, protocols},
        {"getInteranetDeepseekConfig", 0x40, json, none},
        {"getAIBrandCfgMap", 0x40, json, none},
        {"addAIBrandCfgMapListener", 0x80000, unk, oneVariant},
        {"removeAIBrandCfgMapListener", 0x80000, unk, oneVariant},
        {"revokeUserAgreements", 0, json, {{json, 0, "RequestArg"}, {var, 0, "CallBack"}}},
        {"hasEverRevokedAgreement", 0, json, none},
        {"setHasEverRevokedAgreement", 0, json, {{json, 0, "{hasEverRevokedAgreement}"}}},
        {"addCotVisibleListener", 0x80000, unk, oneVariant},
        {"removeCotVisibleListener", 0x80000, unk, oneVariant},
        {"getCotVisible", 0x40, json, {{str, 0, QString()}, {str, 0, QString()}, {str, 0, QString()}}},
        {"addEventListener", 0, 0, {{str, 0, "eventName"}, {var, 0, "callback"}}},
        {"removeEventListener", 0, 0, {{str, 0, "eventName"}, {var, 1, "callback"}}},
        {"dispatchEvent", 0, 0, {{str, 0, "eventName"}, {VT_BOOL, 1, "isInsidePlugin"}, {var, 2, QString()}}},
        {"getAllEventInfo", 0, VT_SAFEARRAY, none},
    };
    // A failed QCOMPARE returns from the function, so a length mismatch stops here before the loop
    // can index past the shorter list. The argument counts below are guarded the same way.
    QCOMPARE(members.size(), golden.size());
    for (int i = 0; i < golden.size(); ++i) {
        const auto &m = members.at(i);
        const auto &g = golden.at(i);
        QCOMPARE(m.name, QString(g.name));
        QCOMPARE(m.flags, g.flags);
        QCOMPARE(m.returnType, g.returns);
        QCOMPARE(m.args.size(), g.args.size());
        for (int a = 0; a < g.args.size(); ++a) {
            QCOMPARE(m.args.at(a).type, g.args.at(a).type);
            QCOMPARE(m.args.at(a).kind, g.args.at(a).kind);
            QCOMPARE(m.args.at(a).name, g.args.at(a).name);
            // A null QString compares equal to an empty one, so the line above cannot tell an
            // argument without a name from one named "". This comparison can.
            QCOMPARE(m.args.at(a).name.isNull(), g.args.at(a).name.isNull());
        }
    }
}

// One row per hook state: which table the core ends up with, and whether the hook was consulted at
// all. Only a hook that answers true changes the table handed out.
void TestExtensionObject::methodHook_data()
{
    QTest::addColumn<JsHookMode>("mode");
    QTest::addColumn<QString>("handedOut");
    QTest::addColumn<bool>("asked");
    QTest::newRow("no hook") << JsHookMode::Absent << "committed" << false;
    QTest::newRow("hook answers false") << JsHookMode::KeepTable << "committed" << true;
    QTest::newRow("hook answers true") << JsHookMode::ReplaceTable << "replacement" << true;
}

void TestExtensionObject::methodHook()
{
    QFETCH(JsHookMode, mode);
    QFETCH(QString, handedOut);
    QFETCH(bool, asked);
    // The hook has to be in place before the table is first requested, which is why this case uses
    // makeObject(): committedObject() would already have asked.
    hostsim::setJsMethodHook(mode);
    IJSExtentionObject *object = makeObject();
    QCOMPARE(object->getMethodTable(nullptr, nullptr), S_OK);
    QCOMPARE(hostsim::jsOutputTable(), handedOut);
    QCOMPARE(hostsim::jsCallLog().contains("filterMethodTable"), asked);
    // The members are committed once whatever the hook answers; a replacement does not take the
    // place of the commit.
    QCOMPARE(hostsim::jsCommitCount(), 1);
    // A replacement is made for the one call and dropped after it.
    QCOMPARE(hostsim::jsReplacementTablesHeld(), 0);
    QCOMPARE(hostsim::jsViolations(), QStringList());
}

// The hooks run around the handler, and the closing one runs even when the handler fails.
void TestExtensionObject::invokeOrder()
{
    IJSExtentionObject *object = committedObject();
    // Set after the commit, so the table request leaves no filterMethodTable entry in the log,
    // which is compared as a whole below.
    hostsim::setJsMethodHook(JsHookMode::KeepTable);
    QJsonValue result;
    // The handler's status reaches the host unchanged.
    QCOMPARE(hostsim::jsInvoke(object, kPage, "getEntryVisible", {"no object"}, &result), E_FAIL);
    QCOMPARE(hostsim::jsCallLog(), (QStringList{"beforeCall getEntryVisible", "postCall"}));
}

void TestExtensionObject::unknownMemberId()
{
    IJSExtentionObject *object = committedObject();
    hostsim::setJsMethodHook(JsHookMode::KeepTable);
    QCOMPARE(hostsim::jsInvoke(object, kPage, "#5", {}), DISP_E_MEMBERNOTFOUND);
    // No member matched, so there is no beforeCall entry, yet postCall is still logged. Code that
    // pairs the two hooks cannot count on the first having run.
    QCOMPARE(hostsim::jsCallLog(), QStringList{"postCall"});
    KJSVariant result, error;
    // With a core present, property access reports a missing member; withoutCore() expects E_FAIL
    // from the same calls.
    QCOMPARE(object->getProperty(&kPage, 1000, nullptr, &result, &error), DISP_E_MEMBERNOTFOUND);
    QCOMPARE(object->putProperty(&kPage, 1000, &result, &error), DISP_E_MEMBERNOTFOUND);
}

// For dispatchEvent, "source" is the context the event must carry and "fired" is what remains
// after the name and the flag. For the listener methods, "callbackType" is the variant type that
// must reach the event host. Columns that do not apply to a method hold an empty list or 0 and are
// not checked.
void TestExtensionObject::baseMethods_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QList<QJsonValue>>("args");
    QTest::addColumn<JsCallContext>("source");
    QTest::addColumn<QList<QJsonValue>>("fired");
    QTest::addColumn<int>("callbackType");

    using L = QList<QJsonValue>;
    // A missing flag counts as true: the event carries the calling page's context.
    QTest::newRow("dispatch with only a name") << "dispatchEvent" << L{"evt"} << kPage << L{} << 0;
    // "evt" is taken as the name and false as the flag, so the source becomes kNoPage and 1, 2 are
    // left as the event's arguments.
    QTest::newRow("dispatch false 1 2")
        << "dispatchEvent" << L{"evt", false, 1, 2} << kNoPage << L{1, 2} << 0;
    QTest::newRow("dispatch true") << "dispatchEvent" << L{"evt", true, "x"} << kPage << L{"x"} << 0;
    QTest::newRow("dispatch 0") << "dispatchEvent" << L{"evt", 0} << kNoPage << L{} << 0;
    // Strings are read as flags too: "true" and even "abc" keep the page, while "false" and "0"
    // drop it.
    QTest::newRow("dispatch string true") << "dispatchEvent" << L{"evt", "true", 5} << kPage << L{5} << 0;
    QTest::newRow("dispatch string false") << "dispatchEvent" << L{"evt", "false"} << kNoPage << L{} << 0;
    QTest::newRow("dispatch string abc is not false")
        << "dispatchEvent" << L{"evt", "abc"} << kPage << L{} << 0;
    QTest::newRow("dispatch string 0") << "dispatchEvent" << L{"evt", "0"} << kNoPage << L{} << 0;
    QTest::newRow("add listener") << "addEventListener" << L{"evt", "cb"} << kPage << L{} << int(VT_BSTR);
    // An omitted callback reaches the event host as an empty variant; the call itself still
    // succeeds.
    QTest::newRow("remove with only a name")
        << "removeEventListener" << L{"evt"} << kPage << L{} << int(VT_EMPTY);
    QTest::newRow("remove with a callback")
        << "removeEventListener" << L{"evt", 1} << kPage << L{} << int(VT_I4);
}

void TestExtensionObject::baseMethods()
{
    QFETCH(QString, method);
    QFETCH(QList<QJsonValue>, args);
    QFETCH(JsCallContext, source);
    QFETCH(QList<QJsonValue>, fired);
    QFETCH(int, callbackType);

    IJSExtentionObject *object = committedObject();
    // Every row is invoked from kPage, so a kNoPage source in the recorded event can only come
    // from how the flag was read.
    QCOMPARE(hostsim::jsInvoke(object, kPage, method, args), S_OK);
    if (method == "dispatchEvent") {
        QCOMPARE(hostsim::jsFiredEvents().size(), 1);
        const auto event = hostsim::jsFiredEvents().first();
        QCOMPARE(event.name, QString("evt"));
        QCOMPARE(event.classId, object->getClassId());
        QCOMPARE(event.source.page, source.page);
        QCOMPARE(event.source.frame, source.frame);
        QCOMPARE(event.args, fired);
    } else {
        QCOMPARE(hostsim::jsListenerCalls().size(), 1);
        const auto call = hostsim::jsListenerCalls().first();
        QCOMPARE(call.method,
                 method == "addEventListener" ? QString("addListener") : QString("removeListener"));
        QCOMPARE(call.name, QString("evt"));
        QVERIFY(call.context == kPage);
        QCOMPARE(call.callbackType, callbackType);
    }
    // No callback runs in any row: the dispatch rows have no listener registered, and the row that
    // adds one fires nothing.
    QCOMPARE(hostsim::jsCallbackCalls().size(), 0);
    // cleanup() checks that the host's arguments were freed once each.
}

// Two pages listen to the same event through one object. An event from one page reaches both, and
// removing one listener leaves the other in place.
void TestExtensionObject::listenersGetTheirEvents()
{
    IJSExtentionObject *object = committedObject();
    const JsCallContext otherPage{4, 9};
    const QJsonObject mine{{"function", "mine"}}, theirs{{"function", "theirs"}};
    QCOMPARE(hostsim::jsInvoke(object, kPage, "addEventListener", {"evt", mine}), S_OK);
    QCOMPARE(hostsim::jsInvoke(object, otherPage, "addEventListener", {"evt", theirs}), S_OK);
    // The listener list keeps its own reference to the page's function; removal has to give it
    // back, which the count of 0 further down confirms.
    QCOMPARE(hostsim::jsCallbackReferences("mine"), 1);
    QCOMPARE(hostsim::jsInvoke(object, kPage, "dispatchEvent", {"evt", true, "hello", 2}), S_OK);
    QCOMPARE(hostsim::jsCallbackCalls().size(), 2);
    QCOMPARE(hostsim::jsCallbackCalls().first().args, (QList<QJsonValue>{"hello", 2}));

    QCOMPARE(hostsim::jsInvoke(object, kPage, "removeEventListener", {"evt", mine}), S_OK);
    QCOMPARE(hostsim::jsCallbackReferences("mine"), 0);
    QCOMPARE(hostsim::jsInvoke(object, kPage, "dispatchEvent", {"evt"}), S_OK);
    // Two calls from the first dispatch plus one from this one: only the other page's listener is
    // left.
    QCOMPARE(hostsim::jsCallbackCalls().size(), 3);
    QCOMPARE(hostsim::jsCallbackCalls().last().callback, QString("theirs"));
    // Removal by name alone, without a callback, is enough to drop this page's listener.
    QCOMPARE(hostsim::jsInvoke(object, otherPage, "removeEventListener", {"evt"}), S_OK);
    QCOMPARE(hostsim::jsListenerCount(object->getClassId()), 0);
}

// Runs each sample text twice, once as an ordinary string argument and once as the core's own
// string kind, since a page's text can arrive as either.
void TestExtensionObject::eventNameAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hostString");
    for (const auto &row : pageTexts()) {
        QTest::addRow("BSTR, %s", row.first) << row.second << false;
        QTest::addRow("0x800D, %s", row.first) << row.second << true;
    }
}

// "\uFEFFping" is not "ping": the name is the page's, code unit for code unit.
void TestExtensionObject::eventNameAsWritten()
{
    QFETCH(QString, name);
    QFETCH(bool, hostString);
    IJSExtentionObject *object = committedObject();
    // The wrapper object tells the simulator to pass the text as the core's string kind; a bare
    // value goes in as an ordinary string.
    const QJsonValue text = hostString ? QJsonValue(QJsonObject{{"hostString", name}}) : QJsonValue(name);
    QCOMPARE(hostsim::jsInvoke(object, kPage, "addEventListener", {text, QJsonObject{{"function", "mine"}}}),
             S_OK);
    QCOMPARE(hostsim::jsInvoke(object, kPage, "dispatchEvent", {text, true, "x"}), S_OK);
    QCOMPARE(hostsim::jsFiredEvents().size(), 1);
    QCOMPARE(hostsim::jsFiredEvents().first().name, name);
    // The listener was registered under the same text, so this call shows that adding and
    // dispatching read the name alike. The removal below does the same for the third method.
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    QCOMPARE(hostsim::jsInvoke(object, kPage, "removeEventListener", {text}), S_OK);
    QCOMPARE(hostsim::jsListenerCount(object->getClassId()), 0);
}

// Two ways to register: the base method is given the event's name by the page, while the listener
// method takes only a callback and implies the event named in the last column.
void TestExtensionObject::listenerPassedByReference_data()
{
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("event");
    QTest::newRow("base method") << "addEventListener"
                                 << "removeEventListener"
                                 << "evt";
    QTest::newRow("listener method") << "addEntryVisibleListener"
                                     << "removeEntryVisibleListener"
                                     << "event.sartoentry.change";
}

// The core passes a page's function by reference to its own slot, which goes when the call returns: the
// listener must still be called, and removed, by what it refers to.
void TestExtensionObject::listenerPassedByReference()
{
    QFETCH(QString, add);
    QFETCH(QString, remove);
    QFETCH(QString, event);
    IJSExtentionObject *object = committedObject();
    QCOMPARE(object->attachEventHost(), S_OK);
    const bool base = add == "addEventListener";
    const QJsonObject listener{{"byref", QJsonObject{{"function", "byRef"}}}};
    // Builds the argument list for either kind of method: name and callback for the base one,
    // callback alone for the other.
    const auto withName = [&](const QJsonValue &callback) {
        return base ? QList<QJsonValue>{event, callback} : QList<QJsonValue>{callback};
    };
    // Fires straight at the class's event host and not through dispatchEvent, so both rows are
    // triggered in the same way, with one string argument and no page as the source.
    const auto fire = [&] {
        KJSVariantList arguments(1);
        setPageString(arguments[0], QStringLiteral("payload"));
        hostsim::jsEventHost(object->getClassId())->fireEvent(event, &kNoPage, arguments);
    };
    QCOMPARE(hostsim::jsInvoke(object, kPage, add, withName(listener)), base ? S_OK : 0);
    fire();
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    QCOMPARE(hostsim::jsCallbackCalls().first().callback, QString("byRef"));
    QCOMPARE(hostsim::jsCallbackCalls().first().args, (QList<QJsonValue>{"payload"}));
    QCOMPARE(hostsim::jsInvoke(object, kPage, remove, withName(listener)), base ? S_OK : 0);
    QCOMPARE(hostsim::jsListenerCount(object->getClassId()), 0);
    // Fired again after the removal: the total has to stay at 1, or the listener was not found by
    // what its reference pointed to.
    fire();
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
}

// Two pages, each with its own object; event names and values may come as the core's own string kind.
void TestExtensionObject::pagesCloseOneAtATime()
{
    IJSExtentionObject *first = committedObject();
    // makeObject() is enough for the second page, because the members committed through the first
    // object serve the whole class.
    IJSExtentionObject *second = makeObject();
    QVERIFY(first && second);
    const JsCallContext otherPage{4, 9};
    const QJsonObject hostEvt{{"hostString", "evt"}};
    QCOMPARE(hostsim::jsInvoke(first, kPage, "addEventListener", {hostEvt, QJsonObject{{"function", "a"}}}),
             S_OK);
    QCOMPARE(
        hostsim::jsInvoke(second, otherPage, "addEventListener", {"other", QJsonObject{{"function", "b"}}}),
        S_OK);
    QCOMPARE(
        hostsim::jsInvoke(second, otherPage, "addEventListener", {"evt", QJsonObject{{"function", "b"}}}),
        S_OK);
    QJsonValue events;
    QCOMPARE(hostsim::jsInvoke(first, kPage, "getAllEventInfo", {}, &events), S_OK);
    // Three registrations give two names: "evt" was added by both pages but is listed once, in the
    // place of its first registration.
    QCOMPARE(events, QJsonValue(QJsonArray{"evt", "other"}));

    // Closing the page drops the registry's reference, the only one, so "first" must not be used
    // from here on.
    hostsim::closeJsPage(kPage, first);
    QCOMPARE(hostsim::jsRegisteredObjects().size(), 1);
    QCOMPARE(hostsim::jsRegisteredObjects().first().object, second);
    QCOMPARE(hostsim::jsCallbackReferences("a"), -1); // its page went, and nobody held it
    QCOMPARE(hostsim::jsInvoke(second, otherPage, "dispatchEvent",
                               {hostEvt, true, QJsonObject{{"hostString", "x"}}}),
             S_OK);
    // Both pages had listened to "evt"; only the surviving page's function may be called now.
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    QCOMPARE(hostsim::jsCallbackCalls().first().callback, QString("b"));
    QCOMPARE(hostsim::jsCallbackCalls().first().args, (QList<QJsonValue>{"x"}));
    QCOMPARE(hostsim::jsInvoke(second, otherPage, "getAllEventInfo", {}, &events), S_OK);
    // The order has changed from the earlier check: the first page's "evt" went with it, so the
    // names now follow the second page's own registrations, "other" and then "evt".
    QCOMPARE(events, QJsonValue(QJsonArray{"other", "evt"}));
    QCOMPARE(hostsim::jsViolations(), QStringList());
}

// Each base handler is called directly with a null pointer in place of the event host and has to
// answer E_FAIL without using it.
void TestExtensionObject::baseMethodsWithoutEventHost()
{
    // Commits the members first, because the handlers below are looked up by name.
    QVERIFY(committedObject());
    for (const char *name : {"addEventListener", "removeEventListener", "dispatchEvent", "getAllEventInfo"})
        QCOMPARE(hostsim::jsCallHandler(name, nullptr, kPage), E_FAIL);
}

HOSTSIM_TEST_MAIN(TestExtensionObject)
#include "tst_extensionobject.moc"
