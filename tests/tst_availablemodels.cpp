// The available-models query: its request through the stand-in assistant client, the two questions it
// answers, the parse of the AI server's answer, and the failures: errors, time-outs, late and foreign
// replies.
#include "entry/kcotstatusmanager.h"
#include "host/hostfunctions.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/cloudservice.h"
#include "hostsim/control/ksartoclientstub.h"
#include "hostsim/control/libraries.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "tests/support/cotanswers.h"
#include "tests/support/cotstatustestaccess.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/loglines.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using Access = KCotStatusTestAccess;

namespace
{

// Ends the process on text that does not parse, so a broken expectation cannot turn into an empty
// object that happens to match.
QJsonObject json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in a test: %s", text.constData());
    return doc.object();
}

// Built at the first call and shared by all cases in the process, which is why init() resets it
// each time.
ksartoclientstub::Control &client()
{
    static ksartoclientstub::Control control(hostsim::assistantClientFolder() + QLatin1Char('/') +
                                             corvo::getLibFileName(QStringLiteral("ksartoclient")));
    return control;
}

// The requests the stand-in took, as "<product name>:<codes>", read from their bodies.
QStringList sentRequests()
{
    // Codes keep the order they had in the body. A request of product "p" for c1 and c2 reads
    // "p:c1,c2".
    QStringList requests;
    for (int i = 0; i < client().requestCount(); ++i) {
        QString method;
        QJsonObject data, ext;
        client().request(i, &method, &data, &ext);
        QStringList codes;
        for (const QJsonValue &code : data.value("intention_code").toArray())
            codes << code.toString();
        requests << data.value("product_name").toString() + ":" + codes.join(',');
    }
    return requests;
}

// The store's answers, in order.
struct Answers : QObject {
    // A line such as "visible 1 c1 1 0" reads: success, the code, has a reasoning model, has no
    // other. A failed parse has no code to name and leaves two spaces, as in "visible 0  0 0".
    // Answers to the global question start with "has".
    QStringList seen;
    explicit Answers(KCotStatusManager &mgr) { recordCotAnswers(&mgr, this, seen); }
};

// A result as the channel would deliver it. The message is "busy" even when the code is 0, so a
// reader that went by the message would take good answers for failures.
ksarto::KSartoIpcResult result(int errorCode, const QByteArray &data)
{
    ksarto::KSartoIpcResult r;
    r.values.insert("error_code", errorCode);
    r.values.insert("error_message", "busy");
    r.values.insert("data", QString::fromUtf8(data));
    return r;
}

// Writes the store's flags as "c1=10,c2=11", the first digit for reasoning and the second for
// non-reasoning. QMap keeps its keys sorted, so the text does not depend on the order of arrival.
QString flagsText(const KAppCotStatusManager &s)
{
    QStringList parts;
    const QMap<QString, KCotModelFlags> flags = Access::modelFlags(s);
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        parts << QStringLiteral("%1=%2%3").arg(it.key()).arg(it->first).arg(it->second);
    return parts.join(',');
}

// Counts the calls to the cloud service that pass on a changed switch state; other calls are left
// out.
int updateCalls()
{
    int n = 0;
    for (const hostsim::CloudServiceCall &call : hostsim::cloudServiceCalls())
        n += call.ipcMethod == "updateCotStatus";
    return n;
}

// An answer that gives c1 a reasoning model and nothing else. It serves as a fresh answer and as
// one that was known beforehand.
const char kReasoningC1[] = R"({"available_models": [{"intention_code": ["c1"], "has_reasoning_model": true,
    "has_non_reasoning_model": false}]})";

} // namespace

class TestAvailableModels : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestBody();
    void getCotVisible_data();
    void getCotVisible();
    void globalSwitchVisible_data();
    void globalSwitchVisible();
    void parse_data();
    void parse();
    void standInModes_data();
    void standInModes();
    void answerAfterLoginChange_data();
    void answerAfterLoginChange();
    void notSent_data();
    void notSent();
    void replyNotPendingIsDropped();
    void quitEndsTheChannels();
};

void TestAvailableModels::init()
{
    hostsim::reset();
    client().reset();
}

// Delivers what is still posted before the reset, so that a leftover reply cannot reach the next
// case.
void TestAvailableModels::cleanup()
{
    QCoreApplication::sendPostedEvents();
    hostsim::reset();
}

// Follows one question to the exact body and options that the library receives.
void TestAvailableModels::requestBody()
{
    hostsim::signIn("u1", "s1");
    KCotStatusManager mgr;
    std::pair<bool, bool> flags(false, false);
    // False means that the flags are not known yet and the answer comes later.
    QVERIFY(!mgr.getCotVisible("zel", "zel-zel-pc", "1001", flags));
    // No codes are registered with this store, so there is no all-codes request ahead of this one.
    QCOMPARE(client().requestCount(), 1);
    QString method;
    QJsonObject data, ext;
    QVERIFY(client().request(0, &method, &data, &ext));
    QCOMPARE(method, QString("__request__"));
    // The two fields of the query are added at the top level. The empty intention_code inside
    // billing_info is a separate field and stays empty.
    QCOMPARE(data, json(R"({
        "business_info": {"billing_info": {"product_name": "", "intention_code": ""},
                          "audit_info": {"scene": "", "from": ""}},
        "session_info": {"session_id": "", "message": {"role": "", "content_type": "", "content": ""},
                         "refs": [], "attr": {"id": "", "version": 0, "type": "", "metadata": {}}},
        "product_name": "zel-zel-pc", "intention_code": ["1001"]})"));
    QCOMPARE(ext, json(R"({"api_path": "/office/v5/ai/ext/available_models", "api_method": "POST",
        "timeout_ms": 1000, "use_http": true, "use_sse": false, "enable_v5": true})"));
    // Lets the answer come in before the manager goes out of scope.
    QTRY_COMPARE(client().answeredCount(), 1);
    int sentLines = 0;
    for (const QString &line : logTexts())
        sentLines += line.contains(QRegularExpression("get MODELGATE requestId:.+, getAll:0$"));
    QCOMPARE(sentLines, 1);
}

// The word "untouched" in the flags column means that the caller's pair must keep the values it
// came with.
void TestAvailableModels::getCotVisible_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("intranet");
    QTest::addColumn<QByteArray>("known"); // an answer applied before
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("visibleAnswers");

    // Registered: A → c1, B → c2. The stand-in knows c1 (reasoning only) and c3 (both).
    QTest::newRow("feature off") << false << false << QByteArray() << "c3" << true << "untouched"
                                 << QStringList() << QStringList();
    // The intranet setting alone turns the feature on. The stored flags are used although nobody
    // is signed in.
    QTest::newRow("intranet needs nobody signed in") << false << true << QByteArray(kReasoningC1) << "c1"
                                                     << true << "10" << QStringList() << QStringList();
    QTest::newRow("flags known") << true << false << QByteArray(kReasoningC1) << "c1" << true << "10"
                                 << QStringList() << QStringList();
    // An empty store first asks for everything registered, c1 and c2, and then for the c3 in
    // question. Only the latter gives a "visible" answer.
    QTest::newRow("no flags yet: all codes, then the one")
        << true << false << QByteArray() << "c3" << false << "untouched" << QStringList{"p:c1,c2", "p:c3"}
        << QStringList{"visible 1 c3 1 1"};
    // Flags for any code are enough to skip the all-codes request, even though c2 is still
    // unknown.
    QTest::newRow("other flags known: the one only")
        << true << false << QByteArray(kReasoningC1) << "c3" << false << "untouched" << QStringList{"p:c3"}
        << QStringList{"visible 1 c3 1 1"};
}

// Checks the question in two stages: what the call returns at once, and what arrives after the
// event loop has run.
void TestAvailableModels::getCotVisible()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, intranet);
    QFETCH(QByteArray, known);
    QFETCH(QString, code);
    QFETCH(bool, atOnce);
    QFETCH(QString, flags);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, visibleAnswers);

    if (signedIn)
        hostsim::signIn("u1", "s1");
    hostsim::setIntranet(intranet);
    client().setModelFlags("c1", true, false);
    client().setModelFlags("c3", true, true);
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    mgr.insertCotStatusMgrKeys("zel", "B", "c2");
    // Feeds the earlier answer straight into the parser, without a request.
    if (!known.isEmpty())
        mgr.appManager("zel", false)->parsenAIAvailableModelsResult("t", result(0, known), false);
    // Attached only after that, so the answer applied as preparation is not recorded.
    Answers answers(mgr);

    // Starts as true, true because no row expects "11" at once. A pair that was written to can so
    // be told from one left alone.
    std::pair<bool, bool> out(true, true);
    QCOMPARE(mgr.getCotVisible("zel", "p", code, out), atOnce);
    if (flags == "untouched")
        QCOMPARE(out, std::make_pair(true, true));
    else
        QCOMPARE(QStringLiteral("%1%2").arg(out.first).arg(out.second), flags);
    QCOMPARE(sentRequests(), requests);
    // Nothing may be answered from within the call; the caller has the return value for that.
    QVERIFY(answers.seen.isEmpty());
    QTRY_COMPARE(client().answeredCount(), requests.size());
    // Filtered, because the all-codes request also brings an answer to the global question.
    QTRY_COMPARE(answers.seen.filter("visible"), visibleAnswers);
}

// The answers before the event loop runs and those after it are kept in separate columns. A row
// with a request has nothing at once.
void TestAvailableModels::globalSwitchVisible_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QStringList>("codes"); // registered with the current application
    QTest::addColumn<QByteArray>("known");
    QTest::addColumn<QStringList>("atOnce");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("later");

    QTest::newRow("feature off") << false << "zel" << QStringList{"c1"} << QByteArray()
                                 << QStringList{"has 1 0"} << QStringList() << QStringList();
    // With no codes there is nothing to ask, so the answer is given on the spot.
    QTest::newRow("no codes registered") << true << "zel" << QStringList() << QByteArray()
                                         << QStringList{"has 0 0"} << QStringList() << QStringList();
    QTest::newRow("every code known") << true << "zel" << QStringList{"c1"} << QByteArray(kReasoningC1)
                                      << QStringList{"has 1 1"} << QStringList() << QStringList();
    // One unknown code is enough to ask for all of them again, so the request also names c1, whose
    // flags are already there.
    QTest::newRow("a code unknown asks for all")
        << true << "zel" << QStringList{"c1", "c3"} << QByteArray(kReasoningC1) << QStringList()
        << QStringList{"zel-zel-pc:c1,c3"} << QStringList{"has 1 1"};
    // The product name is built around the application's id: "qor" gives "zel-qor-pc".
    QTest::newRow("product named after the application")
        << true << "qor" << QStringList{"c3"} << QByteArray() << QStringList() << QStringList{"zel-qor-pc:c3"}
        << QStringList{"has 1 1"};
}

void TestAvailableModels::globalSwitchVisible()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, appId);
    QFETCH(QStringList, codes);
    QFETCH(QByteArray, known);
    QFETCH(QStringList, atOnce);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, later);

    if (signedIn)
        hostsim::signIn("u1", "s1");
    // Set before the manager exists and used below as the store's id too, so the registered codes
    // belong to the application being asked about.
    hostsim::setAppId(appId);
    client().setModelFlags("c3", true, true);
    KCotStatusManager mgr;
    for (const QString &code : codes)
        mgr.insertCotStatusMgrKeys(appId, "key-" + code, code);
    if (!known.isEmpty())
        mgr.appManager(appId, false)->parsenAIAvailableModelsResult("t", result(0, known), false);
    Answers answers(mgr);

    mgr.getGlobalCotSwitchVisibleAsync();
    QCOMPARE(answers.seen, atOnce);
    QCOMPARE(sentRequests(), requests);
    // Compares the whole list, so an extra answer or one in another order fails as well.
    QTRY_COMPARE(answers.seen, atOnce + later);
}

// Each row applies one answer to a store that has A on c1 and B on c2. The getAll column says
// whether the answer is treated as one for all codes; it decides between "visible" and "has"
// answers and whether the general switch can be forced.
void TestAvailableModels::parse_data()
{
    QTest::addColumn<bool>("getAll");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("keys"); // registered afterwards; before: A → c1, B → c2
    QTest::addColumn<QString>("on");       // keys reading on afterwards
    QTest::addColumn<int>("broadcasts");

    const QStringList both{"A", "B"};
    // The data is a perfectly good answer here, yet no flags are stored: a non-zero error code
    // settles the matter first.
    QTest::newRow("server error, one code")
        << false << 500 << QByteArray(kReasoningC1) << QStringList{"visible 0  0 0"} << "" << both << "" << 0;
    QTest::newRow("server error, all codes answer the global question")
        << true << 500 << QByteArray(kReasoningC1) << QStringList{"has 0 0"} << "" << both << "" << 0;
    QTest::newRow("data not JSON, one code")
        << false << 0 << QByteArray("{oops") << QStringList{"visible 0  0 0"} << "" << both << "" << 0;
    QTest::newRow("data not JSON, all codes")
        << true << 0 << QByteArray("") << QStringList{"has 0 0"} << "" << both << "" << 0;
    QTest::newRow("no available_models, all codes")
        << true << 0 << QByteArray("{}") << QStringList{"has 0 0"} << "" << both << "" << 0;
    // A code with nothing but reasoning leaves no choice, so its key A reads on without anyone
    // switching it. With getAll false the general switch stays as it was.
    QTest::newRow("reasoning only reads on")
        << false << 0 << QByteArray(kReasoningC1) << QStringList{"visible 1 c1 1 0"} << "c1=10" << both << "A"
        << 0;
    // Both entries produce an answer, but the second one repeats the stored 1 1 instead of its own
    // 1 0.
    QTest::newRow("first answer for a code stays")
        << false << 0 << QByteArray(R"({"available_models": [
            {"intention_code": ["c2"], "has_reasoning_model": true, "has_non_reasoning_model": true},
            {"intention_code": ["c2"], "has_reasoning_model": true, "has_non_reasoning_model": false}]})")
        << QStringList{"visible 1 c2 1 1", "visible 1 c2 1 1"} << "c2=11" << both << "" << 0;
    // Without a reasoning model there is nothing to switch, so B, the first key of c2, is no
    // longer registered.
    QTest::newRow("non-reasoning only drops its first key")
        << false << 0 << QByteArray(R"({"available_models": [
            {"intention_code": ["c2"], "has_reasoning_model": false, "has_non_reasoning_model": true}]})")
        << QStringList{"visible 1 c2 0 1"} << "c2=01" << QStringList{"A"} << "" << 0;
    // Both codes are 10, so the general switch is forced on and the change is passed on once.
    QTest::newRow("all codes reasoning only switch all on")
        << true << 0 << QByteArray(R"({"available_models": [
            {"intention_code": ["c1", "c2"], "has_reasoning_model": true, "has_non_reasoning_model": false}]})")
        << QStringList{"has 1 1"} << "c1=10,c2=10" << both << "A,B,all" << 1;
    // The c2 entry has both kinds, which is enough to keep the general switch free. A still reads
    // on, because that depends on c1 alone.
    QTest::newRow("one code with a choice keeps all free")
        << true << 0 << QByteArray(R"({"available_models": [
            {"intention_code": ["c1"], "has_reasoning_model": true, "has_non_reasoning_model": false},
            {"intention_code": ["c2"], "has_reasoning_model": true, "has_non_reasoning_model": true}]})")
        << QStringList{"has 1 1"} << "c1=10,c2=11" << both << "A" << 0;
    // With 00 there is no model of either kind. That forces nothing, and unlike 01 it does not
    // remove keys.
    QTest::newRow("no model at all keeps all free")
        << true << 0 << QByteArray(R"({"available_models": [
            {"intention_code": ["c1", "c2"], "has_reasoning_model": false, "has_non_reasoning_model": false}]})")
        << QStringList{"has 0 0"} << "c1=00,c2=00" << both << "" << 0;
    // The 7 and the "x" are stepped over. In the code list the 5 ends the reading, so c2 gets no
    // flags. The missing has_non_reasoning_model counts as false, which gives c1=10.
    QTest::newRow("non-object skipped, non-string code ends the list")
        << false << 0 << QByteArray(R"({"available_models": [7, "x",
            {"intention_code": ["c1", 5, "c2"], "has_reasoning_model": true}]})")
        << QStringList{"visible 1 c1 1 0"} << "c1=10" << both << "A" << 0;
    // The {} stops everything: c1 before it is stored, c2 after it is not, and the global question
    // gets no answer from this parse.
    QTest::newRow("empty object ends the whole parse") << true << 0 << QByteArray(R"({"available_models": [
            {"intention_code": ["c1"], "has_reasoning_model": true}, {},
            {"intention_code": ["c2"], "has_reasoning_model": true}]})")
                                                       << QStringList() << "c1=10" << both << "A" << 0;
}

void TestAvailableModels::parse()
{
    QFETCH(bool, getAll);
    QFETCH(int, errorCode);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, answers);
    QFETCH(QString, flags);
    QFETCH(QStringList, keys);
    QFETCH(QString, on);
    QFETCH(int, broadcasts);

    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    mgr.insertCotStatusMgrKeys("zel", "B", "c2");
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    Answers seen(mgr);

    // The task id "t7" only has to reappear in the error log line checked below.
    s->parsenAIAvailableModelsResult("t7", result(errorCode, data), getAll);

    QCOMPARE(seen.seen, answers);
    QCOMPARE(flagsText(*s), flags);
    QCOMPARE(Access::registeredKeys(*s), keys);
    QStringList onKeys;
    // "all" is asked for like any other key and stands for the general switch.
    for (const char *key : {"A", "B", "all"})
        if (mgr.getCotStatus("zel", key))
            onKeys << key;
    QCOMPARE(onKeys.join(','), on);
    // Forcing the switch and telling the cloud service go together: both are 0, or both are 1.
    QCOMPARE(Access::allForced(*s), broadcasts);
    QCOMPARE(updateCalls(), broadcasts);
    if (errorCode)
        QVERIFY(hasLog(
            "func: KAppCotStatusManager::parsenAIAvailableModelsResult, error: Get AI Available Models "
            "Failed! taskId:t7;error_code:500;error_message:busy"));
    if (QTest::currentDataTag() == QLatin1String("reasoning only reads on"))
        QVERIFY(hasLog("func: KAppCotStatusManager::parsenAIAvailableModelsResult, info: get MODELGATE "
                       "Result:intention_code:c1, bHasReasoning:1, bHasNonReasoning:0"));
}

void TestAvailableModels::standInModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("scripted");
    QTest::addColumn<bool>("releaseFirst"); // held replies released before the time-out
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("flags");

    QTest::newRow("normal") << int(ksartoclientstub::ReplyNormal) << QByteArray() << false
                            << QStringList{"visible 1 c1 1 0"} << "c1=10";
    // A failed reply names the code its request asked for.
    QTest::newRow("error code") << int(ksartoclientstub::ReplyErrorCode) << QByteArray() << false
                                << QStringList{"visible 0 c1 0 0"} << "";
    QTest::newRow("data not JSON") << int(ksartoclientstub::ReplyDataNotJson) << QByteArray() << false
                                   << QStringList{"visible 0 c1 0 0"} << "";
    QTest::newRow("scripted data") << int(ksartoclientstub::ReplyScriptedData)
                                   << QByteArray(R"({"available_models": [{"intention_code": ["c1"],
                                       "has_non_reasoning_model": true}]})")
                                   << false << QStringList{"visible 1 c1 0 1"} << "c1=01";
    // A reply answers only the codes it names: the empty one is not "c1".
    QTest::newRow("reply naming the empty code")
        << int(ksartoclientstub::ReplyScriptedData)
        << QByteArray(R"({"available_models": [{"intention_code": [""], "has_reasoning_model": true}]})")
        << false << QStringList{"visible 1  1 0", "visible 0 c1 0 0"} << "=10";
    QTest::newRow("held, released in time") << int(ksartoclientstub::ReplyHeld) << QByteArray() << true
                                            << QStringList{"visible 1 c1 1 0"} << "c1=10";
    QTest::newRow("dropped times out") << int(ksartoclientstub::ReplyDropped) << QByteArray() << false
                                       << QStringList{"visible 0 c1 0 0"} << "";
    QTest::newRow("held past the time-out")
        << int(ksartoclientstub::ReplyHeld) << QByteArray() << false << QStringList{"visible 0 c1 0 0"} << "";
}

// The same question is asked in each reply mode. It must be answered exactly once and leave no
// request pending.
void TestAvailableModels::standInModes()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, scripted);
    QFETCH(bool, releaseFirst);
    QFETCH(QStringList, answers);
    QFETCH(QString, flags);

    hostsim::signIn("u1", "s1");
    client().setModelFlags("c1", true, false);
    client().setReplyMode(ksartoclientstub::ReplyMode(mode));
    if (!scripted.isEmpty())
        client().setScriptedData(scripted.constData());
    KCotStatusManager mgr;
    Answers seen(mgr);
    std::pair<bool, bool> out;
    QVERIFY(!mgr.getCotVisible("zel", "p", "c1", out));
    QCOMPARE(client().requestCount(), 1);
    if (releaseFirst)
        QCOMPARE(client().releaseHeld(), 1);
    // Waits two seconds longer than the store's own time-out, so that the rows without a reply can
    // get to their answer.
    QTRY_COMPARE_WITH_TIMEOUT(seen.seen, answers, KAppCotStatusManager::kAvailableModelsTimeoutMs + 2000);
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    // Whichever way the request ended, the store must have forgotten it.
    QCOMPARE(Access::pendingRequests(*s), 0);
    if (mode == ksartoclientstub::ReplyHeld && !releaseFirst) {
        // The reply after its time-out is dropped, not taken as an answer.
        QCOMPARE(client().releaseHeld(), 1);
        QTRY_COMPARE(client().answeredCount(), 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(seen.seen, answers);
    }
    // Empty after a time-out, even though the late reply carried flags for c1.
    QCOMPARE(flagsText(*s), flags);
}

void TestAvailableModels::answerAfterLoginChange_data()
{
    QTest::addColumn<bool>("getAll");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("one code") << false << QStringList{"visible 0 c1 0 0"};
    QTest::newRow("all codes") << true << QStringList{"has 0 0"};
}

// The reply to a request made for one user comes in after another has signed in. The question is
// still answered, as a failure, but nothing from the reply may be stored or switched.
void TestAvailableModels::answerAfterLoginChange()
{
    QFETCH(bool, getAll);
    QFETCH(QStringList, answers);
    hostsim::signIn("u1", "s1");
    client().setModelFlags("c1", true, false);
    client().setReplyMode(ksartoclientstub::ReplyHeld);
    KCotStatusManager mgr;
    // Gives the global question a code to ask for; without one it would be answered at once.
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    Answers seen(mgr);
    if (getAll) {
        mgr.getGlobalCotSwitchVisibleAsync();
    } else {
        std::pair<bool, bool> out;
        mgr.getCotVisible("zel", "p", "c1", out);
        // The all-codes request of a store without flags goes first; only the single one is held here.
        QCOMPARE(client().requestCount(), 2);
    }
    // The login changes while the reply is held, and only then is the reply let go.
    hostsim::signIn("u2", "s2");
    client().releaseHeld();
    // Looks for the answer among others, since in the "one code" row the all-codes request brings
    // one of its own.
    QTRY_VERIFY(seen.seen.contains(answers.first()));
    QTRY_COMPARE(Access::pendingRequests(*mgr.appManager("zel", false)), 0);
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    QCOMPARE(flagsText(*s), QString());
    QCOMPARE(Access::allForced(*s), 0);
    // Had the flags been taken, c1 would be reasoning only and A would read on.
    QVERIFY(!mgr.getCotStatus("zel", "A"));
    QCOMPARE(updateCalls(), 0);
}

void TestAvailableModels::notSent_data()
{
    QTest::addColumn<bool>("getAll");
    QTest::addColumn<QString>("answer");
    QTest::newRow("one code") << false << "visible 0 c1 0 0";
    QTest::newRow("all codes") << true << "has 0 0";
}

// Covers the case where the request cannot leave at all because the library is not handed out. The
// failure has to arrive like any other answer, through the event loop.
void TestAvailableModels::notSent()
{
    QFETCH(bool, getAll);
    QFETCH(QString, answer);
    hostsim::signIn("u1", "s1");
    hostsim::setLibraryWithheld("ksartoclient", true);
    KCotStatusManager mgr;
    Answers seen(mgr);
    if (getAll) {
        // Needed in this branch only: with no code registered the question would be answered
        // before it returned. In the other branch a registered code would add a second request and
        // a second answer.
        mgr.insertCotStatusMgrKeys("zel", "A", "c1");
        mgr.getGlobalCotSwitchVisibleAsync();
    } else {
        std::pair<bool, bool> out;
        mgr.getCotVisible("zel", "p", "c1", out);
    }
    // Answered, but never before the question returned.
    QVERIFY(seen.seen.isEmpty());
    // The id is empty because asyncCall() returns none when it could not send.
    QVERIFY(hasLog(QStringLiteral("func: KAppCotStatusManager::getAIAvailableModels, info: get MODELGATE "
                                  "requestId:, getAll:%1")
                       .arg(int(getAll))));
    QTRY_COMPARE(seen.seen, QStringList{answer});
}

// The reply holds valid flags for c1, so "c1=10" would show up if the store did not compare the id
// with its open requests.
void TestAvailableModels::replyNotPendingIsDropped()
{
    KCotStatusManager mgr;
    mgr.insertCotStatusMgrKeys("zel", "A", "c1");
    KAppCotStatusManager *s = mgr.appManager("zel", false);
    Answers seen(mgr);
    // Called by name, as the channel would do it. Store and test share a thread, so the slots have
    // run when invokeMethod() returns, and its result also shows that the names and argument types
    // match.
    for (const char *slot : {"onAIAvailableModelsResult", "onAIAvailableModelsAllResult"})
        QVERIFY(QMetaObject::invokeMethod(s, slot, Q_ARG(QString, "never-sent"),
                                          Q_ARG(ksarto::KSartoIpcResult, result(0, kReasoningC1))));
    QVERIFY(seen.seen.isEmpty());
    QCOMPARE(flagsText(*s), QString());
}

// The host's quit ends every store's channel, whether or not it unloads the module afterwards; a question
// asked then is still answered.
void TestAvailableModels::quitEndsTheChannels()
{
    hostsim::signIn("u1", "s1");
    client().setReplyMode(ksartoclientstub::ReplyHeld);
    KCotStatusManager mgr;
    Answers seen(mgr);
    std::pair<bool, bool> out;
    // Two application ids give two stores, each with a channel of its own, hence the 2 in
    // destroyCount().
    mgr.getCotVisible("zel", "p", "c1", out);
    mgr.getCotVisible("qor", "p", "c1", out);
    QCOMPARE(client().requestCount(), 2);

    // Emits the signal by name, without really ending the application, so that the effects can be
    // looked at afterwards.
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    QCOMPARE(client().destroyCount(), 2);
    // The held replies went away with their channels.
    QCOMPARE(client().releaseHeld(), 0);
    QCOMPARE(Access::pendingRequests(*mgr.appManager("zel", false)), 0);
    // This question is not sent any more, so the request count stays at 2.
    mgr.getCotVisible("zel", "p", "c1", out);
    QCOMPARE(client().requestCount(), 2);
    // The only answer is the one to the last question. The two requests cut off by the quit end
    // without one.
    QTRY_COMPARE(seen.seen, QStringList{"visible 0 c1 0 0"});
}

// The test class has Q_OBJECT and lives in this .cpp file, so its moc output is included after it.
HOSTSIM_TEST_MAIN(TestAvailableModels)
#include "tst_availablemodels.moc"
