// The server access check against the simulated AI platform: the request as sent, the reply rule, the
// decision on each answer, the hand-over to the local check, the queue and one answer per caller.
#include "access/kcheckaiserverreply.h"
#include "access/kcheckaiserverrequest.h"
#include "access/ksartoentryaitips.h"
#include "access/kusercheckaiserver.h"
#include "access/privilegeauthrequest.h"
#include "entry/ksartoentrymgr.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/kusercertificationmanager.h"
#include "host/hostpluginmanager.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/device.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/privilege.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ktimedrequesttestaccess.h"
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

namespace
{
using hostsim::PlatformAnswer;

const QByteArray kPost = "POST";
// The path of the server check. The path below belongs to the local check, so counting requests
// per path tells which of the two checks ran.
const QByteArray kAuth = "/api/v2/privilege/auth";
const QByteArray kCanUse = "/privilege_auth/v2/can_use";
const QString kSlot = QStringLiteral("onAnswer");

// Pastes the data in as raw text, so the argument has to be valid JSON by itself.
QByteArray okBody(const QByteArray &data)
{
    return R"({"result":"ok","msg":"m","data":)" + data + "}";
}

// Both routing keys set: the answer is decided here rather than handed over.
QByteArray routed(const QByteArray &members)
{
    // A comma follows the two keys, so the members must not be empty; an empty argument would give
    // invalid JSON and the reply would count as a failure.
    return okBody(R"({"ai_limited_free":true,"ai_limited_free_user":true,)" + members + "}");
}

// Available and without a page address, hence a plain success. init() makes it the default answer,
// so a check that scripts nothing of its own succeeds.
const QByteArray kSuccess = routed(R"("ai_available":true,"can_continue":false,"reason_code":3)");
// "client_action" 1 asks for a login. The reason code and the privacy flag are there to be found
// again in the failure when that login does not work out.
const QByteArray kLogin =
    routed(R"("ai_available":false,"client_action":1,"reason_code":11,"is_sign_privacy":true)");
// No login and no ban, but an address: "type" names the member "a", and that object holds the url.
// This is the answer that opens the verification page.
const QByteArray kPage =
    routed(R"("ai_available":false,"client_action":0,"reason_code":21,)"
           R"("check_flow_ext":{"vesper":{"type":"a","a":{"url":"https://vas.zel.test/p"}}})");
const QByteArray kCanUseAvailable = okBody(R"({"ai_available":true,"reason_code":0,"is_sign_privacy":true})");

// A full set of caller params. The tag goes to "track_id" and tells apart the checks of tests that
// queue several.
QVariantMap checkParams(const QString &tag = QStringLiteral("t1"))
{
    return {{"product_name", "writer"}, {"intention_code", "ic"}, {"open_position", "op"}, {"comp", "zel"},
            {"ai_type", "type"},        {"function_code", "fc"},  {"ai_theme", "theme"},   {"ai_app", "app"},
            {"track_id", tag}};
}

// The server check's own events (the local check's carry no "source").
QStringList reportSummary()
{
    // Gives one string per event, "name/result/fail_reason", leaving out what the event does not
    // have. A ban decided from a server answer reads "ai_requestresult/fail/blacklist", a plain
    // event just "ai_createrequest". The order is kept, so the tests compare the sequence too.
    QStringList summary;
    for (const hostsim::ReportEvent &event : hostsim::reports()) {
        if (event.fields.value("source") != QLatin1String("limited"))
            continue;
        QString line = event.name;
        if (event.fields.contains("result"))
            line += '/' + event.fields.value("result");
        if (event.fields.contains("fail_reason"))
            line += '/' + event.fields.value("fail_reason");
        summary.append(line);
    }
    return summary;
}

// The manager as the server check sees it: its parent's invokables and the registry's "ksartoentrylite",
// whose checkAIAccess runs the real local check.
class FakeManager : public QObject
{
    Q_OBJECT
public:
    // The local check is a child of this object and so goes away with it.
    FakeManager() : localCheck(new KSartoEntryAiTips(this)) {}
    KSartoEntryAiTips *localCheck;
    // Filled by the two invokables below before they do their work, so the tests can check both
    // how often a call came and with which params.
    QList<QVariantMap> handOvers;
    QList<QVariantMap> pageParams;
    int dialogShowNotices = 0;

    Q_INVOKABLE bool checkAIAccess(const QVariantMap &params, QObject *receiver, const QString &slotName)
    {
        // Records first, then runs the real local check, which sends its own request. A hand-over
        // therefore shows up here and, when the local check gets that far, as a request to the
        // can_use path.
        handOvers.append(params);
        return localCheck->checkAIAccess(params, receiver, slotName);
    }
    Q_INVOKABLE QString showAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params,
                                                   QObject *receiver, const QString &slotName)
    {
        pageParams.append(params);
        // The page stays open for as long as the user likes, and the receiver may be destroyed
        // meanwhile. The guarded pointer turns null then, and the callback does nothing.
        QPointer<QObject> guarded(receiver);
        KUserCertificationManager::instance()->showAuthPrivilegeWebWidget(
            nullptr, url, params, [guarded, slotName](bool ok) {
                // The slot gets just the bool of the page's outcome, not the two arguments of a
                // check answer.
                if (guarded)
                    QMetaObject::invokeMethod(guarded, slotName.toLatin1().constData(), Q_ARG(bool, ok));
            });
        return QStringLiteral("id");
    }
    Q_INVOKABLE void notifyPrivilegeAuthDlgShow() { ++dialogShowNotices; }
};

KAuthPrivilegeWebWidget *openDialog()
{
    // Null when no dialog is open, which is what QTRY_VERIFY(openDialog()) polls for. The delete
    // in cleanup() accepts null as well.
    return KUserCertificationManager::instance()->authPrivilegeWidget().data();
}

const QString kAccountChanged =
    QStringLiteral("network error:error code:5,msg:the signed-in account changed");
// A nonzero "limit_code" makes this a ban. Both routing keys are present, so it is not handed over
// to the local check.
const QByteArray kBan = routed(R"("ai_available":false,"limit_code":5,"reason_code":8)");

QString answerMsg(const AnswerRecorder &receiver, int i = 0)
{
    // Yields an empty string if the answer is not there, so a missing answer fails the comparison
    // instead of crashing the test.
    return receiver.answers.value(i).arguments.value(1).toMap().value("msg").toString();
}

// levels maps, each holding refs references to the one below, built bottom-up: small in memory, refs^levels
// values once expanded.
QVariantMap sharedLevels(int levels, int refs)
{
    QVariantMap map{{"leaf", 1}};
    for (int level = 0; level < levels; ++level) {
        QVariantMap above;
        // Inserting a map shares its data instead of copying it. With 40 levels of 3 references
        // there are just 120 entries above the leaf, but 3^40 leaves for code that walks them all.
        // With one reference it is a simple chain, as deep as the number of levels.
        for (int r = 0; r < refs; ++r)
            above.insert(QStringLiteral("l%1").arg(r), map);
        map = above;
    }
    return map;
}

} // namespace

// These make the types usable as data columns. They stand at global scope because the macro
// specialises a Qt template. A QList of PlatformAnswer needs no line of its own: Qt registers a
// list once its element type is declared.
Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(hostsim::PlatformAnswer)
Q_DECLARE_METATYPE(QList<QHostAddress>)

class TestServerAccess : public QObject
{
    Q_OBJECT
private slots:
    // Both run around each data row, so every row has its own manager, check object and scripted
    // answers. State that is read once per process is not undone by them.
    void init();
    void cleanup();

    void requestHeaders_data();
    void requestHeaders();
    void signerComesFirst();
    void body_data();
    void body();
    void unsentFailureComesFromTheEventLoop();
    void endpointReadOncePerProcess();
    void endpointMissingAtFirstSendHandsOver();

    void replyRule_data();
    void replyRule();
    void replies_data();
    void replies();
    void timeOutGivesOneError();

    void decision_data();
    void decision();
    void loginMapKeepsItsCallback();
    void verificationPage();
    void pageReports_data();
    void pageReports();
    void banFromPageReportRunsBeforeTheNextSend();
    void pageReportWhileIdleAnswersNobody();
    void lateLoginCallbackIsDropped();
    void accountChange_data();
    void accountChange();
    void banBoundToItsRequest_data();
    void banBoundToItsRequest();
    void banReportWhileIdle();

    void handOverWithoutTheManager();
    void requestId();
    void addressTag_data();
    void addressTag();

    void faults_data();
    void faults();

    void fronts();
    void unboundedParams_data();
    void unboundedParams();

private:
    // Makes the check object on first use, so a test can change settings and services beforehand.
    // Its parent is the fake manager. Tests that reset m_manager and use a real KSartoEntryMgr
    // must not call this afterwards, as the parent would be missing.
    KUserCheckAIServer *serverCheck()
    {
        if (!m_check)
            m_check = new KUserCheckAIServer(m_manager.get());
        return m_check;
    }
    // The request is a child of the check object and exists as soon as that does, so tests may
    // drive it directly, past the queue and the decision.
    KCheckAIServerRequest *request() { return serverCheck()->findChild<KCheckAIServerRequest *>(); }
    // Queues one check and then marks the call as returned, which lets afterReturn show that the
    // answer did not come from inside addCheckRequest().
    void ask(AnswerRecorder *receiver, const QVariantMap &params = checkParams())
    {
        serverCheck()->addCheckRequest({receiver, kSlot, params});
        receiver->callReturned();
    }
    // Returns copies of the recorded requests for one path. Callers that take first() from the
    // temporary list must copy the element and not bind a reference to it.
    QList<hostsim::PlatformRequest> sent(const QByteArray &path) const
    {
        QList<hostsim::PlatformRequest> out;
        for (const hostsim::PlatformRequest &r : hostsim::platformRequests())
            if (r.path == path)
                out.append(r);
        return out;
    }

    std::unique_ptr<FakeManager> m_manager;
    // Owned by m_manager through the parent link, hence a plain pointer. cleanup() sets it to null
    // after the manager is gone.
    KUserCheckAIServer *m_check = nullptr;
};

void TestServerAccess::init()
{
    hostsim::reset();
    QVERIFY(hostsim::startPlatformServer());
    hostsim::setPlatformDefault(kPost, kAuth, PlatformAnswer::reply(200, kSuccess));
    hostsim::setPlatformDefault(kPost, kCanUse, PlatformAnswer::reply(200, kCanUseAvailable));
    // Turns signing off, so requests authenticate with the cookie. Tests that need the signer turn
    // it on again before their first send, as the switch is read once.
    hostsim::setSettingValue("common", "usingVrnsidEnabled", false);
    m_manager = std::make_unique<FakeManager>();
    // The registry is given the bare pointer and the object stays owned by m_manager, so it has to
    // be unregistered before it is destroyed.
    HostPluginManager::getInstance()->registerPluginInstanceObject("ksartoentrylite", m_manager.get());
}

void TestServerAccess::cleanup()
{
    // The order matters: first the name leaves the registry, then the dialog goes, then the
    // manager with the check object and the local check. The simulated host is reset last, when
    // none of these objects is left to use it.
    if (HostPluginManager *plugins = HostPluginManager::getInstance())
        plugins->unRegisterPluginInstanceObject("ksartoentrylite");
    // A test that ends early may leave its page open; the next row would otherwise take it for its
    // own.
    delete openDialog();
    m_manager.reset();
    m_check = nullptr;
    hostsim::reset();
}

void TestServerAccess::requestHeaders_data()
{
    QTest::addColumn<QString>("auth");  // "cookie", "signed out", "signer"
    QTest::addColumn<QVariant>("comp"); // invalid: absent
    QTest::addColumn<QByteArray>("firstHeader");
    QTest::addColumn<QByteArray>("firstValue");
    QTest::addColumn<QByteArray>("component");

    QTest::newRow("cookie, comp plain") << "cookie" << QVariant("zel") << QByteArray("Cookie")
                                        << QByteArray("zel_sid=sid-9") << QByteArray("zel");
    // Signed out, the Cookie header is still sent, with an empty value, and a missing "comp" gives
    // an empty component header.
    QTest::newRow("signed out: empty cookie, comp absent")
        << "signed out" << QVariant() << QByteArray("Cookie") << QByteArray("") << QByteArray("");
    // A line break in a header value would end the header and start one named X-Injected. The
    // value is replaced by an empty one as a whole, not trimmed up to the break.
    QTest::newRow("comp with CR LF is sent empty")
        << "cookie" << QVariant("zel\r\nX-Injected: 1") << QByteArray("Cookie") << QByteArray("zel_sid=sid-9")
        << QByteArray("");
    // DEL is a control character above the printable range, so a check for values below the space
    // alone would let it through. The escape ends after 7f because "s" is no hex digit; a letter
    // from a to f there would become part of it.
    QTest::newRow("comp with DEL is sent empty")
        << "cookie" << QVariant(QStringLiteral("wp\x7fs")) << QByteArray("Cookie")
        << QByteArray("zel_sid=sid-9") << QByteArray("");
}

void TestServerAccess::requestHeaders()
{
    QFETCH(QString, auth);
    QFETCH(QVariant, comp);
    QFETCH(QByteArray, firstHeader);
    QFETCH(QByteArray, firstValue);
    QFETCH(QByteArray, component);
    if (auth != QLatin1String("signed out"))
        hostsim::signIn("u9", "sid-9");
    hostsim::DeviceInfo device;
    device.uuid = QStringLiteral("dev-uuid-1");
    hostsim::setDeviceInfo(device);
    QVariantMap params = checkParams();
    // checkParams() always sets "comp", so it is removed first; an invalid column value then
    // really means an absent key.
    params.remove("comp");
    if (comp.isValid())
        params.insert("comp", comp);

    // The spy must exist before the send, or it could miss the signal. wait() runs the event loop
    // for up to five seconds and returns false if nothing came.
    QSignalSpy finished(request(), &KCheckAIServerRequest::sigCheckAIServerFinished);
    request()->sendAIServerRequest(QStringLiteral("rid-1"), params);
    QVERIFY(finished.wait());
    const hostsim::PlatformRequest r = sent(kAuth).first();
    QCOMPARE(r.method, kPost);
    // Authentication first, then the identity headers in their order; Qt adds its own around them.
    const QList<QByteArray> order{firstHeader,         "Content-Type",        "X-Client-Request-ID",
                                  "X-Client-Type",     "X-Client-Version",    "X-Client-Channel",
                                  "X-Client-Language", "X-Client-Device-ID",  "X-Client-Component",
                                  "X-Client-Product",  "X-Client-Request-ENV"};
    QList<QByteArray> ours;
    // Keeps our headers in the order they were sent and skips the ones Qt adds, so that the
    // comparison checks presence and order in one go.
    for (const QByteArray &name : r.headerNames())
        if (order.contains(name))
            ours.append(name);
    QCOMPARE(ours, order);
    QCOMPARE(r.header(firstHeader), firstValue);
    // Looks for the header by name, because an injected line would arrive as a header of its own
    // and not as part of the component value.
    QVERIFY(!r.hasHeader("X-Injected"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(r.header("X-Client-Request-ID"), QByteArray("rid-1"));
    QCOMPARE(r.header("X-Client-Type"), QByteArray("zel-pc"));
    QCOMPARE(r.header("X-Client-Version"), QByteArray("12.1.0.20563"));
    QCOMPARE(r.header("X-Client-Channel"), QByteArray("00100.00000071"));
    QCOMPARE(r.header("X-Client-Language"), QByteArray("zh_CN"));
    QCOMPARE(r.header("X-Client-Device-ID"), QByteArray("dev-uuid-1"));
    QCOMPARE(r.header("X-Client-Component"), component);
    QCOMPARE(r.header("X-Client-Product"), QByteArray("ZEL"));
    QCOMPARE(r.header("X-Client-Request-ENV"), QByteArray("EXP"));
    // The body keeps the caller's "comp" as given.
    QCOMPARE(QJsonDocument::fromJson(r.body).object().value("comp").toVariant(), comp);
}

void TestServerAccess::body_data()
{
    QTest::addColumn<QVariant>("channel"); // invalid: absent
    QTest::addColumn<QString>("expected");
    QTest::newRow("C1") << QVariant("C1") << "C1";
    // An empty channel code is a value the caller chose and is sent as it is. Only an absent key
    // gets the default of the next row.
    QTest::newRow("present but empty stays empty") << QVariant("") << "";
    QTest::newRow("absent gives the default") << QVariant() << "IRPBWNNNKO9416";
}

void TestServerAccess::body()
{
    QFETCH(QVariant, channel);
    QFETCH(QString, expected);
    QVariantMap params = checkParams();
    // The caller's own "vesper_ext" must be replaced as a whole, not merged: "mine" may not turn
    // up in the body.
    params.insert("vesper_ext", QVariantMap{{"mine", 1}});
    // A key the request knows nothing about, which must pass through to the body with its type
    // kept.
    params.insert("n", 7);
    if (channel.isValid())
        params.insert("channel_code", channel);
    QSignalSpy finished(request(), &KCheckAIServerRequest::sigCheckAIServerFinished);
    request()->sendAIServerRequest(QStringLiteral("rid"), params);
    QVERIFY(finished.wait());
    const QByteArray raw = sent(kAuth).first().body;
    QVERIFY(raw.contains("\n    ")); // indented
    const QJsonObject body = QJsonDocument::fromJson(raw).object();
    QCOMPARE(body.value("n").toInt(), 7);
    QCOMPARE(body.value("product_name").toString(), QStringLiteral("writer"));
    const QJsonObject ext = body.value("vesper_ext").toObject();
    QVERIFY(!ext.contains("mine"));
    // The channel code is given among the params and read by the server from inside "vesper_ext".
    QCOMPARE(ext.value("channel_code").toString(), expected);
    // The value is put together from several parts. The version and the last part are the same
    // texts that "version" and "hdid" carry by themselves below.
    QCOMPARE(ext.value("rmsp").toString(),
             QStringLiteral("pc_ksartoentrylite_app_12.1.0.20563_mc5a1f00e2_hd7c03b1aa"));
    QCOMPARE(ext.value("platform").toInt(), 8);
    QCOMPARE(ext.value("device").toInt(), 1);
    QCOMPARE(ext.value("version").toString(), QStringLiteral("12.1.0.20563"));
    QCOMPARE(ext.value("hdid").toString(), QStringLiteral("hd7c03b1aa"));
}

// Own process (the signing switch is read once): the signer's headers come first, and no cookie.
void TestServerAccess::signerComesFirst()
{
    hostsim::signIn("u9", "sid-9");
    // init() turned signing off, but nothing has been sent yet in this process, so the switch has
    // not been read and this value counts.
    hostsim::setSettingValue("common", "usingVrnsidEnabled", true);
    QSignalSpy finished(request(), &KCheckAIServerRequest::sigCheckAIServerFinished);
    request()->sendAIServerRequest(QStringLiteral("rid-1"), checkParams());
    QVERIFY(finished.wait());
    const hostsim::PlatformRequest r = sent(kAuth).first();
    const QList<QByteArray> names = r.headerNames();
    // indexOf() gives -1 for a missing header, and -1 is smaller than any position. Without this
    // check the order test on "X-Sim-Signed" would pass even if the header were absent.
    QVERIFY(names.indexOf("X-Sim-Signed") >= 0);
    QVERIFY(names.indexOf("X-Sim-Signature") < names.indexOf("Content-Type"));
    QVERIFY(names.indexOf("X-Sim-Signed") < names.indexOf("Content-Type"));
    QCOMPARE(r.header("X-Sim-Signed"), QByteArray("u9"));
    QVERIFY(!r.hasHeader("Cookie"));
}

// Signing on without a signer: nothing is sent, and the failure does not run inside the send.
void TestServerAccess::unsentFailureComesFromTheEventLoop()
{
    // Like the test above, this relies on the switch not having been read yet in this process.
    hostsim::setSettingValue("common", "usingVrnsidEnabled", true);
    hostsim::setServiceAvailable(hostsim::Service::AuthProvider, false);
    QSignalSpy errors(request(), &KCheckAIServerRequest::sigCheckAIServerError);
    request()->sendAIServerRequest(QStringLiteral("rid"), checkParams());
    // Nothing yet, directly after the send: the caller is still inside its own call and may not be
    // prepared for the failure.
    QCOMPARE(errors.size(), 0);
    QVERIFY(errors.wait());
    // The second argument is the fall-back flag. It is false here, so this failure is reported and
    // not handed over to the local check.
    QCOMPARE(errors.first(), (QVariantList{QStringLiteral("provider is nullptr"), false}));
    QCOMPARE(hostsim::countLogs("provider is nullptr"), 1);
    QCOMPARE(hostsim::platformRequestCount(), 0);
    QTest::qWait(0);
    QCOMPARE(errors.size(), 1);
}

// Own process: the origin is read at the first send only.
void TestServerAccess::endpointReadOncePerProcess()
{
    QSignalSpy finished(request(), &KCheckAIServerRequest::sigCheckAIServerFinished);
    request()->sendAIServerRequest(QStringLiteral("r1"), checkParams());
    QVERIFY(finished.wait());
    // Nothing answers at the new address, so the second send can only finish because the first
    // origin is still used.
    hostsim::setDomainUrl(QStringLiteral("aiapichatserver"), QStringLiteral("http://127.0.0.1:1"));
    request()->sendAIServerRequest(QStringLiteral("r2"), checkParams());
    QVERIFY(finished.wait());
    QCOMPARE(sent(kAuth).size(), 2);
}

// Own process: without a domain table at the first send the origin stays empty, and the check is handed to
// the local one, later too.
void TestServerAccess::endpointMissingAtFirstSendHandsOver()
{
    hostsim::setServiceAvailable(hostsim::Service::DomainMgr, false);
    AnswerRecorder first;
    ask(&first);
    // Back before the send fails, for the local check's own request.
    hostsim::setServiceAvailable(hostsim::Service::DomainMgr, true);
    QTRY_COMPARE(first.answers.size(), 1);
    AnswerRecorder second;
    ask(&second);
    QTRY_COMPARE(second.answers.size(), 1);
    QCOMPARE(m_manager->handOvers.size(), 2);
    // The domain table was back for the second check, but the empty origin had been kept, so still
    // no request goes to the server check's path.
    QCOMPARE(sent(kAuth).size(), 0);
    QCOMPARE(sent(kCanUse).size(), 2);
    QVERIFY(first.answers.first().arguments.at(0).toBool());
}

// Feeds network error, error text and body straight into the reply reader, with no server
// involved. A finished reply has a result map, a failed one has a message and the fall-back flag.
void TestServerAccess::replyRule_data()
{
    QTest::addColumn<int>("networkError");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("aiAvailable");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QVariantMap>("result"); // finished: the whole map
    QTest::addColumn<QString>("message");    // error: the message
    QTest::addColumn<bool>("fallBack");

    const QVariantMap noVesper{{"vesper", QVariantMap()}};
    // "vesper" is always in the result, as an empty map when the server sent none, so later code
    // finds the key in any case.
    QTest::newRow("available without check_flow_ext")
        << 0 << okBody(R"({"ai_available":true})") << true << true << ""
        << QVariantMap{{"ai_available", true}, {"msg", "m"}, {"vesper", QVariantMap()}} << "" << false;
    // Without "data" the reply is still finished, but counts as not available.
    QTest::newRow("ok without data") << 0 << QByteArray(R"({"result":"ok","msg":"m"})") << true << false << ""
                                     << QVariantMap{{"msg", "m"}, {"vesper", QVariantMap()}} << "" << false;
    // "type" has the value "a", so the address is read from the member "a". It goes to the url
    // field and not into the result map.
    QTest::newRow("vesper member url")
        << 0 << okBody(R"({"check_flow_ext":{"vesper":{"type":"a","a":{"url":"u1"}}}})") << true << false
        << "u1" << QVariantMap{{"msg", "m"}, {"vesper", QVariantMap()}} << "" << false;
    // The lookup goes down as long as an object has a type of its own: vesper to "a", "a" to "b",
    // whose url is "u2". The url "no" next to the inner type is passed over.
    QTest::newRow("vesper nested url")
        << 0
        << okBody(
               R"({"check_flow_ext":{"vesper":{"type":"a","a":{"type":"b","b":{"url":"u2"},"url":"no"}}}})")
        << true << false << "u2" << QVariantMap{{"msg", "m"}, {"vesper", QVariantMap()}} << "" << false;
    // The type "x" names a member that is not there. The url stays empty, even though another
    // member has one.
    QTest::newRow("vesper type naming no object")
        << 0 << okBody(R"({"check_flow_ext":{"vesper":{"type":"x","a":{"url":"u"}}}})") << true << false << ""
        << QVariantMap{{"msg", "m"}, {"vesper", QVariantMap()}} << "" << false;
    // The members are merged in order: k1 is "old" from the data and then "x" from check_flow_ext.
    // The server's own "vesper" is dropped and display_config takes its place; neither source key
    // is left in the result.
    QTest::newRow("check_flow_ext over data, display_config as vesper")
        << 0 << okBody(R"({"k1":"old","vesper":"drop","display_config":{"k":1},"check_flow_ext":{"k1":"x"}})")
        << true << false << "" << QVariantMap{{"k1", "x"}, {"msg", "m"}, {"vesper", QVariantMap{{"k", 1}}}}
        << "" << false;
    // A refusal by the server is no network error. It has the code 0, written with a space before
    // it, and fallBack false, so it is not handed to the local check.
    QTest::newRow("result fail") << 0 << QByteArray(R"({"result":"fail","msg":"quota"})") << false << false
                                 << "" << QVariantMap() << "network error:error code: 0,msg:quota" << false;
    QTest::newRow("result OK is not ok")
        << 0 << QByteArray(R"({"result":"OK","msg":"x"})") << false << false << "" << QVariantMap()
        << "network error:error code: 0,msg:x" << false;
    // A body that cannot be parsed is treated as a refusal with an empty text.
    QTest::newRow("not JSON") << 0 << QByteArray("<html>") << false << false << "" << QVariantMap()
                              << "network error:error code: 0,msg:" << false;
    // The network error is looked at before the body: the body says "ok", and the result is still
    // an error with fallBack true.
    QTest::newRow("network error") << 203 << okBody("{}") << false << false << "" << QVariantMap()
                                   << "network error:error code:203,msg:gone" << true;
}

void TestServerAccess::replyRule()
{
    QFETCH(int, networkError);
    QFETCH(QByteArray, body);
    QFETCH(bool, finished);
    QFETCH(bool, aiAvailable);
    QFETCH(QString, url);
    QFETCH(QVariantMap, result);
    QFETCH(QString, message);
    QFETCH(bool, fallBack);
    const KCheckAIServerReply reply = KCheckAIServerReply::read(networkError, QStringLiteral("gone"), body);
    QCOMPARE(reply.kind == KCheckAIServerReply::Kind::Finished, finished);
    // Only the fields that belong to the kind are compared; a failed reply's result and a finished
    // one's message are left alone.
    if (finished) {
        QCOMPARE(reply.aiAvailable, aiAvailable);
        QCOMPARE(reply.url, url);
        QCOMPARE(reply.result, result);
    } else {
        QCOMPARE(reply.message, message);
        QCOMPARE(reply.fallBack, fallBack);
    }
}

void TestServerAccess::replies_data()
{
    QTest::addColumn<QList<PlatformAnswer>>("script"); // empty: the server is down
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<bool>("fallBack");
    // The codes are Qt's network errors: 203 for a 404, 401 for a 500, 1 for a refused connection
    // and 2 for one closed by the server. The bodies of the first two rows are valid successes and
    // must be ignored.
    QTest::newRow("404 with an ok body") << QList<PlatformAnswer>{PlatformAnswer::reply(404, kSuccess)}
                                         << "network error:error code:203," << true;
    QTest::newRow("500") << QList<PlatformAnswer>{PlatformAnswer::reply(500, kSuccess)}
                         << "network error:error code:401," << true;
    QTest::newRow("refused") << QList<PlatformAnswer>() << "network error:error code:1," << true;
    QTest::newRow("closed without answer")
        << QList<PlatformAnswer>{PlatformAnswer::closed(2)} << "network error:error code:2," << true;
    QTest::newRow("fail") << QList<PlatformAnswer>{PlatformAnswer::reply(200,
                                                                         R"({"result":"fail","msg":"no"})")}
                          << "network error:error code: 0,msg:no" << false;
    QTest::newRow("not JSON") << QList<PlatformAnswer>{PlatformAnswer::reply(200, "nope")}
                              << "network error:error code: 0,msg:" << false;
}

void TestServerAccess::replies()
{
    QFETCH(QList<PlatformAnswer>, script);
    QFETCH(QString, messageStart);
    QFETCH(bool, fallBack);
    if (script.isEmpty())
        hostsim::stopPlatformServer();
    // The loop does nothing for the row with the empty script, whose server has just been stopped.
    for (const PlatformAnswer &answer : script)
        hostsim::scriptPlatformAnswer(kPost, kAuth, answer);
    // Both signals are watched, because the rule checked at the end is about their sum.
    QSignalSpy errors(request(), &KCheckAIServerRequest::sigCheckAIServerError);
    QSignalSpy finished(request(), &KCheckAIServerRequest::sigCheckAIServerFinished);
    request()->sendAIServerRequest(QStringLiteral("rid"), checkParams());
    QVERIFY(errors.wait());
    // Qt's own error text follows the code and can differ between versions, so just the start is
    // compared.
    QVERIFY(errors.first().at(0).toString().startsWith(messageStart));
    QCOMPARE(errors.first().at(1).toBool(), fallBack);
    // The log line belongs to the network errors that fall back; a refusal by the server does not
    // write it.
    QCOMPARE(hostsim::countLogs("check ai server request error"), fallBack ? 1 : 0);
    QTest::qWait(20);
    // After a short wait exactly one signal has come, error or finished, never both.
    QCOMPARE(errors.size() + finished.size(), 1);
}

// The 5000 ms time-out ends a request the server holds. The abort finishes the reply, yet the caller sees
// one error; the late answer brings nothing.
void TestServerAccess::timeOutGivesOneError()
{
    PlatformAnswer held = PlatformAnswer::reply(200, kSuccess);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kAuth, held);
    QSignalSpy errors(request(), &KCheckAIServerRequest::sigCheckAIServerError);
    QSignalSpy finished(request(), &KCheckAIServerRequest::sigCheckAIServerFinished);
    request()->sendAIServerRequest(QStringLiteral("rid"), checkParams());
    // The request has to be with the server before its timer is looked at and fired.
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    // Checks the configured interval here, since firing the time-out by hand means the 5000 ms are
    // never waited for.
    QCOMPARE(KTimedRequestTestAccess::timer(*request())->interval(), 5000);
    QVERIFY(KTimedRequestTestAccess::fireTimeout(*request()));
    // No wait before this line: the error comes out of the time-out itself. The aborted reply,
    // which also finishes, must not add another.
    QCOMPARE(errors.size(), 1);
    // Code 4 is Qt's time-out error. The flag is false, so a time-out ends the check with a
    // failure and not with a hand-over, unlike the other network errors in replies_data().
    QCOMPARE(errors.first(),
             (QVariantList{QStringLiteral("network error:error code:4,msg:Request timed out"), false}));
    QCOMPARE(hostsim::countLogs("request timed out"), 1);
    hostsim::releasePlatformHeld();
    QTest::qWait(50);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(finished.size(), 0);
}

// The numbers in the row names give the order in which the rules are tried; most rows also meet a
// later rule to show which one wins. Row 3 lacks "ai_limited_free_user" and asks for a login: the
// user is signed in, so the check is sent again, and when the second answer asks for a login too,
// it fails after two sends.
void TestServerAccess::decision_data()
{
    QTest::addColumn<QList<QByteArray>>("bodies"); // the server's answers in turn, then success
    QTest::addColumn<QString>("account");          // "out", "in", "no sdk"
    // "ok-no-account" stands for a login that reports success but leaves nobody signed in, which
    // decision() builds from two script settings.
    QTest::addColumn<QString>("login");            // "": none expected; else its result ("ok-no-account")
    QTest::addColumn<bool>("handOver");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<int>("sends");
    // The events in the form that reportSummary() gives them. A check handed over leaves this list
    // empty, because the local check's events have no "source" of "limited".
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QVariantMap>("extra"); // entries the answer must hold

    const QStringList none;
    // "ai_createrequest" closes each check that is decided here. An "ai_requestresult" comes
    // before it on success, on a refusal and on a ban, but not when a login or the page ends the
    // check.
    const QStringList created{"ai_createrequest"};
    // Just the address part of an answer, without "ai_available", so that a row can join it with
    // other members.
    const QByteArray page = R"("check_flow_ext":{"vesper":{"type":"a","a":{"url":"https://v/p"}}})";
    // newRow() returns a reference to temporary-looking row data that Qt Test keeps; the lambda
    // hands out its address, and each row below dereferences it to stream its columns.
    const auto row = [](const char *name) { return &QTest::newRow(name); };

    *row("1: available with an address hands over, whatever else")
        << QList<QByteArray>{routed(R"("ai_available":true,"client_action":1,"limit_code":5,)" + page)}
        << "out"
        << "" << true << true << "success" << 1 << none << QVariantMap();
    *row("2: no ai_limited_free hands over before login and ban")
        << QList<QByteArray>{okBody(R"({"ai_available":false,"client_action":1,"limit_code":5})")} << "out"
        << "" << true << true << "success" << 1 << none << QVariantMap();
    *row("3: login before the ai_limited_free_user rule")
        << QList<QByteArray>{okBody(R"({"ai_limited_free":true,"ai_available":false,"client_action":1})"),
                             kLogin}
        << "in"
        << "" << false << false << "login status from server is inconsistent with client" << 2 << created
        << QVariantMap{{"reason_code", 11}, {"is_sign_privacy", true}};
    *row("4: no ai_limited_free_user hands over before the ban")
        << QList<QByteArray>{okBody(R"({"ai_limited_free":true,"ai_available":false,"limit_code":5})")}
        << "out"
        << "" << true << true << "success" << 1 << none << QVariantMap();
    *row("5: ban") << QList<QByteArray>{routed(R"("ai_available":false,"limit_code":5,"reason_code":8)")}
                   << "out"
                   << "" << false << false << "use banned" << 1
                   << QStringList{"ai_requestresult/fail/blacklist", "ai_createrequest"}
                   << QVariantMap{{"limit_code", 5}, {"reason_code", 8}};
    *row("6: other action is unhandled")
        << QList<QByteArray>{routed(R"("ai_available":false,"client_action":2,"reason_code":6)")} << "out"
        << "" << false << false << "unhandle reason code" << 1 << created << QVariantMap{{"reason_code", 6}};
    *row("6: empty address refused, then the failure")
        << QList<QByteArray>{routed(R"("ai_available":false,"reason_code":6)")} << "out"
        << "" << false << false << "verification page ended without result" << 1 << created
        << QVariantMap{{"reason_code", 6}};
    *row("7: success keeps the server's can_continue")
        << QList<QByteArray>{kSuccess} << "out"
        << "" << false << true << "success" << 1
        << QStringList{"ai_requestresult/success", "ai_createrequest"}
        << QVariantMap{{"can_continue", false}, {"reason_code", 3}, {"ai_available", true}};
    *row("refusal without fallback")
        << QList<QByteArray>{R"({"result":"fail","msg":"no"})"} << "out"
        << "" << false << false << "network error:error code: 0,msg:no" << 1
        << QStringList{"ai_requestresult/fail/network error:error code: 0,msg:no", "ai_createrequest"}
        << QVariantMap{{"reason_code", 0}, {"is_sign_privacy", false}};
    *row("login while signed in, the resend succeeds")
        << QList<QByteArray>{kLogin} << "in"
        << "" << false << true << "success" << 2
        << QStringList{"ai_requestresult/success", "ai_createrequest"} << QVariantMap();
    *row("login, then resent") << QList<QByteArray>{kLogin} << "out"
                               << "ok" << false << true << "success" << 2
                               << QStringList{"ai_requestresult/success", "ai_createrequest"}
                               << QVariantMap();
    *row("login cancelled") << QList<QByteArray>{kLogin} << "out"
                            << "cancel" << false << false << "login result: cancel" << 1 << created
                            << QVariantMap{{"reason_code", 11}, {"is_sign_privacy", true}};
    *row("login ok without account") << QList<QByteArray>{kLogin} << "out"
                                     << "ok-no-account" << false << false
                                     << "no signed-in account after login" << 1 << created
                                     << QVariantMap{{"reason_code", 11}};
    *row("login without account SDK") << QList<QByteArray>{kLogin} << "no sdk"
                                      << "" << false << false << "account sdk pointer is null" << 1 << created
                                      << QVariantMap{{"reason_code", 11}, {"is_sign_privacy", true}};
}

void TestServerAccess::decision()
{
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QString, account);
    QFETCH(QString, login);
    QFETCH(bool, handOver);
    QFETCH(bool, ok);
    QFETCH(QString, msg);
    QFETCH(int, sends);
    QFETCH(QStringList, reports);
    QFETCH(QVariantMap, extra);
    // The scripted answers are used up in order, one per send. A resend after the last one gets
    // the success set in init(), which is how the login rows succeed on their second send.
    for (const QByteArray &body : bodies)
        hostsim::scriptPlatformAnswer(kPost, kAuth, PlatformAnswer::reply(200, body));
    if (account == QLatin1String("in"))
        hostsim::signIn("u1", "sid-1");
    // Without a script no login is expected, which the count of login calls further down confirms.
    if (!login.isEmpty()) {
        hostsim::LoginScript script;
        // The result and the sign-in are set apart: for "ok-no-account" the result is "ok" while
        // signsIn stays false.
        script.result = login == QLatin1String("ok-no-account") ? QStringLiteral("ok") : login;
        script.signsIn = login == QLatin1String("ok");
        hostsim::scriptLogin(script);
    }
    // Without signing the request goes out without the SDK, with an empty cookie.
    if (account == QLatin1String("no sdk"))
        hostsim::setServiceAvailable(hostsim::Service::AccountSdk, false);
    AnswerRecorder receiver;
    ask(&receiver);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(receiver.answers.first().afterReturn);
    QCOMPARE(receiver.answers.first().arguments.at(0).toBool(), ok);
    const QVariantMap result = receiver.answers.first().arguments.at(1).toMap();
    QCOMPARE(result.value("msg").toString(), msg);
    // Compares just the named entries. The complete set of keys is checked separately, below.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        QCOMPARE(result.value(it.key()), it.value());
    // An answer decided here always has these five keys, whichever rule ended it. keys() of a
    // QVariantMap is sorted, so the list is alphabetical. A ban adds "limit_code", and a
    // handed-over answer is made by the local check, so both are left out.
    if (!handOver && !result.contains("limit_code"))
        QCOMPARE(result.keys(),
                 (QStringList{"ai_available", "can_continue", "is_sign_privacy", "msg", "reason_code"}));
    QCOMPARE(m_manager->handOvers.size(), handOver ? 1 : 0);
    // The local check gets the caller's params unchanged, without anything from the server's
    // answer.
    if (handOver)
        QCOMPARE(m_manager->handOvers.first(), checkParams());
    QCOMPARE(sent(kAuth).size(), sends);
    QCOMPARE(sent(kCanUse).size(), handOver ? 1 : 0);
    QCOMPARE(reportSummary(), reports);
    QCOMPARE(hostsim::loginCalls().size(), login.isEmpty() ? 0 : 1);
    // A ban shows one notice to the user, and "limit_code" in the answer is the sign that there
    // was one.
    const QList<QVariantMap> notices = hostsim::banNotices();
    QCOMPARE(notices.size(), result.contains("limit_code") ? 1 : 0);
    if (!notices.isEmpty()) {
        const QVariantMap info = notices.first().value("reportInfo").toMap();
        // The notice uses the key "open_positon", while the caller's param is "open_position". The
        // lookup has to use the notice's spelling.
        QCOMPARE(info.value("open_positon").toString(), QStringLiteral("op"));
        QCOMPARE(info.value("function_code").toString(), QStringLiteral("fc"));
        QCOMPARE(info.value("reasoncode").toInt(), 8);
        QCOMPARE(info.value("ai_theme").toString(), QStringLiteral("theme"));
        QCOMPARE(info.value("ai_type").toString(), QStringLiteral("type"));
    }
    // One more turn of the event loop, to catch a second answer that might be queued.
    QTest::qWait(0);
    QCOMPARE(receiver.answers.size(), 1);
}

// The server's "login_params" override the map's keys, but never the callback.
void TestServerAccess::loginMapKeepsItsCallback()
{
    hostsim::scriptPlatformAnswer(
        kPost, kAuth,
        PlatformAnswer::reply(200,
                              routed(R"("ai_available":false,"client_action":1,)"
                                     R"("login_params":{"callbackTask":"x","bizSrc":"srv","extra":1})")));
    hostsim::LoginScript script;
    // A cancelled login ends the check at once, which is enough here: the map passed to the login
    // is what counts.
    script.result = QStringLiteral("cancel");
    hostsim::scriptLogin(script);
    AnswerRecorder receiver;
    ask(&receiver);
    QTRY_COMPARE(receiver.answers.size(), 1);
    const QVariantMap map = hostsim::loginCalls().first();
    // "login_params" asks for "x" here. If that won, the result of the login would never come back
    // and the queue would stay blocked.
    QCOMPARE(map.value("callbackTask").toString(), QStringLiteral("pelisdk::AccountCallbackTask"));
    // An ordinary key, in contrast, is taken from the server, and a key the map did not have is
    // added.
    QCOMPARE(map.value("bizSrc").toString(), QStringLiteral("srv"));
    QCOMPARE(map.value("bShowModal").toBool(), true);
    QCOMPARE(map.value("extra").toInt(), 1);
}

// The page parameters, the show notice while the dialog is up, and the dialog closing without a report.
void TestServerAccess::verificationPage()
{
    hostsim::scriptPlatformAnswer(kPost, kAuth, PlatformAnswer::reply(200, kPage));
    AnswerRecorder receiver;
    QVariantMap params = checkParams();
    params.insert("reason_code", 99); // a param replaces the answer's key
    ask(&receiver, params);
    QTRY_VERIFY(openDialog());
    QCOMPARE(m_manager->pageParams.size(), 1);
    const QVariantMap page = m_manager->pageParams.first();
    // The server's answer says 21 and the caller's param says 99; the page gets the caller's
    // value.
    QCOMPARE(page.value("reason_code").toInt(), 99);
    QCOMPARE(page.value("product_name").toString(), QStringLiteral("writer"));
    QCOMPARE(page.value("isTipBox"), QVariant(false));
    QCOMPARE(page.value("mode").toString(), QStringLiteral("realname_privacy"));
    QCOMPARE(page.value("isNewRealName"), QVariant(true));
    // Thirty-two lower-case hex digits, made anew, so the pattern is checked and not a value.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(page.value("wintrack_id").toString()).hasMatch());
    // The notice must match what is on screen: one if the dialog is visible, none if it is not.
    QCOMPARE(m_manager->dialogShowNotices, openDialog()->isVisible() ? 1 : 0);
    QCOMPARE(receiver.answers.size(), 0);

    // A second request waits behind the page.
    AnswerRecorder next;
    ask(&next);
    // Long enough for the second request to reach the server if it were not waiting. One send so
    // far shows that an open page holds up the queue.
    QTest::qWait(50);
    QCOMPARE(receiver.answers.size(), 0);
    QCOMPARE(next.answers.size(), 0);
    QCOMPARE(sent(kAuth).size(), 1);
    // Closing the window without a report must still end the check, or its caller and all the
    // checks behind it would wait for ever.
    openDialog()->close();
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("verification page ended without result"));
    // The failure has the server's 21, not the 99 that went to the page: the params are laid over
    // the answer for the page alone.
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap().value("reason_code").toInt(), 21);
    QTRY_COMPARE(next.answers.size(), 1);
    QVERIFY(next.answers.first().arguments.at(0).toBool());
}

void TestServerAccess::pageReports_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariantMap>("report");
    QTest::addColumn<bool>("handOver");
    QTest::addColumn<bool>("ban");
    // The page may ask for the local check; its report is then not delivered, and the caller gets
    // the local check's answer.
    QTest::newRow("need the local check")
        << false << QVariantMap{{"is_need_checkAIAccess", true}} << true << false;
    // A nonzero limit code turns the report into a ban. The caller sees the usual ban answer with
    // codes 2 and 4, not the report itself.
    QTest::newRow("limit code queues the ban")
        << false << QVariantMap{{"limit_code", 2}, {"reason_code", 4}} << false << true;
    // A limit code of 0 is no ban although the key is there, so the value decides and not its
    // presence.
    QTest::newRow("otherwise delivered unchanged")
        << true << QVariantMap{{"page", 1}, {"limit_code", 0}} << false << false;
}

void TestServerAccess::pageReports()
{
    QFETCH(bool, ok);
    QFETCH(QVariantMap, report);
    QFETCH(bool, handOver);
    QFETCH(bool, ban);
    hostsim::scriptPlatformAnswer(kPost, kAuth, PlatformAnswer::reply(200, kPage));
    AnswerRecorder receiver;
    ask(&receiver);
    QTRY_VERIFY(openDialog());
    // Stands in for the page, which reports through this method. The dialog is still open at this
    // point and is removed in cleanup().
    serverCheck()->notifyCheckAIServerAccessResult(ok, report);
    QTRY_COMPARE(receiver.answers.size(), 1);
    const QVariantMap answer = receiver.answers.first().arguments.at(1).toMap();
    QCOMPARE(m_manager->handOvers.size(), handOver ? 1 : 0);
    QCOMPARE(hostsim::banNotices().size(), ban ? 1 : 0);
    if (handOver) {
        // The local check's request gets the default answer from init(), which is available, hence
        // true although the page reported false.
        QVERIFY(receiver.answers.first().arguments.at(0).toBool());
    } else if (ban) {
        QCOMPARE(answer.value("msg").toString(), QStringLiteral("use banned"));
        QCOMPARE(answer.value("limit_code").toInt(), 2);
        QCOMPARE(answer.value("reason_code").toInt(), 4);
    } else {
        QCOMPARE(receiver.answers.first().arguments.at(0).toBool(), ok);
        // The map must arrive as it was reported: the five usual keys are not added.
        QCOMPARE(answer, report);
    }
}

// A page report with a limit code: the ban runs from the event loop, and only then is the next request sent;
// a second report meanwhile cannot end the request twice.
void TestServerAccess::banFromPageReportRunsBeforeTheNextSend()
{
    // Only the first check gets the page. The second meets the default success as soon as it is
    // sent.
    hostsim::scriptPlatformAnswer(kPost, kAuth, PlatformAnswer::reply(200, kPage));
    AnswerRecorder first;
    AnswerRecorder second;
    ask(&first);
    ask(&second);
    QTRY_VERIFY(openDialog());
    serverCheck()->notifyCheckAIServerAccessResult(false, {{"limit_code", 2}});
    serverCheck()->notifyCheckAIServerAccessResult(true, {{"late", 1}});
    // Still in the same turn: the reports have queued the ban but neither shown the notice nor
    // sent the next request.
    QCOMPARE(sent(kAuth).size(), 1);
    QCOMPARE(hostsim::banNotices().size(), 0);
    QTRY_COMPARE(hostsim::banNotices().size(), 1);
    QTRY_COMPARE(second.answers.size(), 1);
    // The second report, {"late", 1}, came while the ban was queued. It reached neither the first
    // caller nor the second.
    QCOMPARE(first.answers.size(), 1);
    QCOMPARE(first.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("use banned"));
    QVERIFY(second.answers.first().arguments.at(0).toBool());
    QCOMPARE(sent(kAuth).size(), 2);
}

void TestServerAccess::pageReportWhileIdleAnswersNobody()
{
    // No check is running and none is queued, as when a page outlives its request.
    serverCheck()->notifyCheckAIServerAccessResult(true, {{"page", 1}});
    QCOMPARE(reportSummary(), QStringList{"ai_createrequest"});
    const hostsim::ReportEvent event = hostsim::reports().first();
    // There is no current request to take the product name from, so the field is empty while
    // "source" is still set.
    QCOMPARE(event.fields.value("product_name"), QString());
    QCOMPARE(event.fields.value("source"), QStringLiteral("limited"));
    QCOMPARE(hostsim::platformRequestCount(), 0);
    // The queue still works.
    AnswerRecorder receiver;
    // The report must not have left the queue in a state where it believes a check is running.
    ask(&receiver);
    QTRY_COMPARE(receiver.answers.size(), 1);
}

// The login of a request a page report ended calls back during the next request: it is dropped.
void TestServerAccess::lateLoginCallbackIsDropped()
{
    hostsim::scriptPlatformAnswer(kPost, kAuth, PlatformAnswer::reply(200, kLogin));
    PlatformAnswer held = PlatformAnswer::reply(200, kSuccess);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kAuth, held);
    hostsim::LoginScript script;
    script.result = QStringLiteral("cancel");
    // The login is kept open until endHeldLogin(), so that its callback can be placed in the
    // middle of the next check.
    script.timing = hostsim::LoginTiming::Held;
    hostsim::scriptLogin(script);
    AnswerRecorder first;
    AnswerRecorder second;
    ask(&first);
    ask(&second);
    QTRY_COMPARE(hostsim::heldLoginCount(), 1);
    // Ends the first check while its login is still open, which lets the second one go out.
    serverCheck()->notifyCheckAIServerAccessResult(true, {{"page", 1}});
    // The second request is now the current one, and the server holds it.
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    // Delivers "cancel" for the first check. Taken for the second, it would end that one with a
    // login failure.
    QVERIFY(hostsim::endHeldLogin());
    hostsim::releasePlatformHeld();
    QTRY_COMPARE(second.answers.size(), 1);
    // The second check has the success of its own reply, so the callback did not touch it.
    QVERIFY(second.answers.first().arguments.at(0).toBool());
    QCOMPARE(first.answers.size(), 1);
    QCOMPARE(first.answers.first().arguments.at(1).toMap(), (QVariantMap{{"page", 1}}));
}

// A real sign-in change between a check and what it meets: the check and the one queued behind it fail as a
// dropped reply, nothing of the answer acts (no hand-over, login, page, ban notice or report), and a check
// asked for the new user goes out with its session.
void TestServerAccess::accountChange_data()
{
    QTest::addColumn<PlatformAnswer>("answer"); // the first check's
    QTest::addColumn<QString>("before");        // signed in when asked: a user id, or empty
    QTest::addColumn<QString>("after");         // signed in after the change
    QTest::addColumn<QString>("at");            // "reply": the answer is held until the change; "page"
                                                // and "page report": it opens the page; "ban queued"
    const auto held = [](int status, const QByteArray &body) {
        // The held answer stays at the server until the account has changed, so the change falls
        // between the send and the reply.
        PlatformAnswer a = PlatformAnswer::reply(status, body);
        a.hold = true;
        return a;
    };
    const auto row = [](const char *name, const PlatformAnswer &answer, const char *before, const char *after,
                        const char *at) {
        QTest::newRow(name) << answer << QString(before) << QString(after) << QString(at);
    };
    // Not held: the page must open before the account changes.
    const PlatformAnswer page = PlatformAnswer::reply(200, kPage);
    row("success, another user signed in", held(200, kSuccess), "u1", "u2", "reply");
    row("success, signed out", held(200, kSuccess), "u1", "", "reply");
    row("hand-over, another user signed in", held(200, okBody(R"({"ai_available":false})")), "u1", "u2",
        "reply");
    // A 500 would normally be handed over to the local check. After an account change it must not
    // be, since that check would run for the other user.
    row("server error, another user signed in", held(500, kSuccess), "u1", "u2", "reply");
    row("ban, another user signed in", held(200, kBan), "u1", "u2", "reply");
    // Nobody was signed in when the check was asked, so the login it would have opened is no
    // longer needed; the sign-in is a change of account like the others.
    row("login asked, a user signed in meanwhile", held(200, kLogin), "", "u2", "reply");
    row("verification page, another user signed in", held(200, kPage), "u1", "u2", "reply");
    row("page open, another user signed in", page, "u1", "u2", "page");
    row("page open, signed out", page, "u1", "", "page");
    row("page's ban report after the change", page, "u1", "u2", "page report");
    // Differs from the row above in the order: the ban is already queued when the account changes
    // and has to be discarded when its turn comes.
    row("page's ban queued, then the change", page, "u1", "u2", "ban queued");
}

void TestServerAccess::accountChange()
{
    QFETCH(PlatformAnswer, answer);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, at);
    if (!before.isEmpty())
        hostsim::signIn(before, "sid-" + before);
    // Just one answer is scripted. If the queued check were sent all the same, it would get the
    // default success and fail the comparison below.
    hostsim::scriptPlatformAnswer(kPost, kAuth, answer);
    auto change = [&] {
        if (after.isEmpty())
            hostsim::signOut();
        else
            hostsim::signIn(after, "sid-" + after);
    };
    AnswerRecorder first;
    AnswerRecorder queued;
    ask(&first);
    ask(&queued);
    const QVariantMap ban{{"limit_code", 2}, {"reason_code", 4}};
    if (at == QLatin1String("reply")) {
        // The change must not come before the request is at the server, or there would be no reply
        // to drop.
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        change();
        hostsim::releasePlatformHeld();
    } else {
        QTRY_VERIFY(openDialog());
        // Runs before change() with no event loop turn in between, so the ban is still pending at
        // the moment of the change.
        if (at == QLatin1String("ban queued"))
            serverCheck()->notifyCheckAIServerAccessResult(false, ban);
        change();
        // Before the dialog, closed by the change, has gone.
        if (at == QLatin1String("page report"))
            serverCheck()->notifyCheckAIServerAccessResult(false, ban);
    }
    QTRY_COMPARE(queued.answers.size(), 1);
    QCOMPARE(first.answers.size(), 1);
    // Both callers get the same failure: the one whose reply was dropped, and the one whose check
    // had never been sent for the user who asked.
    for (const AnswerRecorder *r : {&first, &queued}) {
        QCOMPARE(r->answers.first().arguments.at(0).toBool(), false);
        QCOMPARE(r->answers.first().arguments.at(1).toMap(),
                 KUserCheckAIServer::makeCheckResult(0, kAccountChanged, false, false, false));
    }
    QTRY_VERIFY(!openDialog());
    // A page opened before the change is counted; in the "reply" rows the page may not open at
    // all, not even for the answer that asks for it.
    QCOMPARE(m_manager->pageParams.size(), at == QLatin1String("reply") ? 0 : 1);
    QCOMPARE(m_manager->handOvers.size(), 0);
    QCOMPARE(hostsim::loginCalls().size(), 0);
    QCOMPARE(hostsim::banNotices().size(), 0);
    QCOMPARE(reportSummary(), QStringList());
    // One request in total, so the queued check was ended without being sent under the new
    // session.
    QCOMPARE(sent(kAuth).size(), 1);
    QCOMPARE(sent(kCanUse).size(), 0);

    AnswerRecorder next;
    // The change ends the old checks but must not block the new user's: this one is sent and
    // succeeds.
    ask(&next);
    QTRY_COMPARE(next.answers.size(), 1);
    QVERIFY(next.answers.first().arguments.at(0).toBool());
    QCOMPARE(sent(kAuth).size(), 2);
    // For u2 the header is "zel_sid=sid-u2". Signed out, it is empty, and the check is sent
    // nevertheless.
    QCOMPARE(sent(kAuth).last().header("Cookie"),
             after.isEmpty() ? QByteArray() : QByteArray("zel_sid=sid-" + after.toUtf8()));
    // Checked again after more turns of the event loop, in which a ban still queued for the old
    // check would have shown its notice.
    QCOMPARE(hostsim::banNotices().size(), 0);
    QCOMPARE(first.answers.size(), 1);
    QCOMPARE(queued.answers.size(), 1);
}

// A page's ban is bound to the request it was reported for: whatever of that request lands in the same turn
// of the event loop (its reply, its time-out, a ban by name), the ban ends it alone, once, and the check
// behind it gets its own answer.
void TestServerAccess::banBoundToItsRequest_data()
{
    // What else reaches the request in the same turn as the page's report.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("limit"); // the first check's answer
    QTest::newRow("report, then the reply") << "reply" << 2;
    QTest::newRow("report, then the time-out") << "time-out" << 2;
    // The ban by name takes effect at once, before the queued one, so the answer has its limit 7
    // and not the report's 2. The queued ban then finds its request ended and must not touch the
    // next.
    QTest::newRow("report, then a ban by name") << "ban by name" << 7;
}

void TestServerAccess::banBoundToItsRequest()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, limit);
    PlatformAnswer held = PlatformAnswer::reply(200, kSuccess);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kAuth, held);
    AnswerRecorder first;
    AnswerRecorder second;
    // The tags tell the two checks apart in the recorded bodies.
    ask(&first, checkParams("a"));
    ask(&second, checkParams("b"));
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    // One turn: the page's report, then what else ends the request.
    serverCheck()->notifyCheckAIServerAccessResult(false, {{"limit_code", 2}, {"reason_code", 4}});
    if (meanwhile == QLatin1String("reply")) {
        // The release comes after the report. The reply still has to cross the connection, while
        // the ban is already waiting in the event queue.
        hostsim::releasePlatformHeld();
    } else if (meanwhile == QLatin1String("time-out")) {
        // The time-out fires in this turn if it is still armed.
        QTimer *timer = KTimedRequestTestAccess::timer(*request());
        // The report may have stopped the timer already; then there is nothing to fire, and the
        // ban ends the check alone.
        if (timer->isActive())
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    } else {
        // Calls the method through the meta-object by its name. The map is in parentheses because
        // the macro would otherwise be split at commas inside its braces.
        QVERIFY(QMetaObject::invokeMethod(serverCheck(), "banRights",
                                          Q_ARG(QVariantMap, (QVariantMap{{"reason_code", 4}})),
                                          Q_ARG(int, 7)));
    }
    QTRY_COMPARE(second.answers.size(), 1);
    // Lets go of whatever the server still holds, so a reply to the first request can arrive after
    // the second check has been answered.
    hostsim::releasePlatformHeld();
    // Waits until no request is open at the server; the pause after it gives the client time to
    // read the last of the replies.
    QTRY_COMPARE(hostsim::platformWaitingCount(), 0);
    QTest::qWait(50);
    QCOMPARE(first.answers.size(), 1);
    QCOMPARE(second.answers.size(), 1);
    QCOMPARE(first.answers.first().arguments.at(0).toBool(), false);
    const QVariantMap banned = first.answers.first().arguments.at(1).toMap();
    QCOMPARE(banned.value("msg").toString(), QStringLiteral("use banned"));
    QCOMPARE(banned.value("limit_code").toInt(), limit);
    QCOMPARE(banned.value("reason_code").toInt(), 4);
    QVERIFY(second.answers.first().arguments.at(0).toBool());
    QCOMPARE(answerMsg(second), QStringLiteral("success"));
    // One notice, even where two bans were asked for.
    QCOMPARE(hostsim::banNotices().size(), 1);
    QCOMPARE(sent(kAuth).size(), 2);
    // The first check leaves "ai_createrequest" alone. A ban that comes from a page report posts
    // no "fail/blacklist" event, unlike one decided from the server's answer. The other two events
    // belong to the second check.
    QCOMPARE(reportSummary(),
             (QStringList{"ai_createrequest", "ai_requestresult/success", "ai_createrequest"}));
}

// A page's ban report while no check runs shows the notice and posts "ai_createrequest" for nobody; a check
// asked in the same turn is not the ban's.
void TestServerAccess::banReportWhileIdle()
{
    serverCheck()->notifyCheckAIServerAccessResult(false, {{"limit_code", 3}, {"reason_code", 9}});
    QTRY_COMPARE(hostsim::banNotices().size(), 1);
    const QVariantMap info = hostsim::banNotices().first().value("reportInfo").toMap();
    QCOMPARE(info.value("reasoncode").toInt(), 9);
    // There is no request to take the position from, so the notice has the reported code 9 and an
    // empty position.
    QCOMPARE(info.value("open_positon").toString(), QString());
    QCOMPARE(reportSummary(), QStringList{"ai_createrequest"});
    QCOMPARE(hostsim::platformRequestCount(), 0);

    // The check asked in the same turn takes the serial the report was bound to: the ban still runs.
    serverCheck()->notifyCheckAIServerAccessResult(false, {{"limit_code", 3}, {"reason_code", 5}});
    AnswerRecorder receiver;
    ask(&receiver);
    QTRY_COMPARE(hostsim::banNotices().size(), 2);
    // The reason code 5 shows that this notice belongs to the second report and is not the first
    // one shown again.
    QCOMPARE(hostsim::banNotices().last().value("reportInfo").toMap().value("reasoncode").toInt(), 5);
    QTRY_COMPARE(receiver.answers.size(), 1);
    // The check asked right after the report is not ended by the ban: it gets its own success.
    QVERIFY(receiver.answers.first().arguments.at(0).toBool());
    QCOMPARE(answerMsg(receiver), QStringLiteral("success"));
    // The first entry is from the first ban, the second from the second ban, and the last two from
    // the check. The ban therefore ran before the check finished.
    QCOMPARE(reportSummary(), (QStringList{"ai_createrequest", "ai_createrequest", "ai_requestresult/success",
                                           "ai_createrequest"}));
    // Delivers what is still queued, so that a second answer to the same caller would be counted
    // below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 1);
}

// A hand-over that finds no manager in the registry still answers its caller.
void TestServerAccess::handOverWithoutTheManager()
{
    HostPluginManager::getInstance()->unRegisterPluginInstanceObject("ksartoentrylite");
    // Without "ai_limited_free" the answer has to be handed over, and the manager it should go to
    // has just left the registry.
    hostsim::scriptPlatformAnswer(kPost, kAuth,
                                  PlatformAnswer::reply(200, okBody(R"({"ai_available":false})")));
    AnswerRecorder receiver;
    AnswerRecorder next;
    ask(&receiver);
    ask(&next);
    // Waits for the second check: its answer proves that the failed hand-over did not block the
    // queue.
    QTRY_COMPARE(next.answers.size(), 1);
    QCOMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().arguments.at(0).toBool(), false);
    const QVariantMap result = receiver.answers.first().arguments.at(1).toMap();
    // The failure has its own text and the reason code 0, since the local check never ran to
    // supply one.
    QCOMPARE(result.value("msg").toString(), QStringLiteral("local access check not available"));
    QCOMPARE(result.value("reason_code").toInt(), 0);
}

void TestServerAccess::requestId()
{
    // Three parts joined by underscores: milliseconds since the epoch in 13 digits, the address
    // tag, and 12 hex digits. 1700000000000_2.3_0123456789ab would match. The tag has either the
    // last two parts of an IPv4 address or six digits.
    const QRegularExpression format(R"(^\d{13}_(\d{1,3}\.\d{1,3}|\d{6})_[0-9a-f]{12}$)");
    const QString a = KUserCheckAIServer::generateRequestId();
    const QString b = KUserCheckAIServer::generateRequestId();
    QVERIFY2(format.match(a).hasMatch(), qPrintable(a));
    QVERIFY2(format.match(b).hasMatch(), qPrintable(b));
    // Two ids made in the same millisecond share the first two parts, so the hex digits have to
    // make the difference.
    QVERIFY(a != b);
    // The tag is made once.
    QCOMPARE(a.section('_', 1, 1), b.section('_', 1, 1));
    // Allows a minute of difference, which shows that the first part is the current time and not a
    // constant or a count of seconds.
    QVERIFY(qAbs(a.section('_', 0, 0).toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 60000);
}

void TestServerAccess::addressTag_data()
{
    QTest::addColumn<QList<QHostAddress>>("addresses");
    QTest::addColumn<QString>("tag"); // empty: six random digits
    QTest::newRow("loopback, then 10.1.2.3")
        << QList<QHostAddress>{QHostAddress::LocalHost, QHostAddress("10.1.2.3"), QHostAddress("192.168.7.8")}
        << "2.3";
    QTest::newRow("loopback only") << QList<QHostAddress>{QHostAddress::LocalHost} << "";
    // IPv6 addresses give no tag, neither loopback nor link-local, so the random digits take over.
    QTest::newRow("IPv6 only") << QList<QHostAddress>{QHostAddress::LocalHostIPv6, QHostAddress("fe80::1")}
                               << "";
    QTest::newRow("none") << QList<QHostAddress>() << "";
}

void TestServerAccess::addressTag()
{
    QFETCH(QList<QHostAddress>, addresses);
    QFETCH(QString, tag);
    // The list is passed in, so the rule can be checked without regard to the network of the
    // machine that runs the test.
    const QString made = KUserCheckAIServer::localAddressTag(addresses);
    if (tag.isEmpty())
        QVERIFY2(QRegularExpression("^\\d{6}$").match(made).hasMatch(), qPrintable(made));
    else
        QCOMPARE(made, tag);
}

void TestServerAccess::faults_data()
{
    QTest::addColumn<QList<PlatformAnswer>>("script"); // the first caller's answers
    QTest::addColumn<QString>("action"); // "", "down", "time-out", "page report", "delete", "late"
    PlatformAnswer held = PlatformAnswer::reply(200, kSuccess);
    held.hold = true;
    // The delay keeps the second request open for 100 ms, time enough for the first one's late
    // reply to arrive while it runs.
    PlatformAnswer slow = PlatformAnswer::reply(200, kSuccess);
    slow.delayMs = 100;
    // An empty script is not a special case here; the action "down" is what stops the server.
    QTest::newRow("server down: both hand over") << QList<PlatformAnswer>() << "down";
    QTest::newRow("time-out") << QList<PlatformAnswer>{held} << "time-out";
    // The first answer is held for the first request, the slow one goes to the second.
    QTest::newRow("late reply after the next send") << QList<PlatformAnswer>{held, slow} << "late";
    QTest::newRow("page report while the request runs") << QList<PlatformAnswer>{held} << "page report";
    QTest::newRow("404 hands over") << QList<PlatformAnswer>{PlatformAnswer::reply(404, kSuccess)} << "";
    QTest::newRow("500 hands over") << QList<PlatformAnswer>{PlatformAnswer::reply(500, kSuccess)} << "";
    // The text stops in the middle of the JSON with a status of 200, so the connection is fine and
    // only the body cannot be read.
    QTest::newRow("malformed") << QList<PlatformAnswer>{PlatformAnswer::reply(200, "{\"result\":")} << "";
    QTest::newRow("cut body") << QList<PlatformAnswer>{PlatformAnswer::cut(kSuccess, 10)} << "";
    QTest::newRow("close without answer") << QList<PlatformAnswer>{PlatformAnswer::closed(2)} << "";
    QTest::newRow("receiver deleted while waiting") << QList<PlatformAnswer>{held} << "delete";
    // The server's answer lacks "ai_limited_free" and is therefore handed over; faults() then
    // holds the local check's own request.
    QTest::newRow("hand-over, the local check times out")
        << QList<PlatformAnswer>{PlatformAnswer::reply(200, okBody(R"({"ai_available":false})"))}
        << "local slow";
}

// Whatever the first request meets, once a sentinel queued last in each queue is answered, every live caller
// has exactly one answer and both queues moved on.
void TestServerAccess::faults()
{
    QFETCH(QList<PlatformAnswer>, script);
    QFETCH(QString, action);
    for (const PlatformAnswer &answer : script)
        hostsim::scriptPlatformAnswer(kPost, kAuth, answer);
    if (action == QLatin1String("local slow")) {
        // Holds the first can_use request only. Later ones, like that of the local sentinel, get
        // the default answer.
        PlatformAnswer held = PlatformAnswer::reply(200, kCanUseAvailable);
        held.hold = true;
        hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    }
    if (action == QLatin1String("down"))
        hostsim::stopPlatformServer();
    // On the heap, so that the "delete" row can destroy this receiver in the middle of its check.
    // The other two live until the test ends.
    auto first = std::make_unique<AnswerRecorder>();
    AnswerRecorder second;
    AnswerRecorder sentinel;
    ask(first.get(), checkParams("a"));
    ask(&second, checkParams("b"));
    // Queued last: once it is answered, the checks before it have left the queue, so the counts
    // below can be compared without guessing a waiting time.
    ask(&sentinel, checkParams("s"));
    // The first request's time-out fires once the server holds it.
    const auto timeOutFirst = [this] {
        // A failed check in a lambda returns from the lambda alone. The test function goes on and
        // fails at its own checks later.
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        QVERIFY(KTimedRequestTestAccess::fireTimeout(*request()));
    };
    if (action == QLatin1String("page report")) {
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        serverCheck()->notifyCheckAIServerAccessResult(true, {{"page", "a"}});
    } else if (action == QLatin1String("delete")) {
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        // The receiver goes first and the time-out comes after it, so the failure has nobody to go
        // to. The queue must move on regardless.
        first.reset();
        timeOutFirst();
    } else if (action == QLatin1String("late")) {
        timeOutFirst();
        // The next request must be out before the old reply is released; otherwise the reply would
        // not arrive during another check.
        QTRY_COMPARE(sent(kAuth).size(), 2);
        hostsim::releasePlatformHeld();
    } else if (action == QLatin1String("time-out")) {
        timeOutFirst();
    }
    // The longer limit leaves room for checks that end by a real time-out.
    QTRY_COMPARE_WITH_TIMEOUT(sentinel.answers.size(), 1, 15000);
    AnswerRecorder localSentinel;
    // Goes straight to the local check, behind whatever was handed over, and does for that queue
    // what the sentinel does for the server's.
    m_manager->localCheck->checkAIAccess(checkParams("ls"), &localSentinel, kSlot);
    // Makes sure that a request is really held before the next line releases it.
    if (action == QLatin1String("local slow"))
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    // Also frees answers whose requests have timed out, so late replies arrive before the counts
    // are taken.
    hostsim::releasePlatformHeld();
    QTRY_COMPARE_WITH_TIMEOUT(localSentinel.answers.size(), 1, 15000);
    QTest::qWait(20);
    // Null in the "delete" row, where there is no receiver left to count for.
    if (first)
        QCOMPARE(first->answers.size(), 1);
    QCOMPARE(second.answers.size(), 1);
    QCOMPARE(sentinel.answers.size(), 1);
    QCOMPARE(localSentinel.answers.size(), 1);
    if (action == QLatin1String("page report"))
        QCOMPARE(first->answers.first().arguments.at(1).toMap(), (QVariantMap{{"page", "a"}}));
    // With the server down the second check is handed to a local check that cannot reach the
    // server either, so the row demands one answer but not a positive one.
    if (action != QLatin1String("down"))
        QVERIFY(second.answers.first().arguments.at(0).toBool());
}

void TestServerAccess::fronts()
{
    // The real manager takes the place of the fake one here, so ask() and serverCheck() are not
    // used in this test.
    m_manager.reset();
    KSartoEntryMgr manager;
    HostPluginManager::getInstance()->registerPluginInstanceObject("ksartoentrylite", &manager);
    // Without the object nothing happens, and none is made.
    const QVariantMap report{{"page", 1}};
    QVERIFY(QMetaObject::invokeMethod(&manager, "notifyCheckAIServerAccessResult", Q_ARG(bool, true),
                                      Q_ARG(QVariantMap, report)));
    // A report alone must not create the check object; without one there is no check that it could
    // end.
    QVERIFY(!manager.findChild<KUserCheckAIServer *>());
    QCOMPARE(reportSummary(), QStringList());

    AnswerRecorder a;
    AnswerRecorder b;
    // Both checks are asked before the event loop runs, so the second finds the first still under
    // way and has to wait in the same queue.
    for (AnswerRecorder *receiver : {&a, &b}) {
        QVERIFY(QMetaObject::invokeMethod(&manager, "checkAIServerAccess", Q_ARG(QVariantMap, checkParams()),
                                          Q_ARG(QObject *, receiver), Q_ARG(QString, kSlot)));
        receiver->callReturned();
    }
    // The second call must reuse the object. Two objects would mean two queues, and the checks
    // would run side by side.
    QCOMPARE(manager.findChildren<KUserCheckAIServer *>().size(), 1);
    QTRY_COMPARE(b.answers.size(), 1);
    QCOMPARE(a.answers.size(), 1);
    QCOMPARE(sent(kAuth).size(), 2);

    // Intranet: the local check, with the same receiver and slot; nothing goes to the server.
    hostsim::clearPlatformRequests();
    hostsim::setIntranet(true);
    AnswerRecorder intranet;
    QVERIFY(QMetaObject::invokeMethod(&manager, "checkAIServerAccess", Q_ARG(QVariantMap, checkParams()),
                                      Q_ARG(QObject *, &intranet), Q_ARG(QString, kSlot)));
    QTRY_COMPARE(intranet.answers.size(), 1);
    QVERIFY(intranet.answers.first().arguments.at(0).toBool());
    // Not even the local check's can_use request is sent: on the intranet the answer comes without
    // the server.
    QCOMPARE(hostsim::platformRequestCount(), 0);
    QCOMPARE(hostsim::countLogs("trigger checkAIAccess"), 0);
    // The manager is a local variable and is destroyed at the end of this function, before
    // cleanup() runs, so its name must leave the registry here.
    HostPluginManager::getInstance()->unRegisterPluginInstanceObject("ksartoentrylite");
}

// A caller's map that would expand beyond the bounded conversion's limits, to every method that turns one
// into JSON: the caller is answered with a failure at once, and nothing is sent or shown.
void TestServerAccess::unboundedParams_data()
{
    // Either the name of an invokable of the manager or, for the last two, a label for a request
    // object that the test calls directly.
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("refs");
    QTest::addColumn<QString>("msg");
    const QString tooDeep = QStringLiteral("params nest deeper than 64 levels");
    const QString tooMany = QStringLiteral("params hold more than 100000 values");
    for (const char *method : {"checkAIAccess", "checkAIServerAccess", "showAuthPrivilegeWebWidget",
                               "server request", "can-use request"}) {
        // One reference per level: few values, but far deeper than the 64 levels allowed, so the
        // depth limit alone has to stop it.
        QTest::newRow(qPrintable(QStringLiteral("%1: deep chain").arg(method)))
            << method << 2000 << 1 << tooDeep;
        // Breaks both limits. The depth message is expected, so the conversion must notice the
        // depth before it has counted too many values.
        QTest::newRow(qPrintable(QStringLiteral("%1: shared levels").arg(method)))
            << method << 2000 << 3 << tooDeep;
        // Forty levels are within the depth limit, but 3^40 is about 1.2 * 10^19 values. The count
        // has to be checked while expanding, since no memory could hold the full result.
        QTest::newRow(qPrintable(QStringLiteral("%1: shared levels within the depth").arg(method)))
            << method << 40 << 3 << tooMany;
    }
}

void TestServerAccess::unboundedParams()
{
    QFETCH(QString, method);
    QFETCH(int, levels);
    QFETCH(int, refs);
    QFETCH(QString, msg);
    m_manager.reset();
    KSartoEntryMgr manager;
    HostPluginManager::getInstance()->registerPluginInstanceObject("ksartoentrylite", &manager);
    QVariantMap params = checkParams();
    // Goes under one more key next to the ordinary params, so the rest of the map is as valid as
    // in the other tests.
    params.insert("nested", sharedLevels(levels, refs));
    AnswerRecorder receiver;
    // True for the two labels ending in "request". Those have no receiver and report through a
    // signal.
    const bool request = method.endsWith(QLatin1String("request"));
    if (method == QLatin1String("server request")) {
        KCheckAIServerRequest server;
        QSignalSpy errors(&server, &KCheckAIServerRequest::sigCheckAIServerError);
        server.sendAIServerRequest(QStringLiteral("rid"), params);
        QVERIFY(errors.wait());
        // fallBack is false: handing the same map to the local check would only meet the same
        // limit again.
        QCOMPARE(errors.first(), (QVariantList{msg, false}));
    } else if (method == QLatin1String("can-use request")) {
        PrivilegeAuthRequest canUse;
        QSignalSpy errors(&canUse, &PrivilegeAuthRequest::sigPrivilegeAuthError);
        canUse.sendPrivilegeRequest(QStringLiteral("rid"), params);
        QVERIFY(errors.wait());
        // This request's error signal has a number first and the text second, the reverse of the
        // server request's order of text and flag.
        QCOMPARE(errors.first(), (QVariantList{-1, msg}));
    } else if (method == QLatin1String("showAuthPrivilegeWebWidget")) {
        // Starts with a text that is not empty, so the empty id checked below must have come from
        // the call.
        QString requestId = QStringLiteral("unset");
        QVERIFY(QMetaObject::invokeMethod(
            &manager, "showAuthPrivilegeWebWidget", Q_RETURN_ARG(QString, requestId),
            Q_ARG(QString, QStringLiteral("https://vas.zel.test/p")), Q_ARG(QVariantMap, params),
            Q_ARG(QObject *, &receiver), Q_ARG(QString, kSlot)));
        QCOMPARE(requestId, QString());
        QTRY_COMPARE(receiver.answers.size(), 1);
        // The page's slot takes a single bool, so the message goes to the log and not to the
        // caller.
        QCOMPARE(receiver.answers.first().arguments, QVariantList{false});
    } else {
        QVERIFY(QMetaObject::invokeMethod(&manager, method.toLatin1().constData(), Q_ARG(QVariantMap, params),
                                          Q_ARG(QObject *, &receiver), Q_ARG(QString, kSlot)));
        receiver.callReturned();
        QTRY_COMPARE(receiver.answers.size(), 1);
        QVERIFY(receiver.answers.first().afterReturn);
        QCOMPARE(receiver.answers.first().arguments.at(0).toBool(), false);
        // Both checks answer with the same five-key map, so a caller need not know which of them
        // refused its params.
        QCOMPARE(receiver.answers.first().arguments.at(1).toMap(),
                 KUserCheckAIServer::makeCheckResult(0, msg, false, false, false));
    }
    // One line per refusal. A second one would mean that the map was converted again further on.
    QCOMPARE(hostsim::countLogs(msg), 1);
    // Runs what is still queued, so that a second answer, a dialog or a request started late would
    // show in the checks below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The request rows never pass the recorder on, so it must stay empty; in the other rows it has
    // its one answer and no more.
    QCOMPARE(receiver.answers.size(), request ? 0 : 1);
    QVERIFY(!openDialog());
    QCOMPARE(hostsim::platformRequestCount(), 0);
    HostPluginManager::getInstance()->unRegisterPluginInstanceObject("ksartoentrylite");
}

HOSTSIM_TEST_MAIN(TestServerAccess)
#include "tst_serveraccess.moc"
