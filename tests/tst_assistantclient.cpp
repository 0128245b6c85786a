// The assistant client: transport options and request bodies, requests through the stand-in library, the
// library's start and the channel's end. Each case runs in its own process (see CMakeLists): the library,
// once loaded, stays loaded.
#include "host/hostfunctions.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/ksartoclientstub.h"
#include "hostsim/control/libraries.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "ipc/kaiserverprotocolrequestbase.h"
#include "ipc/ksartoclientmodule.h"
#include "ipc/ksartoclientrequestproxy.h"
#include "ipc/ksartoclientrequestproxyprivate.h"
#include "ipc/ksartorequestoptions.h"
#include "tests/support/hostsimtest.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <memory>

namespace
{

// Stops the whole process through qFatal when the text does not parse, so that a typo in an
// expected body cannot pass as an empty object. Text that is valid JSON but not an object, such as
// an array, still comes back as an empty object.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in a test: %s", text);
    return doc.object();
}

// The smallest concrete request. Whatever a test puts in own comes back from toJson(), so
// requestJson() shows the parts built by the base together with these fields.
struct Record : KAIServerProtocolRequestBase {
    QJsonObject own;
    QJsonObject toJson() const override { return own; }
};

// The target for replies, reached by the slot name "onResult" that the tests pass to asyncCall().
// The list has no lock: a test reads it from its own thread, which relies on the slot running in
// the receiver's thread.
class Receiver : public QObject
{
    Q_OBJECT
public:
    struct Reply {
        QString id;
        QVariantMap values;
        // The thread the slot ran in, compared later with receiver.thread().
        QThread *thread;
    };
    QList<Reply> replies;

public slots:
    void onResult(QString id, ksarto::KSartoIpcResult result)
    {
        replies.append({id, result.values, QThread::currentThread()});
    }
};

// Counts the lines whose tag, level and whole text are equal to what is asked. A line that merely
// contains the text does not count.
int infoLogs(const QString &tag, const QString &text)
{
    int n = 0;
    for (const hostsim::LogLine &line : hostsim::logLines())
        n += line.tag == tag && line.level == QLatin1String("info") && line.text == text;
    return n;
}

// The %1 is filled with the reason, such as "load fail", before the line is compared as a whole.
const char kInitLog[] = "function: KSartoClientModule::init, info: %1";
const char kNoChannelLog[] = "KSartoClientRequestProxyPrivate::asyncCall sartochannel nullptr";

QString libraryIn(const QString &folder)
{
    return folder + QLatin1Char('/') + corvo::getLibFileName(QStringLiteral("ksartoclient"));
}

// The control is built at the first call, for the folder the host has at that moment, and lives
// until the process ends. Counters therefore carry over unless a test calls reset(). Tests that
// change or remove the folder do not use this function; moduleStart() builds its own control
// instead.
ksartoclientstub::Control &client()
{
    static ksartoclientstub::Control control(libraryIn(hostsim::assistantClientFolder()));
    return control;
}

} // namespace

// Qt Test runs the private slots, and takes a slot whose name ends in _data as the table of rows
// for the slot without that ending.
class TestAssistantClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void optionsToJson_data();
    void optionsToJson();
    void defaultRequestJson();
    void referenceJson();
    void recordFieldsReplaceBuiltParts();
    void nullRequestSendsNothing();
    void requestAndReply();
    void channelNotification();
    void standInReplies_data();
    void standInReplies();
    void moduleStart_data();
    void moduleStart();
    void relativeFolderIsTheHosts();
    void proxyEndsItsChannel();
};

// Qt Test calls this before each test function and again before each row of its table, so no row
// sees settings or log lines from the one before.
void TestAssistantClient::init()
{
    hostsim::reset();
}

// In these rows -1 leaves a number unset, and its key is then missing from the JSON. The use_sse
// key is expected in each row although the test never sets it.
void TestAssistantClient::optionsToJson_data()
{
    QTest::addColumn<int>("useHttp");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("text"); // api_path, api_method, component and api_header set when not empty
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("all unset") << -1 << -1 << QString() << QByteArray(R"({"use_sse": false})");
    QTest::newRow("use_http 0") << 0 << -1 << QString()
                                << QByteArray(R"({"use_http": false, "use_sse": false})");
    // The option is an int but goes out as a bool, so 2 becomes true.
    QTest::newRow("use_http 2") << 2 << -1 << QString()
                                << QByteArray(R"({"use_http": true, "use_sse": false})");
    // Zero is a value of its own here: the key is written, unlike with -1.
    QTest::newRow("timeout_ms 0") << -1 << 0 << QString()
                                  << QByteArray(R"({"timeout_ms": 0, "use_sse": false})");
    // Key order and line breaks in this text do not matter, since both sides are compared as
    // parsed objects.
    const QByteArray allSet = R"({"api_header": {"h": "x"}, "timeout_ms": 1000, "use_http": true,
        "api_path": "x", "api_method": "x", "component": "x", "use_sse": false})";
    QTest::newRow("texts and header set") << 1 << 1000 << QString("x") << allSet;
}

void TestAssistantClient::optionsToJson()
{
    QFETCH(int, useHttp);
    QFETCH(int, timeoutMs);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    KSartoRequestOptions options;
    options.use_http = useHttp;
    options.timeout_ms = timeoutMs;
    // One text fills three options. When it is empty they stay empty, and their keys must not
    // appear.
    options.api_path = options.api_method = options.component = text;
    if (!text.isEmpty())
        options.api_header.insert("h", text);
    QCOMPARE(options.toJson(), json(expected.constData()));
}

// A record with nothing set still writes its whole structure, with empty texts, zero and empty
// containers instead of missing keys.
void TestAssistantClient::defaultRequestJson()
{
    const Record record;
    const QJsonObject golden = json(R"({
        "business_info": {"billing_info": {"product_name": "", "intention_code": ""},
                          "audit_info": {"scene": "", "from": ""}},
        "session_info": {"session_id": "", "message": {"role": "", "content_type": "", "content": ""},
                         "refs": [], "attr": {"id": "", "version": 0, "type": "", "metadata": {}}}})");
    QCOMPARE(record.requestJson(), golden);
}

// Checks where each field of a reference ends up. The type and text of the content are flat
// members of AISessionRef but form a nested "content" object in the JSON.
void TestAssistantClient::referenceJson()
{
    Record record;
    AISessionInfo &s = record.sessionInfo;
    s.sessionId = "s1";
    // Filled by position: role, content_type, content.
    s.message = {"user", "text", "hi"};
    s.attr.version = 3;
    s.attr.metadata.insert("m", true);
    AISessionRef ref;
    ref.id = "r1";
    ref.type = "doc";
    ref.contentType = "text";
    ref.content = "hello";
    // Also by position: group_id 7, then file_id, file_url, file_name, file_type and ext.
    // Reordering the members would move values to other keys, which the expected text below would
    // show.
    ref.file = {7, "f1", "https://files/f1", "a.docx", "docx", "e"};
    ref.attrs.insert("k", 1);
    // The second reference is left at its defaults, to show that an empty one is written in full
    // and not skipped.
    s.refs = {ref, AISessionRef()};
    const QJsonObject session = record.requestJson().value("session_info").toObject();
    const QJsonObject expected =
        json(R"({"session_id": "s1", "message": {"role": "user", "content_type": "text", "content": "hi"},
        "refs": [{"id": "r1", "type": "doc", "content": {"content_type": "text", "content": "hello"},
                  "file": {"group_id": 7, "file_id": "f1", "file_url": "https://files/f1", "file_name": "a.docx",
                           "file_type": "docx", "ext": "e"},
                  "attrs": {"k": 1}},
                 {"id": "", "type": "", "content": {"content_type": "", "content": ""},
                  "file": {"group_id": 0, "file_id": "", "file_url": "", "file_name": "", "file_type": "",
                           "ext": ""},
                  "attrs": {}}],
        "attr": {"id": "", "version": 3, "type": "", "metadata": {"m": true}}})");
    QCOMPARE(session, expected);
}

// The record's own fields win over the built ones key by key at the top level, without merging
// deeper: the session_info that held "built" is replaced as a whole by {"own": 1}.
void TestAssistantClient::recordFieldsReplaceBuiltParts()
{
    Record record;
    record.sessionInfo.sessionId = "built";
    record.own = json(R"({"session_info": {"own": 1}, "product_name": "p", "intention_code": ["1"]})");
    const QJsonObject body = record.requestJson();
    QCOMPARE(body.value("session_info").toObject(), json(R"({"own": 1})"));
    QCOMPARE(body.value("product_name").toString(), QString("p"));
    QCOMPARE(body.value("intention_code").toArray(), QJsonArray{"1"});
    // The record gave no business_info, so the built one must be the same as that of an untouched
    // record.
    QCOMPARE(body.value("business_info").toObject(),
             Record().requestJson().value("business_info").toObject());
}

// A null request is turned away before anything else happens: an empty id comes back, nothing is
// logged, and the library is not even asked for a channel.
void TestAssistantClient::nullRequestSendsNothing()
{
    client().reset();
    // The receiver outlives the proxy, whose channel may still be posting to it until the proxy ends it.
    Receiver receiver;
    KSartoClientRequestProxy proxy;
    QCOMPARE(proxy.asyncCall(nullptr, {}, &receiver, "onResult"), QString());
    QVERIFY(hostsim::logLines().isEmpty());
    QCOMPARE(client().channelRequests(), 0);
    QCOMPARE(client().requestCount(), 0);
}

void TestAssistantClient::requestAndReply()
{
    ksartoclientstub::Control &stub = client();
    stub.reset();
    // Only "1001" gets flags. The request below also names "1002", which is then absent from the
    // expected answer.
    stub.setModelFlags("1001", true, false);
    // The receiver outlives the proxy, whose channel may still be posting to it until the proxy ends it.
    Receiver receiver;
    KSartoClientRequestProxy proxy;
    Record record;
    record.own = json(R"({"product_name": "zel-zel-pc", "intention_code": ["1001", "1002"]})");
    // The caller asks for enable_v5 false, yet the object that arrives at the library has it true.
    const QJsonObject ext = json(R"({"api_path": "/office/v5/ai/ext/available_models", "enable_v5": false})");
    const QString id = proxy.asyncCall(&record, ext, &receiver, "onResult");
    QVERIFY(!id.isEmpty());
    QCOMPARE(ext.value("enable_v5").toBool(), false); // the caller's object is left alone

    QCOMPARE(stub.refusedCount(), 0); // method "sartoIpcCall", argument "const ksarto::KSartoIpcArg&"
    QCOMPARE(stub.requestCount(), 1);
    QString ipcMethod;
    QJsonObject data, sentExt;
    QVERIFY(stub.request(0, &ipcMethod, &data, &sentExt));
    QCOMPARE(ipcMethod, QString("__request__"));
    // The record has not changed since the call, so building its body again gives what was sent.
    QCOMPARE(data, record.requestJson());
    QCOMPARE(sentExt, json(R"({"api_path": "/office/v5/ai/ext/available_models", "enable_v5": true})"));

    // The macro runs the event loop while it waits, which lets the reply posted to the receiver
    // arrive.
    QTRY_COMPARE(receiver.replies.size(), 1);
    const Receiver::Reply &reply = receiver.replies.at(0);
    QCOMPARE(reply.id, id);
    // The reply must have been handed over to the receiver's thread.
    QCOMPARE(reply.thread, receiver.thread());
    QCOMPARE(reply.values.value("error_code").toInt(), 0);
    const QJsonObject models = json(R"({"available_models": [{"intention_code": ["1001"],
        "has_reasoning_model": true, "has_non_reasoning_model": false}]})");
    // The "data" value is JSON carried as text, so it is parsed before the comparison.
    QCOMPARE(QJsonDocument::fromJson(reply.values.value("data").toString().toUtf8()).object(), models);

    // The channel is made once and kept.
    QVERIFY(!proxy.asyncCall(&record, ext, &receiver, "onResult").isEmpty());
    // Two calls on one proxy, still one channel request and one registration.
    QCOMPARE(stub.channelRequests(), 1);
    QCOMPARE(stub.registerCount(), 1);
    QTRY_COMPARE(receiver.replies.size(), 2);
}

void TestAssistantClient::channelNotification()
{
    client().reset();
    KSartoClientRequestProxyPrivate channel;
    QSignalSpy spy(&channel, &KSartoClientRequestProxyPrivate::sigDyxEntryConfigChanged);
    // No request is made in this test, so the channel has to be made by hand before there is
    // anything to notify.
    channel.ensureChannel();
    QCOMPARE(client().notify(), 1); // from a thread of the library's
    // Read without running the event loop in between, so the signal has to be out by the time
    // notify() returns.
    QCOMPARE(spy.count(), 1);
}

void TestAssistantClient::standInReplies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("apiPath");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("data");
    const QString models = QString::fromLatin1(ksartoclientstub::kAvailableModelsPath);
    QTest::newRow("another path") << int(ksartoclientstub::ReplyNormal) << "/office/v5/ai/other" << 404
                                  << QString();
    QTest::newRow("error code") << int(ksartoclientstub::ReplyErrorCode) << models
                                << ksartoclientstub::kErrorCode << QString();
    // Text that is not JSON arrives with error code 0 and unchanged. The proxy passes the data on
    // without parsing it, so that check is left to whoever asked.
    QTest::newRow("data not JSON") << int(ksartoclientstub::ReplyDataNotJson) << models << 0 << "<html>busy";
    QTest::newRow("scripted data") << int(ksartoclientstub::ReplyScriptedData) << models << 0 << "{\"x\": 1}";
    // Answered only after the next request's answer, which comes first.
    QTest::newRow("held") << int(ksartoclientstub::ReplyHeld) << models << 0 << R"({"available_models":[]})";
    // The -1 is never compared, because the test returns before the reply checks when the mode is
    // ReplyDropped.
    QTest::newRow("dropped") << int(ksartoclientstub::ReplyDropped) << models << -1 << QString();
}

// Sends two requests through one proxy, the first in the mode of the row and the second in normal
// mode. The ids tell which of them an answer belongs to.
void TestAssistantClient::standInReplies()
{
    QFETCH(int, mode);
    QFETCH(QString, apiPath);
    QFETCH(int, errorCode);
    QFETCH(QString, data);
    ksartoclientstub::Control &stub = client();
    stub.reset();
    stub.setScriptedData("{\"x\": 1}");
    // The receiver outlives the proxy, whose channel may still be posting to it until the proxy ends it.
    Receiver receiver;
    KSartoClientRequestProxy proxy;
    Record record;
    stub.setReplyMode(ksartoclientstub::ReplyMode(mode));
    const QString id = proxy.asyncCall(&record, QJsonObject{{"api_path", apiPath}}, &receiver, "onResult");
    QVERIFY(!id.isEmpty());
    // A later request's answer shows that the first one, if it is to come at all, waits.
    stub.setReplyMode(ksartoclientstub::ReplyNormal);
    const QString next = proxy.asyncCall(&record, QJsonObject{{"api_path", apiPath}}, &receiver, "onResult");
    QTRY_VERIFY(!receiver.replies.isEmpty());
    // Held and dropped are the two modes in which the second request is answered first.
    const bool waits = mode == ksartoclientstub::ReplyHeld || mode == ksartoclientstub::ReplyDropped;
    if (waits) {
        QCOMPARE(receiver.replies.at(0).id, next);
        // One reply was held and is let go now; a dropped one left nothing to release.
        QCOMPARE(stub.releaseHeld(), mode == ksartoclientstub::ReplyHeld ? 1 : 0);
        if (mode == ksartoclientstub::ReplyDropped) {
            // Only the second request was ever answered, so there is no reply to the first to look
            // at.
            QCOMPARE(stub.answeredCount(), 1);
            return;
        }
        QTRY_COMPARE(receiver.replies.size(), 2);
    }
    // With a held first reply the list is next, id, so the wanted entry is at 1. In the other
    // modes the first request is answered first and sits at 0.
    const Receiver::Reply &reply = receiver.replies.at(waits ? 1 : 0);
    QCOMPARE(reply.id, id);
    QCOMPARE(reply.values.value("error_code").toInt(), errorCode);
    // A message is present exactly when the error code is not zero.
    QCOMPARE(reply.values.value("error_message").toString().isEmpty(), errorCode == 0);
    QCOMPARE(reply.values.value("data").toString(), data);
}

// Each row breaks the start at a later step than the one before, until the last one succeeds. An
// empty initLog means that neither of the two known log lines may appear.
void TestAssistantClient::moduleStart_data()
{
    QTest::addColumn<QString>("folder"); // for "ksartosdk"; empty: where the host installs it
    QTest::addColumn<bool>("withheld");  // the registry hands out no "ksartoclient"
    QTest::addColumn<QString>("initLog");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("channelRequests");
    const QString stubs = QStringLiteral(SARTO_STUBS_DIR);
    QTest::newRow("noAddon") << stubs + "/none" << false << "load fail" << false << false << -1;
    QTest::newRow("noLibrary") << QString() << true << "get nullptr item" << false << false << 0;
    QTest::newRow("missingExport") << stubs + "/ksartoclient-noexport" << false << QString() << false << false
                                   << 0;
    // A channel that could not be made is not asked for again.
    QTest::newRow("nullChannel") << stubs + "/ksartoclient-nullchannel" << false << QString() << true << false
                                 << 1;
    QTest::newRow("twoInitsOneLoad") << QString() << false << QString() << true << true << 1;
}

void TestAssistantClient::moduleStart()
{
    QFETCH(QString, folder);
    QFETCH(bool, withheld);
    QFETCH(QString, initLog);
    QFETCH(bool, ready);
    QFETCH(bool, sent);
    QFETCH(int, channelRequests);
    if (!folder.isEmpty())
        hostsim::setPluginLibraryFolder("ksartosdk", folder);
    hostsim::setLibraryWithheld("ksartoclient", withheld);
    {
        // The second init() must repeat the first result, good or bad, without another load
        // request; the count of 2 below leaves room for only one per module.
        KSartoClientModule module;
        QCOMPARE(module.init(), ready);
        QCOMPARE(module.init(), ready);
    }
    Record record;
    Receiver receiver;
    {
        // The proxy ends with this block, before destroyCount() is read, while the receiver lives
        // on.
        KSartoClientRequestProxy proxy;
        for (int i = 0; i < 2; ++i)
            QCOMPARE(!proxy.asyncCall(&record, {}, &receiver, "onResult").isEmpty(), sent);
    }
    // Each module tried once; the registry loaded the library once.
    QCOMPARE(hostsim::libraryLoadRequests("ksartoclient"), 2);
    // For "noAddon" this expects "load fail" twice, once from the bare module and once from the
    // proxy's, and "get nullptr item" not at all.
    for (const char *info : {"load fail", "get nullptr item"})
        QCOMPARE(infoLogs("KSartoClientModule", QString(kInitLog).arg(info)), initLog == info ? 2 : 0);
    // Logged for each of the two calls that found no channel.
    QCOMPARE(infoLogs("KSartoClientProxyPrivate", kNoChannelLog), sent ? 0 : 2);
    if (channelRequests >= 0) {
        // Opened only now, so that the steps above ran without the test itself having opened the
        // library.
        ksartoclientstub::Control stub(
            libraryIn(folder.isEmpty() ? hostsim::assistantClientFolder() : folder));
        QCOMPARE(stub.channelRequests(), channelRequests);
        QCOMPARE(stub.requestCount(), sent ? 2 : 0);
        QCOMPARE(stub.destroyCount(), sent ? 1 : 0);
    }
}

// Puts a usable copy of the library where a search relative to the working directory would find
// it. init() has to fail all the same.
void TestAssistantClient::relativeFolderIsTheHosts()
{
    // The add-on's folder below the working directory, and none in the installation.
    QTemporaryDir cwd;
    QVERIFY(QDir(cwd.path()).mkpath("addons/ksartosdk"));
    QVERIFY(QFile::copy(libraryIn(QStringLiteral(SARTO_STUBS_DIR "/ksartoclient")),
                        libraryIn(cwd.path() + "/addons/ksartosdk")));
    // With the installed folder gone, only the copy under the working directory could make init()
    // succeed.
    QVERIFY(QDir(hostsim::assistantClientFolder()).removeRecursively());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    KSartoClientModule module;
    const bool ready = module.init();
    // Restored before any check, because a failing QVERIFY returns from the function at once and
    // would leave the process in a folder that is about to be removed.
    QDir::setCurrent(before);
    QVERIFY(!ready);
    QCOMPARE(infoLogs("KSartoClientModule", QString(kInitLog).arg("load fail")), 1);
}

// Destroys a proxy while a request is still unanswered and checks that nothing reaches the
// receiver afterwards.
void TestAssistantClient::proxyEndsItsChannel()
{
    ksartoclientstub::Control &stub = client();
    stub.reset();
    Record record;
    Receiver receiver;
    { // never used: no channel to end
        KSartoClientRequestProxy unused;
    }
    QCOMPARE(stub.destroyCount(), 0);

    // Held by pointer so that the test chooses the moment of destruction.
    auto proxy = std::make_unique<KSartoClientRequestProxy>();
    // Keeps the reply back, so that the request is still open when the proxy goes.
    stub.setReplyMode(ksartoclientstub::ReplyHeld);
    QVERIFY(!proxy->asyncCall(&record, {}, &receiver, "onResult").isEmpty());
    QCOMPARE(stub.liveChannels(), 1);
    proxy.reset();
    QCOMPARE(stub.unregisterCount(), 1);
    QCOMPARE(stub.destroyCount(), 1);
    QCOMPARE(stub.liveChannels(), 0);
    // The open request counts as dropped when its channel ends, which is why releaseHeld() then
    // finds nothing.
    QCOMPARE(stub.droppedCount(), 1);
    QCOMPARE(stub.releaseHeld(), 0);
    QCOMPARE(stub.notify(), 0);
    QCOMPARE(stub.answeredCount(), 0);
    // Delivers whatever was already posted, so that the empty list means no reply was sent and not
    // just that none had arrived yet.
    QCoreApplication::processEvents();
    QVERIFY(receiver.replies.isEmpty());
}

// Receiver and the test class use Q_OBJECT inside a .cpp file, so the code moc generates for them
// has to be included after it.
HOSTSIM_TEST_MAIN(TestAssistantClient)
#include "tst_assistantclient.moc"
