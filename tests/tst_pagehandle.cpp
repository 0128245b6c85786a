/*
 * Drives the page-facing methods of KSartoEntryHandle through the simulated JS host and checks
 * what reaches the manager and what comes back to the page. A test installs a recording manager, a
 * rejecting one or none, makes page calls with jsInvoke, then plays the manager itself by invoking
 * the answer slot on the receiver recorded with the call, or by emitting a manager signal. The
 * outcome is read from the host's lists of callbacks run, events fired and references held. The
 * handle is one instance shared by the tests, so init and cleanup rebuild its state around each
 * data row and compare live OLE counts. Some manager calls are queued, so a check that depends on
 * them has to let the event loop run first.
 */
#include "entry/ksartoentrymgr.h"
#include "host/hostjsapiutil.h"
#include "hostsim/control/application.h"
#include "hostsim/control/jscore.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "pageapi/kjobjsartoentry.h"
#include "pageapi/ksartoentryhandle.h"
#include "pageapi/values/kjsonvalue.h"
#include "platform/oleautocounts.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ksartoentryhandletestaccess.h"
#include "tests/support/pagetexts.h"
#include "tests/support/recordingmanager.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

using Mode = RecordingManager::Mode;
using L = QList<QJsonValue>;

// Test data columns travel inside QVariant, so the types used with addColumn and QFETCH have to be
// known to the meta-type system. The macro specialises a Qt template, which is why these lines
// stand at global scope, ahead of the anonymous namespace.
Q_DECLARE_METATYPE(QList<QJsonValue>)
Q_DECLARE_METATYPE(RecordingManager::Mode)
Q_DECLARE_METATYPE(JsCallContext)

namespace
{
// The frame number needs more than 32 bits, so a context squeezed through a 32-bit integer on its
// way to a fired event would no longer compare equal to this one.
const JsCallContext kPage{3, 0x1234567890LL};
const JsCallContext kOtherPage{4, 9};
// The source expected on an event that is meant for no particular page, such as a brand change or
// a cotvisible answer for a code nobody asked about.
const JsCallContext kNoPage{-1, -1};

// Stands for a result or error the handler left unset. It differs from QJsonValue(), which is JSON
// null and is what retVal puts in a result without data; comparing against the wrong one of the
// two fails the row.
const QJsonValue kUndefined(QJsonValue::Undefined);

// The shape used by the methods whose result is text: a structured result sits inside it as
// compact JSON in a string, as in "{\"displayType\":2}". Methods that hand back a real JSON value
// are compared with retVal instead, so the two helpers can't be swapped.
QJsonObject returnObject(bool code, const QString &errormsg = QString(""),
                         const QString &result = QString(""))
{
    return QJsonObject{{"code", code}, {"errormsg", errormsg}, {"result", result}};
}

// The host's return value: an absent data is a null result.
QJsonObject retVal(bool code, const QString &errormsg = QString(""), const QJsonValue &data = QJsonValue())
{
    return QJsonObject{{"code", code}, {"errormsg", errormsg}, {"result", data}};
}

// The simulated host turns this marker into a callback function with the given name. That name is
// later the key for finding its calls in jsCallbackCalls and for counting how often it is held
// with jsCallbackReferences.
QJsonObject fn(const char *name)
{
    return QJsonObject{{"function", name}};
}

// QJsonObject keeps its keys sorted, so the text doesn't depend on the order in which members are
// written: intention_code comes before product_name either way. The expected strings in the tables
// rely on that order and on the compact form having no blanks.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Shared by all tests of the process. Whatever a test changes on it, such as m_eventHost, stays
// until cleanup resets the handle and init sets the event host again.
KSartoEntryHandle &handle()
{
    return KSartoEntryHandle::instance();
}

// The handle's events as they were fired, arguments kept as values: for what JSON cannot show.
class RawEventHost : public IJSEventHost
{
public:
    // Accepts the listener without storing it, so nothing is delivered through this host; it
    // exists to catch fired arguments, not to run callbacks.
    HRESULT addListener(const QString &, const JsCallContext *, const KJSVariant &, KJSVariant *) override
    {
        return S_OK;
    }
    HRESULT removeListener(const QString &, const JsCallContext *, const KJSVariant &, KJSVariant *) override
    {
        return S_OK;
    }
    void fireEvent(const QString &name, const JsCallContext *, const KJSVariantList &arguments) override
    {
        names.append(name);
        fired = arguments;
    }
    // Records in the same way as fireEvent and drops the context, so a test using this host can
    // tell what was fired but not to which page.
    void fireEventToContext(const QString &name, const JsCallContext *,
                            const KJSVariantList &arguments) override
    {
        names.append(name);
        fired = arguments;
    }
    HRESULT getAllEvents(KJSVariant *) override { return S_OK; }

    QStringList names;
    // Holds the arguments of the latest event, while names grows with each one. The variants keep
    // their interface references alive, which matters for the live counts cleanup compares.
    KJSVariantList fired;
};
} // namespace

// QtTest creates one object of this class and calls init and cleanup around each data row, so the
// members below carry over from row to row unless cleanup or init replaces them. The private slots
// are the tests; a slot ending in _data fills the table of the slot with the same name.
class TestPageHandle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void contract_data();
    void contract();
    void pageMethods_data();
    void pageMethods();
    void entryTriggerIsQueuedWithTheMainWindow();
    void pageTextAsWritten_data();
    void pageTextAsWritten();
    void visibilityListenersGetOneEventPerChange();
    void events_data();
    void events();
    void cotAnswerOfAPageWithoutListener();
    void userAitriggerEventCodeIsOne();
    void eventWithoutEventHostIsDropped();
    void listenerMethods_data();
    void listenerMethods();
    void serverAccessCallback();
    void privacyCallbacks();
    void revokeCallbacks();
    void byReferenceCallbacksAreStoredResolved_data();
    void byReferenceCallbacksAreStoredResolved();
    void answersWithoutCoreCallNothing();
    void reentrantCallbacks_data();
    void reentrantCallbacks();
    void twoPagesEachGetTheirOwnAnswer_data();
    void twoPagesEachGetTheirOwnAnswer();
    void receiversGoWithTheirPage();

private:
    // Mode::Absent does nothing here, so a test that skips this call runs without a manager as
    // well.
    void install(Mode mode);
    HRESULT call(const JsCallContext &context, const QString &method, const L &args,
                 QJsonValue *result = nullptr, QJsonValue *error = nullptr);
    // The receiver the handle gave the manager with the nth call of method (the last by default).
    QObject *receiverOf(const QString &method, int nth = -1) const;

    // Not owned here: the simulated host keeps the object and closes it in cleanup.
    // receiversGoWithTheirPage closes it earlier and sets this to null, after which call can't be
    // used in that test.
    IJSExtentionObject *m_object = nullptr;
    // Set in Mode::Present and null otherwise, which is why checks on recorded calls first ask
    // whether it exists. Resetting it in the middle of a test takes the manager away from the
    // handle; serverAccessCallback uses that to make a later call fail.
    std::unique_ptr<RecordingManager> m_manager;
    // Kept apart from m_manager because it records nothing a test reads. Owning it here ends its
    // life in cleanup, so the next row doesn't find a rejecting manager by accident.
    std::unique_ptr<QObject> m_rejecting;
    // The live strings, arrays and JSON values before the extension object was created. Cleanup
    // demands the same numbers again, so one string not freed during a row fails that row.
    oleauto::LiveCounts m_baseline;
};

// The order matters: the simulation is reset first, the baseline is taken next, and the extension
// object comes after it, so that what the object allocates counts as something to be given back. A
// QCOMPARE that fails here makes QtTest skip the test function for that row.
void TestPageHandle::init()
{
    hostsim::reset();
    oleauto::setStrict(true);
    oleauto::clearViolations();
    m_baseline = oleauto::liveCounts();
    QCOMPARE(createExtensionObject(nullptr, nullptr), S_OK);
    // createExtensionObject doesn't return the object, so it is picked up as the latest one
    // registered with the host. The tests with two pages find their second object in the same way,
    // right after creating it.
    m_object = hostsim::jsRegisteredObjects().last().object;
    m_object->getMethodTable(nullptr, nullptr);
    m_object->attachEventHost();
    // The handle has one event host for all pages, so events meant for kOtherPage go through this
    // one too. It is looked up anew for each row, which also replaces a host or a null that an
    // earlier test put there.
    handle().m_eventHost = hostsim::jsEventHost(m_object->getClassId());
}

// Runs after a failed test too, so it can't assume the test reached its end. Everything that may
// hold a callback or an OLE value is let go first: the managers, the handle's state, then the page
// objects. The checks come last, because a count taken earlier would report values that were still
// rightly in use.
void TestPageHandle::cleanup()
{
    // answersWithoutCoreCallNothing leaves the core switched off; without this line the rest of
    // the teardown and the following rows would run without one.
    hostsim::setJsCoreAvailable(true);
    // The action set by reentrantCallbacks captures that function's locals by reference. They are
    // gone by now, so the action must go before anything could run a callback.
    hostsim::setJsCallbackAction(nullptr);
    m_manager.reset();
    m_rejecting.reset();
    KSartoEntryHandleTestAccess::reset();
    hostsim::closeJsObjects();
    // Read after the objects have closed, because a callback still held by a closed page is
    // reported as a violation. A forgotten reference therefore fails the row even if the test
    // itself never counted it.
    QCOMPARE(hostsim::jsViolations(), QStringList());
    const auto now = oleauto::liveCounts();
    QCOMPARE(now.strings, m_baseline.strings);
    QCOMPARE(now.arrays, m_baseline.arrays);
    QCOMPARE(now.jsonValues, m_baseline.jsonValues);
    QCOMPARE(oleauto::violations(), std::vector<std::string>());
}

// Constructing the RecordingManager is enough for the handle's calls to land on it; there is no
// further registration step in the tests. With Mode::Absent both members stay null.
void TestPageHandle::install(Mode mode)
{
    if (mode == Mode::Present) {
        m_manager = std::make_unique<RecordingManager>();
        // The getEntryVisible row expects "enable":true beside "visible":true, and this property
        // is the enabling half. For the rejecting manager, where install sets nothing of the kind,
        // the same call is expected to report false for both.
        m_manager->setProperty("isEntryEnabled", true);
    } else if (mode == Mode::Rejecting) {
        m_rejecting = RecordingManager::registerRejecting();
    }
}

// Invokes through m_object, so the context alone decides which page seems to be asking. The return
// value is the handler's status: 0 for success, 1 for a refused call, and E_FAIL in the rows where
// a method finds no JSON argument. Callers that don't care about result or error leave the
// pointers null.
HRESULT TestPageHandle::call(const JsCallContext &context, const QString &method, const L &args,
                             QJsonValue *result, QJsonValue *error)
{
    return hostsim::jsInvoke(m_object, context, method, args, result, error);
}

// Crosses the shared sample texts with four methods, so a text that breaks on one route shows up
// under a name that gives both the method and the sample. The four take their text in different
// ways: from an object member, from plain string arguments, and from a map.
void TestPageHandle::pageTextAsWritten_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("text");
    for (const auto &row : pageTexts())
        for (const char *method :
             {"getEntryVisible", "getCotVisible", "handleAIEntryTrigger", "checkAIAccess"})
            QTest::addRow("%s, %s", method, row.first) << method << row.second;
}

// An id, intention code or text argument reaches the manager as the page wrote it: through the member's
// text, the string arguments, the JSON object's getString and its map form.
void TestPageHandle::pageTextAsWritten()
{
    QFETCH(QString, method);
    QFETCH(QString, text);
    install(Mode::Present);
    L args;
    // The name to look for in the recording. It differs from the page's method for
    // handleAIEntryTrigger, which the manager sees as triggerSarto.
    QString invoked = method;
    if (method == "getEntryVisible") {
        args = {QJsonObject{{"entryId", text}}};
    } else if (method == "getCotVisible") {
        // The same text in all three positions shows that none of the string arguments is
        // converted differently from the others.
        args = {text, text, text};
    } else if (method == "handleAIEntryTrigger") {
        args = {QJsonObject{{"entry_id", text}}};
        invoked = "triggerSarto";
    } else {
        args = {QJsonObject{{"intention_code", text}}};
    }
    QCOMPARE(call(kPage, method, args), 0);
    // A recorded call reads as the method name, a blank and the JSON of its arguments, so the part
    // before the first blank is the name. The index found also fits the manager's arguments list,
    // since calls, arguments and receivers grow together. It is -1 while the call hasn't arrived.
    const auto found = [&] {
        for (int i = 0; i < m_manager->calls.size(); ++i)
            if (m_manager->calls.at(i).section(' ', 0, 0) == invoked)
                return i;
        return -1;
    };
    // handleAIEntryTrigger and getCotVisible reach the manager through the event loop, so their
    // call isn't recorded yet when the page's call returns. For the two direct methods the
    // condition holds at once.
    QTRY_VERIFY(found() >= 0);
    // The argument positions follow the manager's signatures, not the page's: for triggerSarto the
    // window is at 0 and the entry id at 1, while checkAIAccess has its whole map at 0.
    const QVariantList got = m_manager->arguments.at(found());
    if (method == "getEntryVisible")
        QCOMPARE(got.at(0).toString(), text);
    else if (method == "getCotVisible")
        QCOMPARE(got, (QVariantList{text, text, text}));
    else if (method == "handleAIEntryTrigger")
        QCOMPARE(got.at(1).toString(), text);
    else
        QCOMPARE(got.at(0).toMap().value("intention_code").toString(), text);
}

// Gathers the receivers of the calls with exactly this name, so checkAIAccess doesn't pick up
// checkAIServerAccess. A negative nth counts from the end: with two calls found, -1 becomes index
// 1, the later one. An index outside the list gives a null pointer through QList::value, which is
// also the result when no call was made.
QObject *TestPageHandle::receiverOf(const QString &method, int nth) const
{
    QList<QObject *> found;
    for (int i = 0; i < m_manager->calls.size(); ++i)
        if (m_manager->calls.at(i).section(' ', 0, 0) == method)
            found.append(m_manager->receivers.at(i));
    return found.value(nth < 0 ? found.size() + nth : nth);
}

// Every signature the handle invokes or connects, on the manager and on its stand-in alike.
void TestPageHandle::contract_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("returns");
    QTest::addColumn<bool>("isSignal");
    // indexOfMethod compares text, so the signatures have to be in Qt's normalised form: no
    // blanks, and a const reference written as the plain type. A non-const reference keeps its
    // sign, as in int& and std::pair<bool,bool>&. A signature written as in a header, with const
    // QString &, wouldn't be found.
    const QList<std::tuple<const char *, const char *, bool>> rows = {
        {"getEntryVisible(QString)", "bool", false},
        {"handleUserAitrigger(QVariantMap,QObject*,QString)", "bool", false},
        {"checkAIAccess(QVariantMap,QObject*,QString)", "bool", false},
        {"notifyCheckAIAccessResult(bool,QVariantMap)", "void", false},
        {"triggerSarto(QWidget*,QString,QVariantMap)", "void", false},
        {"showZELSartoAI(QVariantMap)", "void", false},
        {"checkAIServerAccess(QVariantMap,QObject*,QString)", "void", false},
        {"notifyCheckAIServerAccessResult(bool,QVariantMap)", "void", false},
        {"signPrivacyAgreement(QStringList,QObject*,QString)", "void", false},
        {"getPrivacyAgreement(QStringList,QObject*,QString)", "void", false},
        {"getIntranetDeepseekConfig(int&)", "void", false},
        {"getAIBrandCfgMap()", "QVariantMap", false},
        {"revokeUserAgreements(QVariantMap,QObject*,QString)", "bool", false},
        {"hasEverRevokedAgreement()", "bool", false},
        {"setHasEverRevokedAgreement(bool)", "bool", false},
        {"getCotVisible(QString,QString,QString)", "void", false},
        {"sigEntryVisibleChanged(QString,bool)", "void", true},
        {"sigNotifyPrivilegeAuthDlgShow()", "void", true},
        {"sigAiBrandCfgMapChanged(QVariantMap)", "void", true},
        {"sigCotVisible(bool,QString,std::pair<bool,bool>&)", "void", true},
    };
    for (const auto &row : rows)
        QTest::newRow(std::get<0>(row))
            << QByteArray(std::get<0>(row)) << QByteArray(std::get<1>(row)) << std::get<2>(row);
}

void TestPageHandle::contract()
{
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, returns);
    QFETCH(bool, isSignal);
    // The static meta-objects are enough for the lookup, so no real manager has to be built.
    for (const QMetaObject *meta : {&KSartoEntryMgr::staticMetaObject, &RecordingManager::staticMetaObject}) {
        const int index = meta->indexOfMethod(signature);
        QVERIFY2(index >= 0, meta->className());
        const QMetaMethod method = meta->method(index);
        QCOMPARE(QByteArray(method.typeName()), returns);
        QCOMPARE(method.methodType() == QMetaMethod::Signal, isSignal);
    }
    // The slots the manager's signals reach on the handle, and the answer slots other subsystems name on
    // each call's receiver.
    const QList<std::pair<const QMetaObject *, const char *>> expectedSlots = {
        {&KSartoEntryHandle::staticMetaObject, "onAIEntryVisibleChanged(QString,bool)"},
        {&KSartoEntryHandle::staticMetaObject, "onNotifyPrivilegeAuthDlgShow()"},
        {&KSartoEntryHandle::staticMetaObject, "onGetCotVisible(bool,QString,std::pair<bool,bool>&)"},
        {&KSartoEntryHandle::staticMetaObject, "onAIBrandCfgMapChanged(QVariantMap)"},
        {&KPageCallReceiver::staticMetaObject, "onHandleUserAitrigger(bool)"},
        {&KPageCallReceiver::staticMetaObject, "onCheckAIAccess(bool,QVariantMap)"},
        {&KPageCallReceiver::staticMetaObject, "onCheckAIServerAccess(bool,QVariantMap)"},
        {&KPageCallReceiver::staticMetaObject, "onSignPrivacyAgreementTrigger(bool)"},
        {&KPageCallReceiver::staticMetaObject, "onGetPrivacyAgreementTrigger(QVariantMap)"},
        {&KPageCallReceiver::staticMetaObject, "onRevokeUserAgreementsFinish(QVariantMap)"},
    };
    // The answer slots are private, so C++ callers outside the class can't use them by accident,
    // yet the meta-object system still reaches them by name. That is why the tests answer with
    // QMetaObject::invokeMethod. Making one public fails here.
    for (const auto &slot : expectedSlots) {
        const int index = slot.first->indexOfSlot(slot.second);
        QVERIFY2(index >= 0, slot.second);
        QCOMPARE(slot.first->method(index).access(), QMetaMethod::Private);
    }
}

// Each row is one page call and its full outcome. Status, result and error are what the page gets;
// calls is what the recording manager must have seen, in order, with "receiver" and "mainWindow"
// written in place of pointers. An empty log column means that the log isn't looked at.
void TestPageHandle::pageMethods_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<L>("args");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("result");
    QTest::addColumn<QJsonValue>("error");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("log");

    // A refusal reaches the page in one of two ways: as an object with code false in the result,
    // or as a text in error with the result unset. Which one applies differs from method to
    // method, so the rows spell out both columns.
    const QJsonValue ok = returnObject(true), failed = returnObject(false), none = kUndefined;
    const QStringList noCalls;
    const QJsonObject state{{"action", "notifySartoEntryState"},
                            {"param", QJsonObject{{"enable", true}, {"visible", true}}}};
    // A manager that refuses the call isn't an error for getEntryVisible: the page still gets
    // status 0 and code true, with both flags false.
    const QJsonObject stateRejected{{"action", "notifySartoEntryState"},
                                    {"param", QJsonObject{{"enable", false}, {"visible", false}}}};

    QTest::newRow("getEntryVisible") << "getEntryVisible" << L{QJsonObject{{"entryId", "zel_a_visible"}}}
                                     << Mode::Present << 0
                                     << QJsonValue(returnObject(true, "", compact(state))) << none
                                     << QStringList{"getEntryVisible [\"zel_a_visible\"]"} << QString();
    // Without a manager the state is an empty object, which a page can tell from a state whose
    // flags are false.
    QTest::newRow("getEntryVisible without manager")
        << "getEntryVisible" << L{QJsonObject{{"entryId", "zel_a_visible"}}} << Mode::Absent << 0
        << QJsonValue(returnObject(true, "", "{}")) << none << noCalls << QString();
    QTest::newRow("getEntryVisible rejected")
        << "getEntryVisible" << L{QJsonObject{{"entryId", "x"}}} << Mode::Rejecting << 0
        << QJsonValue(returnObject(true, "", compact(stateRejected))) << none << noCalls << QString();
    QTest::newRow("getEntryVisible no json") << "getEntryVisible" << L{"text"} << Mode::Present << int(E_FAIL)
                                             << none << QJsonValue("empty Json") << noCalls << QString();

    const QJsonObject params{{"intention_code", "c"}, {"product_name", "p"}};
    const QString paramsText = compact(params);
    // With a manager the page is told not to continue for now, because the real answer comes later
    // through the receiver passed along with the slot's name. Without a manager nothing would
    // answer, and the next row expects continue to be true at once.
    QTest::newRow("handleUserAitrigger")
        << "handleUserAitrigger" << L{params} << Mode::Present << 0
        << QJsonValue(returnObject(true, "", "{\"continue\":false}")) << none
        << QStringList{"handleUserAitrigger [" + paramsText + ",\"receiver\",\"onHandleUserAitrigger\"]"}
        << QString();
    QTest::newRow("handleUserAitrigger without manager")
        << "handleUserAitrigger" << L{params} << Mode::Absent << 0
        << QJsonValue(returnObject(true, "", "{\"continue\":true}")) << none << noCalls << QString();
    QTest::newRow("handleUserAitrigger rejected") << "handleUserAitrigger" << L{params} << Mode::Rejecting
                                                  << 1 << failed << none << noCalls << QString();
    // An empty object and a missing one share the text "empty Json" but not the status: {} gives
    // 1, while no argument at all, as in the next row, gives E_FAIL.
    QTest::newRow("handleUserAitrigger empty")
        << "handleUserAitrigger" << L{QJsonObject()} << Mode::Present << 1 << none << QJsonValue("empty Json")
        << noCalls << QString();
    QTest::newRow("handleUserAitrigger no json")
        << "handleUserAitrigger" << L{} << Mode::Present << int(E_FAIL) << none << QJsonValue("empty Json")
        << noCalls << QString();

    QTest::newRow("checkAIAccess") << "checkAIAccess" << L{params} << Mode::Present << 0 << ok << none
                                   << QStringList{"checkAIAccess [" + paramsText +
                                                  ",\"receiver\",\"onCheckAIAccess\"]"}
                                   << QString();
    QTest::newRow("checkAIAccess empty calls nothing")
        << "checkAIAccess" << L{QJsonObject()} << Mode::Present << 1 << none << QJsonValue("empty Json")
        << noCalls << QString();
    QTest::newRow("checkAIAccess without manager")
        << "checkAIAccess" << L{params} << Mode::Absent << 0 << ok << none << noCalls << QString();
    QTest::newRow("checkAIAccess rejected")
        << "checkAIAccess" << L{params} << Mode::Rejecting << 1 << failed << none << noCalls << QString();

    // An object without can_continue counts as a no. The map handed on to the manager then
    // contains the member with a null value, so {"x":1} arrives with two members rather than one.
    QTest::newRow("notifyCheckAIAccessResult without can_continue")
        << "notifyCheckAIAccessResult" << L{QJsonObject{{"x", 1}}} << Mode::Present << 0 << ok << none
        << QStringList{"notifyCheckAIAccessResult [false,{\"can_continue\":null,\"x\":1}]"}
        << "notifyCheckAIAccessResult, bContinue:0";
    QTest::newRow("notifyCheckAIAccessResult can continue")
        << "notifyCheckAIAccessResult" << L{QJsonObject{{"can_continue", true}}} << Mode::Present << 0 << ok
        << none << QStringList{"notifyCheckAIAccessResult [true,{\"can_continue\":true}]"}
        << "notifyCheckAIAccessResult, bContinue:1";
    QTest::newRow("notifyCheckAIAccessResult rejected")
        << "notifyCheckAIAccessResult" << L{QJsonObject{{"x", 1}}} << Mode::Rejecting << 1 << failed << none
        << noCalls << QString();
    QTest::newRow("notifyCheckAIAccessResult empty")
        << "notifyCheckAIAccessResult" << L{QJsonObject()} << Mode::Present << 1 << none
        << QJsonValue("empty Json") << noCalls << QString();
    // The msg member is part of the log line as well as of the map, and isContinue is printed as 1
    // or 0.
    QTest::newRow("notifyCheckAIServerAccessResult")
        << "notifyCheckAIServerAccessResult" << L{QJsonObject{{"can_continue", true}, {"msg", "m"}}}
        << Mode::Present << 0 << ok << none
        << QStringList{"notifyCheckAIServerAccessResult [true,{\"can_continue\":true,\"msg\":\"m\"}]"}
        << "notifyCheckAIServerAccessResult, isContinue:1, msg:m";
    QTest::newRow("notifyCheckAIServerAccessResult rejected")
        << "notifyCheckAIServerAccessResult" << L{QJsonObject{{"x", 1}}} << Mode::Rejecting << 1
        << QJsonValue(returnObject(false, "invoke handleCheckAIServerResult error")) << none << noCalls
        << QString();

    QTest::newRow("confirmAuthWidgetLoadSuccess without dialog")
        << "confirmAuthWidgetLoadSuccess" << L{} << Mode::Present << 0 << ok << none << noCalls << QString();

    // The entry id is taken out of the object and passed as an argument of its own; the manager's
    // map holds just the rest, here {"x":1}.
    QTest::newRow("handleAIEntryTrigger")
        << "handleAIEntryTrigger" << L{QJsonObject{{"entry_id", "e"}, {"x", 1}}} << Mode::Present << 0
        << QJsonValue(retVal(true)) << none << QStringList{"triggerSarto [\"mainWindow\",\"e\",{\"x\":1}]"}
        << QString();
    QTest::newRow("handleAIEntryTrigger without entry id")
        << "handleAIEntryTrigger" << L{QJsonObject{{"x", 1}}} << Mode::Present << 1
        << QJsonValue(retVal(false, "can not get entry id")) << none << noCalls
        << "errorMsg: can not get entry id";
    // A plain text isn't read as an id. It ends with the same message as an object without
    // entry_id, and with status 1 rather than the E_FAIL that getEntryVisible gives for a text.
    QTest::newRow("handleAIEntryTrigger no json") << "handleAIEntryTrigger" << L{"e"} << Mode::Present << 1
                                                  << QJsonValue(retVal(false, "can not get entry id")) << none
                                                  << noCalls << "errorMsg: can not get entry id";
    QTest::newRow("handleAIEntryTrigger without manager")
        << "handleAIEntryTrigger" << L{QJsonObject{{"entry_id", "e"}}} << Mode::Absent << 1
        << QJsonValue(retVal(false, "entryObj is null")) << none << noCalls << "errorMsg: entryObj is null";

    QTest::newRow("triggerZELSartoAI")
        << "triggerZELSartoAI" << L{QJsonObject{{"a", 1}}} << Mode::Present << 0 << QJsonValue(retVal(true))
        << none << QStringList{"showZELSartoAI [{\"a\":1}]"} << QString();
    QTest::newRow("triggerZELSartoAI without manager")
        << "triggerZELSartoAI" << L{QJsonObject{{"a", 1}}} << Mode::Absent << 1
        << QJsonValue(retVal(false, "entryObj is null")) << none << noCalls << "entryObj is null";

    const L server{params, fn("server")};
    QTest::newRow("checkAIServerAccess")
        << "checkAIServerAccess" << server << Mode::Present << 0 << QJsonValue(retVal(true)) << none
        << QStringList{"checkAIServerAccess [" + paramsText + ",\"receiver\",\"onCheckAIServerAccess\"]"}
        << QString();
    // Here an empty object is reported inside the result with code false, whereas checkAIAccess
    // puts the same text into error. A page has to look in a different place for each of the two.
    QTest::newRow("checkAIServerAccess empty")
        << "checkAIServerAccess" << L{QJsonObject(), fn("server")} << Mode::Present << 1
        << QJsonValue(retVal(false, "empty Json")) << none << noCalls << QString();
    QTest::newRow("checkAIServerAccess without callback")
        << "checkAIServerAccess" << L{params} << Mode::Present << 1
        << QJsonValue(retVal(false, "callback is null")) << none << noCalls << QString();
    QTest::newRow("checkAIServerAccess without manager")
        << "checkAIServerAccess" << server << Mode::Absent << 1
        << QJsonValue(retVal(false, "get ksartoentrylite plugin instance error")) << none << noCalls
        << QString();
    QTest::newRow("checkAIServerAccess rejected")
        << "checkAIServerAccess" << server << Mode::Rejecting << 1
        << QJsonValue(retVal(false, "invoke checkAIServerAccess error")) << none << noCalls << QString();

    const QJsonObject protocols{{"protocols", QJsonArray{"p1", "p2"}}};
    QTest::newRow("signPrivacyAgreement")
        << "signPrivacyAgreement" << L{protocols, fn("sign")} << Mode::Present << 0 << ok << none
        << QStringList{"signPrivacyAgreement "
                       "[[\"p1\",\"p2\"],\"receiver\",\"onSignPrivacyAgreementTrigger\"]"}
        << QString();
    // Three kinds of bad first argument end in three ways: a text gives the error "empty json
    // obj", an object without protocols gives a result with "wrong json arg", and a null protocols
    // member gives the error "empty Json". No call reaches the manager in any of them.
    QTest::newRow("signPrivacyAgreement no json")
        << "signPrivacyAgreement" << L{"p1", fn("sign")} << Mode::Present << 1 << none
        << QJsonValue("empty json obj") << noCalls << QString();
    QTest::newRow("signPrivacyAgreement without protocols")
        << "signPrivacyAgreement" << L{QJsonObject{{"x", 1}}, fn("sign")} << Mode::Present << 1
        << QJsonValue(retVal(false, "wrong json arg")) << none << noCalls << QString();
    QTest::newRow("signPrivacyAgreement null protocols")
        << "signPrivacyAgreement" << L{QJsonObject{{"protocols", QJsonValue()}}, fn("sign")} << Mode::Present
        << 1 << none << QJsonValue("empty Json") << noCalls << QString();
    // The page gets a success although nothing was asked and no answer will follow; pageMethods
    // checks that no receiver is left waiting in that case.
    QTest::newRow("signPrivacyAgreement without manager")
        << "signPrivacyAgreement" << L{protocols, fn("sign")} << Mode::Absent << 0 << ok << none << noCalls
        << QString();
    QTest::newRow("signPrivacyAgreement rejected")
        << "signPrivacyAgreement" << L{protocols, fn("sign")} << Mode::Rejecting << 1 << failed << none
        << noCalls << QString();
    QTest::newRow("getPrivacyAgreement")
        << "getPrivacyAgreement" << L{protocols, fn("get")} << Mode::Present << 0 << ok << none
        << QStringList{"getPrivacyAgreement [[\"p1\",\"p2\"],\"receiver\",\"onGetPrivacyAgreementTrigger\"]"}
        << QString();

    // The manager gets an integer by reference and may change it. Left alone it keeps the 2 it
    // came with, so the page reads displayType 2. The page's method and the manager's are spelled
    // differently, and as both are found by name, each spelling has to stay as it is.
    QTest::newRow("getInteranetDeepseekConfig unchanged")
        << "getInteranetDeepseekConfig" << L{} << Mode::Present << 0
        << QJsonValue(returnObject(true, "", "{\"displayType\":2}")) << none
        << QStringList{"getIntranetDeepseekConfig [2]"} << QString();
    // Fails with status 1 and sets neither a result nor an error, unlike the other failing calls
    // in this table that at least carry a text or a code.
    QTest::newRow("getInteranetDeepseekConfig without manager")
        << "getInteranetDeepseekConfig" << L{} << Mode::Absent << 1 << none << none << noCalls << QString();
    QTest::newRow("getInteranetDeepseekConfig rejected")
        << "getInteranetDeepseekConfig" << L{} << Mode::Rejecting << 1 << none << none << noCalls
        << QString();

    QTest::newRow("getAIBrandCfgMap")
        << "getAIBrandCfgMap" << L{} << Mode::Present << 0
        << QJsonValue(returnObject(true, "", "{\"brand_name\":\"B\",\"logo\":\"l\"}")) << none
        << QStringList{"getAIBrandCfgMap"} << QString();
    QTest::newRow("getAIBrandCfgMap without manager")
        << "getAIBrandCfgMap" << L{} << Mode::Absent << 0 << QJsonValue(returnObject(true, "", "")) << none
        << noCalls << QString();
    QTest::newRow("getAIBrandCfgMap rejected")
        << "getAIBrandCfgMap" << L{} << Mode::Rejecting << 0 << QJsonValue(returnObject(true, "", "{}"))
        << none << noCalls << QString();

    // The manager gets more than the page sent: a missing names becomes an empty list and a
    // requestId is added, while unknown members such as extra pass through. The id is new for each
    // call, so the recorded text shows {uuid} in its place; the value itself is kept in the
    // manager's arguments.
    const QJsonObject revoke{{"agreementIds", QJsonArray{"1", "2"}}, {"extra", 5}};
    QTest::newRow("revokeUserAgreements")
        << "revokeUserAgreements" << L{revoke, fn("revoke")} << Mode::Present << 0 << ok << none
        << QStringList{"revokeUserAgreements [{\"agreementIds\":[\"1\",\"2\"],\"extra\":5,"
                       "\"names\":[],\"requestId\":\"{uuid}\"},\"receiver\","
                       "\"onRevokeUserAgreementsFinish\"]"}
        << QString();
    QTest::newRow("revokeUserAgreements empty")
        << "revokeUserAgreements" << L{QJsonObject(), fn("revoke")} << Mode::Present << 1 << none
        << QJsonValue("empty Json") << noCalls << QString();
    QTest::newRow("revokeUserAgreements without manager")
        << "revokeUserAgreements" << L{revoke, fn("revoke")} << Mode::Absent << 0 << ok << none << noCalls
        << QString();
    // The second argument has to be a callback. A number and a null are both refused before the
    // manager is asked, so no receiver is created for a call that couldn't deliver its answer.
    QTest::newRow("revokeUserAgreements number callback")
        << "revokeUserAgreements" << L{revoke, 7} << Mode::Present << 1 << none
        << QJsonValue("params 2 need callback type") << noCalls << QString();
    QTest::newRow("revokeUserAgreements null callback")
        << "revokeUserAgreements" << L{revoke, QJsonValue()} << Mode::Present << 1 << none
        << QJsonValue("params 2 need callback type") << noCalls << QString();
    QTest::newRow("revokeUserAgreements rejected")
        << "revokeUserAgreements" << L{revoke, fn("revoke")} << Mode::Rejecting << 1 << failed << none
        << noCalls << QString();

    // The result is a JSON object here, not JSON written into a string, hence retVal. Without a
    // manager the next row expects status 0 with no result at all.
    QTest::newRow("hasEverRevokedAgreement")
        << "hasEverRevokedAgreement" << L{} << Mode::Present << 0
        << QJsonValue(retVal(true, "", QJsonObject{{"hasRevoked", true}})) << none
        << QStringList{"hasEverRevokedAgreement"} << QString();
    QTest::newRow("hasEverRevokedAgreement without manager")
        << "hasEverRevokedAgreement" << L{} << Mode::Absent << 0 << none << none << noCalls << QString();
    QTest::newRow("hasEverRevokedAgreement rejected")
        << "hasEverRevokedAgreement" << L{} << Mode::Rejecting << 1 << failed << none << noCalls << QString();
    QTest::newRow("setHasEverRevokedAgreement")
        << "setHasEverRevokedAgreement" << L{QJsonObject{{"hasEverRevokedAgreement", true}}} << Mode::Present
        << 0 << ok << none << QStringList{"setHasEverRevokedAgreement [true]"} << QString();
    // A missing member is passed on as false instead of being refused, so {"x":1} clears the flag
    // just as an explicit false would.
    QTest::newRow("setHasEverRevokedAgreement missing member")
        << "setHasEverRevokedAgreement" << L{QJsonObject{{"x", 1}}} << Mode::Present << 0 << ok << none
        << QStringList{"setHasEverRevokedAgreement [false]"} << QString();
    QTest::newRow("setHasEverRevokedAgreement empty")
        << "setHasEverRevokedAgreement" << L{QJsonObject()} << Mode::Present << 1 << none
        << QJsonValue("empty Json") << noCalls << QString();
    QTest::newRow("setHasEverRevokedAgreement rejected")
        << "setHasEverRevokedAgreement" << L{QJsonObject{{"hasEverRevokedAgreement", true}}}
        << Mode::Rejecting << 1 << failed << none << noCalls << QString();

    QTest::newRow("getCotVisible") << "getCotVisible" << L{"zel", "p", "code1"} << Mode::Present << 0 << ok
                                   << none << QStringList{"getCotVisible [\"zel\",\"p\",\"code1\"]"}
                                   << QString();
    // Arguments that aren't strings go through the OLE conversion to text: 1 becomes "1" and true
    // becomes "-1", the numeric value of VARIANT_TRUE. The third argument, which the page left
    // out, arrives as an empty text.
    QTest::newRow("getCotVisible numbers as text")
        << "getCotVisible" << L{1, true} << Mode::Present << 0 << ok << none
        << QStringList{"getCotVisible [\"1\",\"-1\",\"\"]"} << QString();
    QTest::newRow("getCotVisible without manager") << "getCotVisible" << L{"zel", "p", "code1"}
                                                   << Mode::Absent << 0 << ok << none << noCalls << QString();
}

// Makes the call and compares the three things the page sees first, before the event loop has had
// a chance to run. The checks on the manager and the receivers come after that and wait, because
// they may depend on queued work.
void TestPageHandle::pageMethods()
{
    QFETCH(QString, method);
    QFETCH(L, args);
    QFETCH(Mode, mode);
    QFETCH(int, status);
    QFETCH(QJsonValue, result);
    QFETCH(QJsonValue, error);
    QFETCH(QStringList, calls);
    QFETCH(QString, log);

    install(mode);
    // The comma expression ends in true so that the assignment can stand on the right of &&; with
    // no recording manager the whole line does nothing. The brand is what the getAIBrandCfgMap row
    // expects back.
    m_manager && (m_manager->brand = QVariantMap{{"brand_name", "B"}, {"logo", "l"}}, true);
    QJsonValue gotResult, gotError;
    QCOMPARE(int(call(kPage, method, args, &gotResult, &gotError)), status);
    QCOMPARE(gotResult, result);
    QCOMPARE(gotError, error);
    // Waits because some calls are queued. In the absent and rejecting rows m_manager is null, so
    // the calls column isn't compared there.
    if (m_manager)
        QTRY_COMPARE(m_manager->calls, calls);
    if (!log.isEmpty())
        QCOMPARE(hostsim::countLogs(log), 1);
    // A call answered later waits with a receiver of its own; one that failed, or that nothing will answer,
    // left nothing behind it.
    static const QStringList answeredLater = {
        "handleUserAitrigger", "checkAIAccess",        "checkAIServerAccess", "signPrivacyAgreement",
        "getPrivacyAgreement", "revokeUserAgreements", "getCotVisible"};
    // All three conditions are needed for a receiver to remain: a method that is answered later, a
    // call that succeeded, and a manager that will answer. signPrivacyAgreement without a manager
    // has status 0 but must leave none.
    const bool waits = answeredLater.contains(method) && status == 0 && mode == Mode::Present;
    QTRY_COMPARE(KSartoEntryHandleTestAccess::receivers().size(), waits ? 1 : 0);
}

void TestPageHandle::entryTriggerIsQueuedWithTheMainWindow()
{
    install(Mode::Present);
    QWidget *window = nullptr;
    // The hook runs inside the manager's method, after the call has been recorded, so it sees the
    // window pointer the handle passed at that very moment. The recorded text alone couldn't show
    // which widget it was.
    m_manager->during = [&](const QString &) {
        window = m_manager->arguments.last().value(0).value<QWidget *>();
    };
    QCOMPARE(
        call(kPage, "handleAIEntryTrigger", {QJsonObject{{"entry_id", "zel_a_visible"}, {"pos", "menu"}}}),
        HRESULT(0));
    // The event loop hasn't run since the call, so an empty list proves that the page's call
    // returned before the manager was triggered. Calling the manager directly from the handle
    // would fail here.
    QVERIFY(m_manager->calls.isEmpty());
    QTRY_COMPARE(m_manager->calls.size(), 1);
    QVERIFY(window);
    QCOMPARE(window, hostsim::mainWindowWidget());
    QCOMPARE(m_manager->arguments.last().value(2).toMap(), (QVariantMap{{"pos", "menu"}}));
}

void TestPageHandle::visibilityListenersGetOneEventPerChange()
{
    install(Mode::Present);
    QCOMPARE(call(kPage, "addEntryVisibleListener", {fn("visible")}), HRESULT(0));
    // Asks twice on purpose. If each call connected the handle to the manager's signal once more,
    // the single emit below would run the listener twice instead of once.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(call(kPage, "getEntryVisible", {QJsonObject{{"entryId", "zel_tabbarAIEntry_visible"}}}),
                 HRESULT(0));
    emit m_manager->sigEntryVisibleChanged("zel_tabbarAIEntry_visible", true);
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    QCOMPARE(hostsim::jsCallbackCalls().first().callback, QString("visible"));
    // The listener gets one argument, and it is text holding JSON. The checkaiaccess event passes
    // an object instead, so a page has to parse the one and not the other.
    QCOMPARE(hostsim::jsCallbackCalls().first().args,
             L{"{\"code\":true,\"errormsg\":\"\",\"result\":{\"bVisible\":true,\"entryId\":\"zel_"
               "tabbarAIEntry_visible\"}}"});
}

// Page calls made first (context, method, arguments), then one answer or signal; what the event host fired.
void TestPageHandle::events_data()
{
    // A setup step is a flat list: page, frame, method name, then the arguments from position 3
    // on. The context column is the page the event must be addressed to, and delivered names the
    // callbacks that ran, in order; an event can be fired and still be delivered to nobody.
    QTest::addColumn<QList<QVariantList>>("setup");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("event");
    QTest::addColumn<JsCallContext>("context");
    QTest::addColumn<L>("payload");
    QTest::addColumn<QStringList>("delivered");

    using S = QList<QVariantList>;
    // Builds one step in that layout. The frame is stored as qlonglong so that the wide frame
    // number of kPage survives the trip through QVariant.
    const auto at = [](const JsCallContext &c, const char *method, const L &args) {
        QVariantList row{c.page, qlonglong(c.frame), method};
        for (const QJsonValue &a : args)
            row.append(QVariant::fromValue(a));
        return row;
    };
    const QJsonObject access{{"ai_available", true}, {"can_continue", true}, {"msg", ""}};
    QTest::newRow("checkaiaccess to the asking page")
        << S{at(kPage, "addCheckAIAccessListener", {fn("a")}),
             at(kOtherPage, "addCheckAIAccessListener", {fn("b")}),
             at(kPage, "checkAIAccess", {QJsonObject{{"intention_code", "c"}}})}
        << "onCheckAIAccess"
        << "event.sartoentry.checkaiaccess" << kPage
        << L{QJsonObject{{"code", true}, {"errormsg", ""}, {"result", access}}} << QStringList{"a"};
    // Removing the listener doesn't withdraw the question: the answer is still fired to the asking
    // page, and delivered is empty because nobody is left to hear it.
    QTest::newRow("checkaiaccess after its listener went")
        << S{at(kPage, "addCheckAIAccessListener", {fn("a")}),
             at(kPage, "removeCheckAIAccessListener", {fn("a")}),
             at(kPage, "checkAIAccess", {QJsonObject{{"intention_code", "c"}}})}
        << "onCheckAIAccess"
        << "event.sartoentry.checkaiaccess" << kPage
        << L{QJsonObject{{"code", true}, {"errormsg", ""}, {"result", access}}} << QStringList{};
    // A brand change belongs to no page, so the listeners of both pages hear it. The checkaiaccess
    // listener on the other page must stay silent, which shows that delivery goes by the event's
    // name and not just by page.
    QTest::newRow("brand change to every listener")
        << S{at(kPage, "addAIBrandCfgMapListener", {fn("brand")}),
             at(kOtherPage, "addCheckAIAccessListener", {fn("b")}),
             at(kOtherPage, "addAIBrandCfgMapListener", {fn("brand2")}), at(kPage, "getAIBrandCfgMap", {})}
        << "sigAiBrandCfgMapChanged"
        << "event.sartoentry.aibrandcfgchange" << kNoPage
        << L{QJsonObject{{"code", true}, {"errormsg", ""}, {"result", QJsonObject{{"brand_name", "B"}}}}}
        << QStringList{"brand", "brand2"};
    QTest::newRow("brand listener removed")
        << S{at(kPage, "addAIBrandCfgMapListener", {fn("brand")}),
             at(kPage, "removeAIBrandCfgMapListener", {fn("brand")}), at(kPage, "getAIBrandCfgMap", {})}
        << "sigAiBrandCfgMapChanged"
        << "event.sartoentry.aibrandcfgchange" << kNoPage
        << L{QJsonObject{{"code", true}, {"errormsg", ""}, {"result", QJsonObject{{"brand_name", "B"}}}}}
        << QStringList{};
    // Both pages ask about the same code, and the signal names a code but no page. One signal
    // answers one question, the oldest: kPage gets the event and the receiver of kOtherPage goes
    // on waiting, so 2 asked leaves 1.
    QTest::newRow("cotvisible to the first caller of the code")
        << S{at(kPage, "addCotVisibleListener", {fn("cot")}),
             at(kOtherPage, "addCotVisibleListener", {fn("cot2")}),
             at(kPage, "getCotVisible", {"zel", "p", "c"}),
             at(kOtherPage, "getCotVisible", {"zel", "p", "c"})}
        << "sigCotVisible c"
        << "event.sartoentry.cotvisible" << kPage
        << L{"{\"bOK\":true,\"has_non_reasoning_model\":false,\"has_reasoning_model\":true,\"intention_"
             "code\":\"c\"}"}
        << QStringList{"cot"};
    // With no question for the code there is no page to address, so the event goes to all
    // cotvisible listeners. The question about c isn't used up by it: 1 asked leaves 1.
    QTest::newRow("cotvisible for a code no page asked")
        << S{at(kPage, "addCotVisibleListener", {fn("cot")}),
             at(kOtherPage, "addCotVisibleListener", {fn("cot2")}),
             at(kPage, "getCotVisible", {"zel", "p", "c"})}
        << "sigCotVisible unknown"
        << "event.sartoentry.cotvisible" << kNoPage
        << L{"{\"bOK\":true,\"has_non_reasoning_model\":false,\"has_reasoning_model\":true,\"intention_"
             "code\":\"unknown\"}"}
        << QStringList{"cot", "cot2"};
    // The manager's false is the text "false" in result, while code stays true, since code tells
    // that the answer came and not what it was.
    QTest::newRow("handleuseraitrigger false to the asking page")
        << S{at(kPage, "addHandleUserAitriggerListener", {fn("trigger")}),
             at(kOtherPage, "addHandleUserAitriggerListener", {fn("trigger2")}),
             at(kPage, "handleUserAitrigger", {QJsonObject{{"entryId", "e"}}})}
        << "onHandleUserAitrigger"
        << "event.sartoentry.handleuseraitrigger" << kPage << L{QJsonValue(returnObject(true, "", "false"))}
        << QStringList{"trigger"};
    QTest::newRow("verification dialog shown")
        << S{at(kPage, "checkAIAccess", {QJsonObject{{"intention_code", "c"}}})}
        << "sigNotifyPrivilegeAuthDlgShow"
        << "event.sartoentry.notifyprivilegeauthdlgshow" << kNoPage << L{} << QStringList{};
}

void TestPageHandle::events()
{
    QFETCH(QList<QVariantList>, setup);
    QFETCH(QString, answer);
    QFETCH(QString, event);
    QFETCH(JsCallContext, context);
    QFETCH(L, payload);
    QFETCH(QStringList, delivered);

    install(Mode::Present);
    m_manager->brand = QVariantMap{{"brand_name", "B"}};
    // Position 3 is where the arguments begin, after page, frame and method. Each step has to
    // succeed, or the event checked later could be missing for a reason that has nothing to do
    // with delivery.
    for (const QVariantList &step : setup) {
        L args;
        for (int i = 3; i < step.size(); ++i)
            args.append(step.at(i).value<QJsonValue>());
        const JsCallContext c{step.at(0).toInt(), step.at(1).toLongLong()};
        QCOMPARE(call(c, step.at(2).toString(), args), HRESULT(0));
    }
    // The queued getCotVisible calls have reached the manager.
    const int asked = int(std::count_if(setup.cbegin(), setup.cend(),
                                        [](const QVariantList &s) { return s.at(2) == "getCotVisible"; }));
    QTRY_COMPARE(m_manager->calls.filter("getCotVisible").size(), asked);
    // Each branch plays the manager for one kind of answer: two invoke the slot on the receiver
    // recorded with the call, the others emit a signal of the manager. The queued invocations run
    // in the event loop, so the check on the fired events waits for them.
    if (answer == "onCheckAIAccess") {
        QMetaObject::invokeMethod(
            receiverOf("checkAIAccess"), "onCheckAIAccess", Qt::QueuedConnection, Q_ARG(bool, true),
            Q_ARG(QVariantMap, (QVariantMap{{"ai_available", true}, {"can_continue", true}, {"msg", ""}})));
    } else if (answer == "onHandleUserAitrigger") {
        QMetaObject::invokeMethod(receiverOf("handleUserAitrigger"), "onHandleUserAitrigger",
                                  Qt::QueuedConnection, Q_ARG(bool, false));
    } else if (answer == "sigAiBrandCfgMapChanged") {
        emit m_manager->sigAiBrandCfgMapChanged(m_manager->brand);
    } else if (answer == "sigNotifyPrivilegeAuthDlgShow") {
        emit m_manager->sigNotifyPrivilegeAuthDlgShow();
    } else if (answer.startsWith("sigCotVisible")) {
        // The signal takes the pair by non-const reference, so it needs a named variable. The
        // first flag arrives as has_reasoning_model and the second as has_non_reasoning_model. The
        // code is whatever follows the first blank of the answer column: "sigCotVisible c" gives
        // c.
        std::pair<bool, bool> flags{true, false};
        emit m_manager->sigCotVisible(true, answer.section(' ', 1), flags);
    }
    QTRY_COMPARE(hostsim::jsFiredEvents().size(), 1);
    const auto fired = hostsim::jsFiredEvents().first();
    QCOMPARE(fired.name, event);
    QVERIFY(fired.source == context);
    QCOMPARE(fired.args, payload);
    QStringList reached;
    for (const auto &c : hostsim::jsCallbackCalls())
        reached.append(c.callback);
    QCOMPARE(reached, delivered);
    // The answered question is done; the later caller of the same code still waits for its own answer.
    if (event.endsWith("cotvisible"))
        QCOMPARE(KSartoEntryHandleTestAccess::receivers().size(), asked - (context == kNoPage ? 0 : 1));
}

// A page that asks before any page listens still takes its own answer: a later page's question gets the
// answer that follows, not the earlier page's.
void TestPageHandle::cotAnswerOfAPageWithoutListener()
{
    install(Mode::Present);
    std::pair<bool, bool> flags{true, false};
    QCOMPARE(call(kPage, "getCotVisible", {"zel", "p", "c"}), HRESULT(0));
    QTRY_COMPARE(m_manager->calls.filter("getCotVisible").size(), 1);
    // This answer finds a question but no listener. It must use up that question all the same,
    // otherwise the next signal for c would go to kPage, whose question is older.
    emit m_manager->sigCotVisible(true, "c", flags);
    QCOMPARE(call(kOtherPage, "addCotVisibleListener", {fn("cot2")}), HRESULT(0));
    QCOMPARE(call(kOtherPage, "getCotVisible", {"zel", "p", "c"}), HRESULT(0));
    QTRY_COMPARE(m_manager->calls.filter("getCotVisible").size(), 2);
    // Swapped flags make the second answer differ from the first, so the payload below proves
    // which of the two kOtherPage received.
    flags = {false, true};
    emit m_manager->sigCotVisible(true, "c", flags);
    QTRY_VERIFY(!hostsim::jsFiredEvents().isEmpty() && hostsim::jsFiredEvents().last().source == kOtherPage);
    QCOMPARE(hostsim::jsFiredEvents().last().args,
             L{"{\"bOK\":true,\"has_non_reasoning_model\":true,\"has_reasoning_model\":false,\"intention_"
               "code\":\"c\"}"});
    QStringList reached;
    for (const auto &c : hostsim::jsCallbackCalls())
        reached.append(c.callback);
    // One callback in total: cot2 was registered after the first answer and mustn't hear that one
    // late.
    QCOMPARE(reached, QStringList{"cot2"});
    QCOMPARE(KSartoEntryHandleTestAccess::receivers().size(), 0);
}

void TestPageHandle::userAitriggerEventCodeIsOne()
{
    install(Mode::Present);
    QCOMPARE(call(kPage, "handleUserAitrigger", {QJsonObject{{"entryId", "e"}}}), HRESULT(0));
    RawEventHost host;
    // The answer goes through whatever host the handle holds at that moment, so it is enough to
    // swap it after the page's call. This host is a local variable; the next init points the
    // handle at the registered host again.
    handle().m_eventHost = &host;
    QVERIFY(QMetaObject::invokeMethod(receiverOf("handleUserAitrigger"), "onHandleUserAitrigger",
                                      Q_ARG(bool, true)));
    QCOMPARE(host.names, QStringList{"event.sartoentry.handleuseraitrigger"});
    QCOMPARE(host.fired.size(), std::size_t(1));
    void *found = nullptr;
    // QueryInterface hands out a reference of its own, which the Release further down gives back.
    // Without that Release the JSON value would outlive the test and cleanup's count of live JSON
    // values would be off by one.
    QCOMPARE(host.fired[0].interfaceValue()->QueryInterface(IID_IJSONValue, &found), S_OK);
    auto *object = static_cast<IJSONValue *>(found);
    KJSVariant code;
    object->getValue("code", &code);
    // Looks at the raw variant: the type is boolean but the stored number is 1, where OLE's own
    // true is -1. JSON would show both as true, which is why this test needs RawEventHost.
    QCOMPARE(code.vt(), VARTYPE(VT_BOOL));
    QCOMPARE(int(code.variant()->boolVal), 1);
    QCOMPARE(object->getString("result", QString()), QString("true"));
    object->Release();
    // Lets go of the event's arguments while everything they refer to still exists.
    host.fired.clear();
}

void TestPageHandle::eventWithoutEventHostIsDropped()
{
    // With no event host there is nowhere to fire. Both kinds of event, one without arguments and
    // one with, must return normally and leave a log line each, hence the count of 2.
    handle().m_eventHost = nullptr;
    QVERIFY(QMetaObject::invokeMethod(&handle(), "onNotifyPrivilegeAuthDlgShow"));
    QVERIFY(QMetaObject::invokeMethod(&handle(), "onAIEntryVisibleChanged", Q_ARG(QString, "zel_a_visible"),
                                      Q_ARG(bool, true)));
    QVERIFY(hostsim::jsFiredEvents().isEmpty());
    QCOMPARE(hostsim::countLogs("dropped"), 2);
}

void TestPageHandle::listenerMethods_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("hostCall");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("missingObject");
    // The third field is null for the two listeners that report a missing calling object without a
    // text. It turns into a null QString in the table, and the test reads isNull as "no error text
    // expected".
    const QList<std::tuple<const char *, const char *, const char *>> rows = {
        {"EntryVisibleListener", "event.sartoentry.change", "EntryVisibleListener"},
        {"HandleUserAitriggerListener", "event.sartoentry.handleuseraitrigger",
         "HandleUserAitriggerListener"},
        {"CheckAIAccessListener", "event.sartoentry.checkaiaccess", nullptr},
        {"AIBrandCfgMapListener", "event.sartoentry.aibrandcfgchange", nullptr},
        {"CotVisibleListener", "event.sartoentry.cotvisible", "CotVisibleListener"},
    };
    for (const auto &r : rows) {
        // Five listeners with two verbs make ten rows. The verb and the name together give the
        // page's method and the text, so add and CotVisibleListener yield "empty
        // addCotVisibleListener obj"; the host call is just addListener or removeListener.
        for (const char *verb : {"add", "remove"}) {
            const QString method = verb + QString(std::get<0>(r));
            const QString missing = std::get<2>(r) ? "empty " + method + " obj" : QString();
            QTest::newRow(qPrintable(method))
                << method << (QString(verb) + "Listener") << std::get<1>(r) << missing;
        }
    }
}

// Checks first that the method passes the event's name, the page's context and the callback on to
// the host, then that the same method does nothing when it is called without an object.
void TestPageHandle::listenerMethods()
{
    QFETCH(QString, method);
    QFETCH(QString, hostCall);
    QFETCH(QString, event);
    QFETCH(QString, missingObject);

    QJsonValue result;
    QCOMPARE(call(kPage, method, {fn("listener")}, &result), HRESULT(0));
    QCOMPARE(result, QJsonValue(returnObject(true)));
    QCOMPARE(hostsim::jsListenerCalls().size(), 1);
    const auto listenerCall = hostsim::jsListenerCalls().first();
    QCOMPARE(listenerCall.method, hostCall);
    QCOMPARE(listenerCall.name, event);
    QVERIFY(listenerCall.context == kPage);
    QCOMPARE(listenerCall.callbackType, int(VT_DISPATCH));

    // Without a calling object: status 1, the row's text or none, no host call.
    const qint64 id = hostsim::jsMemberId(method);
    QVERIFY(id >= 0);
    const JsMethodRecord *record = nullptr;
    // The handler is taken from the method registry, found by table, member id and kind, because
    // jsInvoke would supply the object whose absence is to be tested.
    for (int kind : {JsMemberMethod})
        record =
            ambrel::GetVRNJSCore()->methodRegistry()->findMethod(reinterpret_cast<JsMethodTable *>([&] {
                                                                     JsMethodTable *t = nullptr;
                                                                     m_object->getMethodTable(nullptr, &t);
                                                                     return t;
                                                                 }()),
                                                                 id, kind);
    QVERIFY(record);
    KJSVariant r, error;
    JsArgs none{0, nullptr};
    // A null object and an empty argument list go straight to the handler. The count of host calls
    // at the end is still 1, the one from the normal call above.
    QCOMPARE(record->handler(nullptr, &kPage, &none, &r, &error), 1);
    // Ties the two sides together: the error is left empty exactly for the rows without a text.
    QCOMPARE(error.vt() == VT_EMPTY, missingObject.isNull());
    if (!missingObject.isNull())
        QCOMPARE(QString::fromUtf16(error.bstrValue()), missingObject);
    QCOMPARE(hostsim::jsListenerCalls().size(), 1);
}

// Each call keeps its own callback until its one answer; a call that fails keeps nothing.
void TestPageHandle::serverAccessCallback()
{
    install(Mode::Present);
    const QJsonObject params{{"intention_code", "c"}};
    QCOMPARE(call(kPage, "checkAIServerAccess", {params, fn("a")}), HRESULT(0));
    QCOMPARE(call(kPage, "checkAIServerAccess", {params, fn("a")}), HRESULT(0));
    // The same function passed in two calls is held twice, once by each receiver. Sharing one
    // stored callback between calls would give 1 here, and the first answer would then take it
    // away from the second call.
    QCOMPARE(hostsim::jsCallbackReferences("a"), 2);
    QObject *first = receiverOf("checkAIServerAccess", 0), *second = receiverOf("checkAIServerAccess", 1);
    QVERIFY(first != second);
    // The first receiver is answered twice, with true and then with false. The first answer uses
    // up its callback, so the false must have no effect; the expected result for call 0 stays
    // true.
    for (bool ok : {true, false})
        QMetaObject::invokeMethod(first, "onCheckAIServerAccess", Qt::QueuedConnection, Q_ARG(bool, ok),
                                  Q_ARG(QVariantMap, (QVariantMap{{"code", 200}})));
    QMetaObject::invokeMethod(second, "onCheckAIServerAccess", Qt::QueuedConnection, Q_ARG(bool, false),
                              Q_ARG(QVariantMap, (QVariantMap{{"code", 201}})));
    QTRY_COMPARE(hostsim::jsCallbackCalls().size(), 2);
    // Reaching two callbacks doesn't prove that a third isn't on its way. Running the event loop
    // once more and counting again catches a repeated answer that was still queued.
    QCoreApplication::processEvents();
    QCOMPARE(hostsim::jsCallbackCalls().size(), 2);
    // Call 0 carries code 200 and result true, call 1 carries 201 and false, so a mix-up between
    // the two receivers would show in either member.
    for (int i = 0; i < 2; ++i) {
        const auto c = hostsim::jsCallbackCalls().at(i);
        QCOMPARE(c.callback, QString("a"));
        QCOMPARE(c.args, (L{QJsonObject{{"data", QJsonObject{{"params", QJsonObject{{"code", 200 + i}}},
                                                             {"result", i == 0}}}}}));
    }
    QCOMPARE(hostsim::jsCallbackReferences("a"), 0);
    // With the manager gone the call is refused with status 1, and the callback passed to it must
    // not stay held, as no answer would ever release it.
    m_manager.reset();
    QCOMPARE(call(kPage, "checkAIServerAccess", {params, fn("c")}), HRESULT(1));
    QCOMPARE(hostsim::jsCallbackReferences("c"), 0);
    QVERIFY(KSartoEntryHandleTestAccess::receivers().isEmpty());
}

void TestPageHandle::privacyCallbacks()
{
    install(Mode::Present);
    const QJsonObject protocols{{"protocols", QJsonArray{"p"}}};
    QCOMPARE(call(kPage, "signPrivacyAgreement", {protocols, fn("sign")}), HRESULT(0));
    QCOMPARE(call(kOtherPage, "getPrivacyAgreement", {protocols, fn("get")}), HRESULT(0));
    QObject *sign = receiverOf("signPrivacyAgreement"), *get = receiverOf("getPrivacyAgreement");
    // The receiver remembers the page that asked. Two pages ask here, so a handle that kept just
    // the latest context would fail for the first one.
    QVERIFY(KSartoEntryHandleTestAccess::contextOf(qobject_cast<KPageCallReceiver *>(sign)) == kPage);
    QVERIFY(KSartoEntryHandleTestAccess::contextOf(qobject_cast<KPageCallReceiver *>(get)) == kOtherPage);
    // A stand-in that answers twice: the second is nobody's.
    QMetaObject::invokeMethod(sign, "onSignPrivacyAgreementTrigger", Qt::QueuedConnection, Q_ARG(bool, true));
    // Queued answers run in the order they were posted, so this false arrives after the true was
    // delivered and finds the callback already used up. The single "ok" expected below comes from
    // the first.
    QMetaObject::invokeMethod(sign, "onSignPrivacyAgreementTrigger", Qt::QueuedConnection,
                              Q_ARG(bool, false));
    QMetaObject::invokeMethod(get, "onGetPrivacyAgreementTrigger", Qt::QueuedConnection,
                              Q_ARG(QVariantMap, (QVariantMap{{"p", true}})));
    QTRY_COMPARE(hostsim::jsCallbackCalls().size(), 2);
    QCoreApplication::processEvents();
    const auto calls = hostsim::jsCallbackCalls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).callback, QString("sign"));
    QCOMPARE(calls.at(0).args, L{QJsonValue(retVal(true, "", "ok"))});
    QCOMPARE(calls.at(1).callback, QString("get"));
    QCOMPARE(calls.at(1).args, L{QJsonValue(retVal(true, "", QJsonObject{{"p", true}}))});
    QCOMPARE(hostsim::jsCallbackReferences("sign"), 0);
    QCOMPARE(hostsim::jsCallbackReferences("get"), 0);
    QVERIFY(KSartoEntryHandleTestAccess::receivers().isEmpty());
}

void TestPageHandle::revokeCallbacks()
{
    install(Mode::Present);
    QCOMPARE(call(kPage, "revokeUserAgreements", {QJsonObject{{"names", QJsonArray{"n"}}}, fn("revoke")}),
             HRESULT(0));
    // Read from the arguments, where the real id is kept; the recorded text has a fixed mark in
    // its place.
    const QString requestId = m_manager->arguments.last().value(0).toMap().value("requestId").toString();
    QVERIFY(!QUuid(requestId).isNull());
    QCOMPARE(hostsim::jsCallbackReferences("revoke"), 1);
    QObject *receiver = receiverOf("revokeUserAgreements");
    // Three answers go to the one receiver: a foreign id, the right one, and the right one again.
    // The foreign one must be ignored without using up the callback, or the second would reach
    // nobody; the third finds nothing left. That leaves one callback call out of three answers.
    const auto answer = [&](const QString &id) {
        QMetaObject::invokeMethod(receiver, "onRevokeUserAgreementsFinish", Qt::QueuedConnection,
                                  Q_ARG(QVariantMap, (QVariantMap{{"requestId", id}, {"result", true}})));
    };
    answer(QUuid::createUuid().toString());
    answer(requestId);
    answer(requestId);
    QTRY_COMPARE(hostsim::jsCallbackCalls().size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    // The requestId serves the matching between handle and manager and is taken out before the
    // page sees the map.
    QCOMPARE(hostsim::jsCallbackCalls().first().args, (L{QJsonObject{{"result", true}}}));
    QVERIFY(KSartoEntryHandleTestAccess::receivers().isEmpty());
    QCOMPARE(hostsim::jsCallbackReferences("revoke"), 0);
}

// A callback passed by reference points into the host's argument, which is gone once the call returns.
void TestPageHandle::byReferenceCallbacksAreStoredResolved_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("answer");
    QTest::newRow("revokeUserAgreements") << "revokeUserAgreements"
                                          << "onRevokeUserAgreementsFinish";
    QTest::newRow("signPrivacyAgreement") << "signPrivacyAgreement"
                                          << "onSignPrivacyAgreementTrigger";
}

void TestPageHandle::byReferenceCallbacksAreStoredResolved()
{
    QFETCH(QString, method);
    QFETCH(QString, answer);
    install(Mode::Present);
    // Holds the members both methods look for, protocols for the signing and agreementIds for the
    // revoking, so one object does for either row.
    const QJsonObject params{{"protocols", QJsonArray{"p"}}, {"agreementIds", QJsonArray{"1"}}};
    // The byref wrapper makes the simulated host pass the function through a reference to its own
    // slot instead of by value. A receiver that copied the variant as it came would keep a pointer
    // into a slot that is cleared when the call returns.
    QCOMPARE(call(kPage, method, {params, QJsonObject{{"byref", fn("byref")}}}), HRESULT(0));
    // The host has cleared its slot: only the receiver's own copy holds the function now.
    QCOMPARE(hostsim::jsCallbackReferences("byref"), 1);
    QObject *receiver = receiverOf(method);
    // The revoke answer is accepted by its requestId alone, so it has to carry the id of the
    // recorded call; the signing answer is a plain bool. Both are invoked directly, so the
    // callback has run when the line is done and no waiting is needed.
    if (method == "revokeUserAgreements") {
        const QString requestId = m_manager->arguments.last().value(0).toMap().value("requestId").toString();
        QVERIFY(QMetaObject::invokeMethod(receiver, qPrintable(answer),
                                          Q_ARG(QVariantMap, (QVariantMap{{"requestId", requestId}}))));
    } else {
        QVERIFY(QMetaObject::invokeMethod(receiver, qPrintable(answer), Q_ARG(bool, true)));
    }
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    QCOMPARE(hostsim::jsCallbackCalls().first().callback, QString("byref"));
}

// Without a core the answer cannot be delivered; the call has had its one answer all the same.
void TestPageHandle::answersWithoutCoreCallNothing()
{
    install(Mode::Present);
    const QJsonObject protocols{{"protocols", QJsonArray{"p"}}};
    QCOMPARE(call(kPage, "signPrivacyAgreement", {protocols, fn("sign")}), HRESULT(0));
    QCOMPARE(call(kPage, "getPrivacyAgreement", {protocols, fn("get")}), HRESULT(0));
    QCOMPARE(call(kPage, "revokeUserAgreements", {QJsonObject{{"names", QJsonArray{"n"}}}, fn("revoke")}),
             HRESULT(0));
    const QString requestId = m_manager->arguments.last().value(0).toMap().value("requestId").toString();
    // Switched off after the three calls have been accepted, so that their receivers and callbacks
    // exist and just the delivery is impossible.
    hostsim::setJsCoreAvailable(false);
    QVERIFY(QMetaObject::invokeMethod(receiverOf("signPrivacyAgreement"), "onSignPrivacyAgreementTrigger",
                                      Q_ARG(bool, true)));
    QVERIFY(QMetaObject::invokeMethod(receiverOf("getPrivacyAgreement"), "onGetPrivacyAgreementTrigger",
                                      Q_ARG(QVariantMap, QVariantMap())));
    QVERIFY(QMetaObject::invokeMethod(receiverOf("revokeUserAgreements"), "onRevokeUserAgreementsFinish",
                                      Q_ARG(QVariantMap, (QVariantMap{{"requestId", requestId}}))));
    QVERIFY(hostsim::jsCallbackCalls().isEmpty());
    QVERIFY(KSartoEntryHandleTestAccess::receivers().isEmpty());
    // Nothing ran, yet the three references are gone: an answer that can't be delivered still ends
    // its call, and the callbacks aren't kept for a later try.
    for (const char *name : {"sign", "get", "revoke"})
        QCOMPARE(hostsim::jsCallbackReferences(name), 0);
}

// A page that calls the method again inside its own callback.
void TestPageHandle::reentrantCallbacks_data()
{
    // The args column leaves the callback out, since the test appends a different one for the
    // first call and for the one made inside it.
    QTest::addColumn<QString>("method");
    QTest::addColumn<L>("args");
    QTest::addColumn<QString>("answer");
    const QJsonObject protocols{{"protocols", QJsonArray{"p"}}};
    QTest::newRow("revoke again") << "revokeUserAgreements" << L{QJsonObject{{"names", QJsonArray{"n"}}}}
                                  << "onRevokeUserAgreementsFinish";
    QTest::newRow("server check again")
        << "checkAIServerAccess" << L{QJsonObject{{"c", 1}}} << "onCheckAIServerAccess";
    QTest::newRow("sign again") << "signPrivacyAgreement" << L{protocols} << "onSignPrivacyAgreementTrigger";
    QTest::newRow("get again") << "getPrivacyAgreement" << L{protocols} << "onGetPrivacyAgreementTrigger";
}

void TestPageHandle::reentrantCallbacks()
{
    QFETCH(QString, method);
    QFETCH(L, args);
    QFETCH(QString, answer);
    install(Mode::Present);
    QCOMPARE(call(kPage, method, args + L{fn("first")}), HRESULT(0));
    int reentered = 0;
    // Runs while the host is executing a callback. The name check lets other callbacks pass
    // without counting, and the post-increment is 0 just the first time, so the method is called
    // again once and the nesting can't go on.
    hostsim::setJsCallbackAction([&](const QString &name) {
        if (name != "first" || reentered++)
            return;
        QCOMPARE(call(kPage, method, args + L{fn("second")}), HRESULT(0));
        // The running callback's stored reference is gone; the one the handle runs it through is not.
        QVERIFY(hostsim::jsCallbackReferences("first") >= 1);
    });
    // The id and the receiver are read before the answer is given, because the nested call adds an
    // entry of its own and last() would then mean that one.
    const QString requestId = m_manager->arguments.last().value(0).toMap().value("requestId").toString();
    const QVariantMap map{{"requestId", requestId}};
    QObject *h = m_manager->receivers.last();
    if (answer == "onRevokeUserAgreementsFinish" || answer == "onGetPrivacyAgreementTrigger")
        QVERIFY(QMetaObject::invokeMethod(h, qPrintable(answer), Q_ARG(QVariantMap, map)));
    else if (answer == "onCheckAIServerAccess")
        QVERIFY(QMetaObject::invokeMethod(h, qPrintable(answer), Q_ARG(bool, true), Q_ARG(QVariantMap, map)));
    else
        QVERIFY(QMetaObject::invokeMethod(h, qPrintable(answer), Q_ARG(bool, true)));
    QCOMPARE(reentered, 1);
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    QCOMPARE(hostsim::jsCallbackReferences("first"), 0);
    // The first call is finished and its callback released, while the nested one is still open:
    // one reference to second and one receiver. A handle that cleared its state after running the
    // callback would have wiped out the new call as well.
    QCOMPARE(hostsim::jsCallbackReferences("second"), 1);
    QCOMPARE(KSartoEntryHandleTestAccess::receivers().size(), 1);
}

// Two pages, each with its own extension object, make the same call at once; the answers come in the other
// order, and the stand-in answers the first page twice.
void TestPageHandle::twoPagesEachGetTheirOwnAnswer_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("listener"); // the event a page listens to for its answer, or none: a callback
    QTest::newRow("checkAIAccess") << "checkAIAccess"
                                   << "addCheckAIAccessListener";
    QTest::newRow("checkAIServerAccess") << "checkAIServerAccess" << QString();
    QTest::newRow("handleUserAitrigger") << "handleUserAitrigger"
                                         << "addHandleUserAitriggerListener";
    QTest::newRow("signPrivacyAgreement") << "signPrivacyAgreement" << QString();
    QTest::newRow("getPrivacyAgreement") << "getPrivacyAgreement" << QString();
    QTest::newRow("revokeUserAgreements") << "revokeUserAgreements" << QString();
    QTest::newRow("getCotVisible") << "getCotVisible"
                                   << "addCotVisibleListener";
}

void TestPageHandle::twoPagesEachGetTheirOwnAnswer()
{
    QFETCH(QString, method);
    QFETCH(QString, listener);
    install(Mode::Present);
    QCOMPARE(createExtensionObject(nullptr, nullptr), S_OK);
    IJSExtentionObject *otherObject = hostsim::jsRegisteredObjects().last().object;
    // One page of the two. The mark goes into the answer meant for this page, so finding it in the
    // other page's callback shows a mix-up.
    struct Asker {
        IJSExtentionObject *object;
        JsCallContext context;
        QString callback;
        QString mark; // what only this page's answer carries
    };
    const Asker pages[2] = {{m_object, kPage, "page-a", "mark-a"},
                            {otherObject, kOtherPage, "page-b", "mark-b"}};
    // Both questions are asked before either is answered. For getCotVisible the mark serves as the
    // intention code, since the signal has nothing but the code to tell the pages apart; the other
    // methods get equal arguments, so just the receiver separates them.
    for (const Asker &p : pages) {
        L args;
        if (method == "getCotVisible")
            args = {"zel", "p", p.mark};
        else if (method == "signPrivacyAgreement" || method == "getPrivacyAgreement")
            args = {QJsonObject{{"protocols", QJsonArray{"p"}}}};
        else
            args = {QJsonObject{{"intention_code", "c"}, {"names", QJsonArray{"n"}}}};
        // Methods that take a callback get it as their last argument; the others answer through an
        // event, so the page registers its listener before it asks.
        if (listener.isEmpty())
            args.append(fn(qPrintable(p.callback)));
        else
            QCOMPARE(hostsim::jsInvoke(p.object, p.context, listener, {fn(qPrintable(p.callback))}), S_OK);
        QCOMPARE(hostsim::jsInvoke(p.object, p.context, method, args), S_OK);
    }
    QTRY_COMPARE(m_manager->calls.filter(method).size(), 2);
    // Answers the question of one page. The calls were made in page order, so the nth recorded
    // call of the method belongs to page n. The slot's name is taken from the third argument the
    // handle passed, as a manager would do, so a wrong name there means that no answer arrives.
    const auto answer = [&](int page) {
        const QString mark = pages[page].mark;
        if (method == "getCotVisible") {
            std::pair<bool, bool> flags{true, false};
            emit m_manager->sigCotVisible(true, mark, flags);
            return;
        }
        QList<int> asked;
        for (int i = 0; i < m_manager->calls.size(); ++i)
            if (m_manager->calls.at(i).section(' ', 0, 0) == method)
                asked.append(i);
        const QVariantList &args = m_manager->arguments.at(asked.at(page));
        QObject *receiver = m_manager->receivers.at(asked.at(page));
        const QByteArray slot = args.value(2).toString().toUtf8();
        // The map has the page's mark and the id of its own call. Without the matching requestId
        // the revoke answer would be ignored; the other methods simply carry the member along.
        const QVariantMap map{{"msg", mark}, {"requestId", args.value(0).toMap().value("requestId")}};
        if (method == "handleUserAitrigger" || method == "signPrivacyAgreement")
            QMetaObject::invokeMethod(receiver, slot, Qt::QueuedConnection, Q_ARG(bool, page == 0));
        else if (method == "getPrivacyAgreement" || method == "revokeUserAgreements")
            QMetaObject::invokeMethod(receiver, slot, Qt::QueuedConnection, Q_ARG(QVariantMap, map));
        else
            QMetaObject::invokeMethod(receiver, slot, Qt::QueuedConnection, Q_ARG(bool, true),
                                      Q_ARG(QVariantMap, map));
    };
    answer(1);
    answer(0);
    // getCotVisible is left out because a second signal for a code already answered counts as one
    // for a code nobody asked, and that goes to all listeners.
    if (method != "getCotVisible")
        answer(0);
    // Collects the first argument of each call of one callback as text. The value is wrapped in an
    // array because QJsonDocument takes an object or an array, not a bare string, so a plain ok
    // shows up as ["ok"] and can be searched with its quotes.
    const auto callsOf = [](const QString &callback) {
        QStringList texts;
        for (const auto &c : hostsim::jsCallbackCalls())
            if (c.callback == callback)
                texts.append(QString::fromUtf8(
                    QJsonDocument(QJsonArray{c.args.value(0)}).toJson(QJsonDocument::Compact)));
        return texts;
    };
    QTRY_COMPARE(hostsim::jsCallbackCalls().size(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(hostsim::jsCallbackCalls().size(), 2);
    for (int page = 0; page < 2; ++page) {
        const QStringList got = callsOf(pages[page].callback);
        QCOMPARE(got.size(), 1);
        // The trigger's and the signing's own answers are true for the first page, false for the second.
        const QString own = method == "handleUserAitrigger"    ? (page == 0 ? "\"true\"" : "\"false\"")
                            : method == "signPrivacyAgreement" ? (page == 0 ? "\"ok\"" : "\"failed\"")
                                                               : pages[page].mark;
        QVERIFY2(got.first().contains(own), qPrintable(got.first()));
        // The counterpart of the check above: it would catch an answer that reached both pages,
        // where looking for the page's own mark alone wouldn't.
        QVERIFY2(!got.first().contains(pages[1 - page].mark), qPrintable(got.first()));
    }
    QVERIFY(KSartoEntryHandleTestAccess::receivers().isEmpty());
}

// A page that closes takes the receivers of its calls with it; the other page's stay and are answered.
void TestPageHandle::receiversGoWithTheirPage()
{
    install(Mode::Present);
    QCOMPARE(createExtensionObject(nullptr, nullptr), S_OK);
    IJSExtentionObject *otherObject = hostsim::jsRegisteredObjects().last().object;
    const QJsonObject protocols{{"protocols", QJsonArray{"p"}}};
    // Each page leaves two questions open: a signing with its own callback, and the same
    // cotvisible code. The first is tied to a receiver, the second just to the order of asking.
    for (const auto &p : {std::make_pair(m_object, kPage), std::make_pair(otherObject, kOtherPage)}) {
        const QString tag = p.first == m_object ? "a" : "b";
        QCOMPARE(hostsim::jsInvoke(p.first, p.second, "signPrivacyAgreement",
                                   {protocols, fn(qPrintable("sign-" + tag))}),
                 S_OK);
        QCOMPARE(
            hostsim::jsInvoke(p.first, p.second, "addCotVisibleListener", {fn(qPrintable("cot-" + tag))}),
            S_OK);
        QCOMPARE(hostsim::jsInvoke(p.first, p.second, "getCotVisible", {"zel", "p", "c"}), S_OK);
    }
    QTRY_COMPARE(m_manager->calls.filter("getCotVisible").size(), 2);
    // QPointer turns null when the object is deleted, so the test can watch a receiver disappear
    // without touching a dead object.
    QPointer<QObject> signA = receiverOf("signPrivacyAgreement", 0),
                      signB = receiverOf("signPrivacyAgreement", 1);
    hostsim::closeJsPage(kPage, m_object);
    // The object belongs to the page that has just closed. The remaining steps go through the
    // other page and the manager, not through call.
    m_object = nullptr;
    // Nothing of the page is held once it has closed (a callback still held is a violation).
    QCOMPARE(hostsim::jsViolations(), QStringList());
    QCOMPARE(hostsim::jsCallbackReferences("sign-b"), 1);
    // The deletion may wait for the event loop, so this is the one check after the close that has
    // time to come true; the release of the callbacks, checked above, has to be immediate.
    QTRY_VERIFY(signA.isNull());
    QVERIFY(signB);
    QMetaObject::invokeMethod(signB, "onSignPrivacyAgreementTrigger", Q_ARG(bool, true));
    // The closed page asked first: the first answer for the code was its own and reaches nobody.
    std::pair<bool, bool> flags{true, false};
    emit m_manager->sigCotVisible(true, "c", flags);
    // The place of the closed page in the queue for c outlives the page. Without that, this first
    // signal would go to kOtherPage, which would then take an answer given to somebody else's
    // question; its own comes with the second signal.
    QVERIFY(hostsim::jsFiredEvents().isEmpty());
    emit m_manager->sigCotVisible(true, "c", flags);
    QCOMPARE(hostsim::jsFiredEvents().size(), 1);
    QVERIFY(hostsim::jsFiredEvents().first().source == kOtherPage);
    QStringList reached;
    for (const auto &c : hostsim::jsCallbackCalls())
        reached.append(c.callback);
    QCOMPARE(reached, (QStringList{"sign-b", "cot-b"}));
    QVERIFY(KSartoEntryHandleTestAccess::receivers().isEmpty());
}

HOSTSIM_TEST_MAIN(TestPageHandle)
#include "tst_pagehandle.moc"
