#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/kgatecache.h"
#include "gate/kusercertificationmanager.h"
#include "host/hostconfigstore.h"
#include "host/hostjsonhelper.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configstore.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/web.h"
#include "tests/support/eventlog.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/loglines.h"
#include "tests/support/toplevels.h"
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

using gatetest::kit;
using Ids = QSet<QString>;
using Protocols = QMap<QString, QString>;

namespace
{

const QStringList kNames{QStringLiteral("zel_ai_service"), QStringLiteral("zel_ai_service_privacy")};
// The kit hands out these same ids without being told to, as firstQueryWithEmptyCache shows, so
// the map serves both as a cache to start from and as the expected result of a fresh query.
const Protocols kCachedLatest{{"zel_ai_service", "201"}, {"zel_ai_service_privacy", "202"}};

// One entry per callback call, so a test can check how often it was answered as well as with what.
struct ProtocolAnswer {
    int err;
    bool isSuccess;
    bool isAccepted;
};

struct CertificationAnswer {
    int kNetworkError;
    int qNetworkError;
    bool isSuccess;
    // Held by value, because the callback receives the record by reference and the tests look at
    // it after the callback has returned.
    Json::Value info;
};

Json::Value parse(const QByteArray &text)
{
    Json::Value value;
    HostJsonHelper::parseJsonString(value, QString::fromUtf8(text));
    return value;
}

KUserCertificationManager::ProtocolCallback recordInto(QList<ProtocolAnswer> &answers)
{
    // The list is captured by reference, so it must live until the last answer has arrived; the
    // tests wait for their answers before they return.
    return [&answers](int err, bool isSuccess, bool isAccepted) {
        answers.append({err, isSuccess, isAccepted});
    };
}

KUserCertificationManager::CertificationCallback recordInto(QList<CertificationAnswer> &answers)
{
    return [&answers](int k, int q, bool isSuccess, const Json::Value &info) {
        answers.append({k, q, isSuccess, info});
    };
}

// The cache is written by the query's handler: waiting for the write count settles the query.
bool waitForWrites(int count)
{
    // The count is a total, so callers add the writes they expect to a number taken beforehand.
    // The comparison is "at least", since more writes may happen between two polls. The result is
    // false if the time runs out.
    return QTest::qWaitFor([count] { return hostsim::configStoreWriteCount() >= count; });
}

} // namespace

class TestGateManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstQueryWithEmptyCache();
    void cachedAnswerDuringTheCall();
    void failedAcceptedAnswerLeavesTheCache();
    void acceptedFromCache_data();
    void acceptedFromCache();
    void certificationCacheFirst_data();
    void certificationCacheFirst();
    void answerAfterTheUserChanged_data();
    void answerAfterTheUserChanged();
    void isUserLogin();
    void cacheAnswersALaterProcess();
    void laterProcess();
    void verificationDialogOpensOnce();
    void verificationDialogRefusesAddress_data();
    void verificationDialogRefusesAddress();
    void verificationCallbacksAnsweredOnce();
};

void TestGateManager::init()
{
    // Runs before each test and each data row, and leaves the kit's user signed in, which
    // isUserLogin relies on.
    gatetest::resetHostAndKit();
}

void TestGateManager::firstQueryWithEmptyCache()
{
    kit().setAccepted(gatetest::kUser, "201,202");
    QList<ProtocolAnswer> answers;
    // One name is given in mixed case on purpose: the map checked below holds it in lower case, so
    // names are matched without regard to case.
    KUserCertificationManager::instance()->queryProtocol({"ZEL_AI_Service", "zel_ai_service_privacy"},
                                                         recordInto(answers));
    // No event has been processed yet, so an entry here would mean an answer during the call,
    // which an empty cache must not give.
    QVERIFY(answers.isEmpty());
    // Names asked for before any answer are known with empty ids.
    QCOMPARE(KUserCertificationManager::instance()->protocolNameToId(),
             (Protocols{{"zel_ai_service", ""}, {"zel_ai_service_privacy", ""}}));
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).err, 0);
    QVERIFY(answers.at(0).isSuccess);
    QVERIFY(answers.at(0).isAccepted);
    QCOMPARE(KUserCertificationManager::instance()->protocolNameToId(), kCachedLatest);
    QCOMPARE(Cache::getCachedAgreementLatest(), kCachedLatest);
    QCOMPARE(Cache::getCachedAgreementAccepted(false), (Ids{"201", "202"}));
}

void TestGateManager::cachedAnswerDuringTheCall()
{
    Cache::setCachedAgreementLatest(kCachedLatest);
    // Id 900 belongs to neither of the names asked for. It is there to show that a refresh changes
    // only the ids it asked about: 202 goes, 201 and 900 stay.
    Cache::setCachedAgreementAccepted({"201", "202", "900"});
    // The service has since seen the privacy agreement revoked.
    kit().setAccepted(gatetest::kUser, "201");
    const int writes = hostsim::configStoreWriteCount();
    QList<ProtocolAnswer> answers;
    KUserCertificationManager::instance()->queryProtocol(kNames, recordInto(answers));
    // A plain compare, not a retrying one, because the cached answer must arrive before
    // queryProtocol() returns.
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).err, KUserCertificationManager::kCacheAnswer);
    QVERIFY(answers.at(0).isSuccess && answers.at(0).isAccepted);
    // The fresh query still runs, refreshes the cache and answers nobody.
    QVERIFY(waitForWrites(writes + 2));
    // Gives a wrong second callback the chance to arrive before the answers are counted again.
    QCoreApplication::processEvents();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(Cache::getCachedAgreementAccepted(false), (Ids{"201", "900"}));
    QVERIFY(!KUserCertificationManager::instance()->isAcceptedFromCache(kNames));
}

void TestGateManager::failedAcceptedAnswerLeavesTheCache()
{
    // Only the accepted ids are cached. Without the latest ids the names cannot be matched to
    // them, so the cache cannot answer and the query has to go to the service.
    Cache::setCachedAgreementAccepted({"201", "202"});
    kit().setReplyMode(nimbekstub::ReplyFailureState); // the latest answer ignores it, the accepted one fails
    kit().setNetworkErrors(0, 99);
    QList<ProtocolAnswer> answers;
    KUserCertificationManager::instance()->queryProtocol(kNames, recordInto(answers));
    QVERIFY(answers.isEmpty());
    QTRY_COMPARE(answers.size(), 1);
    // Of the two error values set above, the caller receives the second one, 99.
    QCOMPARE(answers.at(0).err, 99);
    QVERIFY(!answers.at(0).isSuccess);
    QVERIFY(!answers.at(0).isAccepted);
    // The latest ids were fetched before the step that failed, and they are kept. The accepted ids
    // stay as they were, because a failed answer must not be taken for "nothing accepted".
    QCOMPARE(Cache::getCachedAgreementLatest(), kCachedLatest);
    QCOMPARE(Cache::getCachedAgreementAccepted(false), (Ids{"201", "202"}));
}

void TestGateManager::acceptedFromCache_data()
{
    QTest::addColumn<Protocols>("latest");
    QTest::addColumn<Ids>("accepted");
    QTest::addColumn<bool>("expected");
    QTest::newRow("both cached and accepted") << kCachedLatest << Ids{"201", "202"} << true;
    QTest::newRow("one not accepted") << kCachedLatest << Ids{"201"} << false;
    QTest::newRow("nothing cached") << Protocols{} << Ids{"201", "202"} << false;
    // A name with an empty id counts as not accepted, even though the other name passes.
    QTest::newRow("a name without an id")
        << Protocols{{"zel_ai_service", "201"}, {"zel_ai_service_privacy", ""}} << Ids{"201"} << false;
    // Looked up one by one, both names would pass, since 201 is in the accepted set. The answer
    // must still be no: one accepted id does not stand for two agreements.
    QTest::newRow("two names with one id")
        << Protocols{{"zel_ai_service", "201"}, {"zel_ai_service_privacy", "201"}} << Ids{"201"} << false;
}

void TestGateManager::acceptedFromCache()
{
    QFETCH(Protocols, latest);
    QFETCH(Ids, accepted);
    QFETCH(bool, expected);
    Cache::setCachedAgreementLatest(latest);
    Cache::setCachedAgreementAccepted(accepted);
    QCOMPARE(KUserCertificationManager::instance()->isAcceptedFromCache(kNames), expected);
}

void TestGateManager::certificationCacheFirst_data()
{
    QTest::addColumn<QByteArray>("cached");
    QTest::addColumn<QByteArray>("service");
    // The reply mode travels through the column as an int and is cast back to the enum in the
    // test.
    QTest::addColumn<int>("replyMode");
    QTest::addColumn<bool>("fromCache");
    QTest::addColumn<QByteArray>("cachedAfter");
    const int normal = nimbekstub::ReplyFromWorker;
    QTest::newRow("cached certified: answered during the call, refreshed")
        << QByteArray(R"({"certification":1})") << QByteArray(R"({"certification":0})") << normal << true
        << QByteArray(R"({"certification":0})");
    QTest::newRow("cached not certified: no short-cut")
        << QByteArray(R"({"certification":0})") << QByteArray(R"({"certification":1,"n":"x"})") << normal
        << false << QByteArray(R"({"certification":1,"n":"x"})");
    // The text "1" is not converted to a number: only an integer 1 allows the answer from the
    // cache.
    QTest::newRow("cached value not an integer: no short-cut")
        << QByteArray(R"({"certification":"1"})") << QByteArray(R"({"certification":1})") << normal << false
        << QByteArray(R"({"certification":1})");
    // JsonCpp does not allow a lookup by member name on an array, so the type of the cached record
    // has to be checked before its member is read.
    QTest::newRow("cached record not an object: no short-cut")
        << QByteArray("[1]") << QByteArray(R"({"certification":1})") << normal << false
        << QByteArray(R"({"certification":1})");
    // A boolean is not an integer for JsonCpp, so this record is not cached and the old one stays.
    // The caller still receives the record just as the service sent it.
    QTest::newRow("answer without an integer member leaves the cache")
        << QByteArray(R"({"certification":0})") << QByteArray(R"({"certification":true})") << normal << false
        << QByteArray(R"({"certification":0})");
    // The caller is told of a failure and still gets the record, and the record is cached as well.
    // The empty cached column means that nothing is planted beforehand.
    QTest::newRow("failed answer with a record still writes it")
        << QByteArray() << QByteArray(R"({"certification":1})") << int(nimbekstub::ReplyFailureState) << false
        << QByteArray(R"({"certification":1})");
}

void TestGateManager::certificationCacheFirst()
{
    QFETCH(QByteArray, cached);
    QFETCH(QByteArray, service);
    QFETCH(int, replyMode);
    QFETCH(bool, fromCache);
    QFETCH(QByteArray, cachedAfter);
    // Planted as raw text and not through the setter, so that rows can hold shapes such as "[1]"
    // exactly as written.
    if (!cached.isEmpty())
        hostsim::setConfigStoreValue(QString::fromLatin1(gatetest::kUser),
                                     corvo::configstore::commonPerfix() +
                                         QStringLiteral("certification/info"),
                                     QString::fromUtf8(cached));
    kit().setCertification(gatetest::kUser, service.constData());
    kit().setReplyMode(nimbekstub::ReplyMode(replyMode));

    QList<CertificationAnswer> answers;
    KUserCertificationManager::instance()->queryUserCertification(recordInto(answers));
    // Counted before the event loop runs: 1 means the callback ran inside the call, 0 that it is
    // still waiting for the service.
    QCOMPARE(answers.size(), fromCache ? 1 : 0);
    if (fromCache) {
        // An answer from the cache has 1000 in both error fields although it is a success, so a
        // caller has to go by isSuccess and not by a zero error.
        QCOMPARE(answers.at(0).kNetworkError, 1000);
        QCOMPARE(answers.at(0).qNetworkError, 1000);
        QVERIFY(answers.at(0).isSuccess);
        QCOMPARE(answers.at(0).info, parse(cached));
    } else {
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).isSuccess, replyMode == nimbekstub::ReplyFromWorker);
        QCOMPARE(answers.at(0).info, parse(service));
    }
    // The fresh query refreshes the cache and, after a cache answer, reaches nobody.
    QTRY_VERIFY(Cache::getCacheCertification() == parse(cachedAfter));
    // Checked again once the cache has its final content, so a second callback caused by the
    // refresh would be noticed.
    QCOMPARE(answers.size(), 1);
}

void TestGateManager::answerAfterTheUserChanged_data()
{
    QTest::addColumn<bool>("certification");
    QTest::addColumn<QString>("nextUser"); // empty: signed out
    QTest::newRow("accepted ids, another user signs in") << false << "u-4004";
    QTest::newRow("accepted ids, the user signs out") << false << "";
    QTest::newRow("certification record, another user signs in") << true << "u-4004";
    QTest::newRow("certification record, the user signs out") << true << "";
}

void TestGateManager::answerAfterTheUserChanged()
{
    QFETCH(bool, certification);
    QFETCH(QString, nextUser);
    KUserCertificationManager *manager = KUserCertificationManager::instance();
    kit().setAccepted(gatetest::kUser, "201,202");
    kit().setCertification(gatetest::kUser, R"({"certification":1,"realName":"Li Lei"})");
    if (!certification) {
        // With the ids known from an earlier query, the accepted query is the one the change falls into.
        QList<ProtocolAnswer> earlier;
        manager->queryProtocol(kNames, recordInto(earlier));
        // The first round must be finished before the reset, because its reply is what gives the
        // manager the ids.
        QTRY_COMPARE(earlier.size(), 1);
        gatetest::resetHostAndKit();
        kit().setAccepted(gatetest::kUser, "201,202");
    }
    // A reply naming no user is delivered to whoever is signed in when it arrives.
    kit().setReplyMode(nimbekstub::ReplyEmptyUser);
    // Taken after the preparation, so that only writes caused by the query under test can change
    // it.
    const int writes = hostsim::configStoreWriteCount();

    QList<ProtocolAnswer> protocolAnswers;
    QList<CertificationAnswer> certificationAnswers;
    if (certification)
        manager->queryUserCertification(recordInto(certificationAnswers));
    else
        manager->queryProtocol(kNames, recordInto(protocolAnswers));
    // The reply reaches the module only from the event loop, so the change comes first.
    if (nextUser.isEmpty())
        hostsim::signOut();
    else
        hostsim::signIn(nextUser, QStringLiteral("sid-next-secret"));

    if (certification) {
        QTRY_COMPARE(certificationAnswers.size(), 1);
        // A change of user is not reported as a network error: both codes are 0 and only isSuccess
        // is false. The callback still runs, so a waiting caller is not left hanging, and it gets
        // a null record.
        QCOMPARE(certificationAnswers.at(0).kNetworkError, 0);
        QCOMPARE(certificationAnswers.at(0).qNetworkError, 0);
        QVERIFY(!certificationAnswers.at(0).isSuccess);
        QVERIFY(certificationAnswers.at(0).info.isNull());
    } else {
        QTRY_COMPARE(protocolAnswers.size(), 1);
        QCOMPARE(protocolAnswers.at(0).err, 0);
        QVERIFY(!protocolAnswers.at(0).isSuccess);
        QVERIFY(!protocolAnswers.at(0).isAccepted);
    }
    // Nothing of the first user's answer is cached, for anybody.
    QCOMPARE(hostsim::configStoreWriteCount(), writes);
    QVERIFY(Cache::getCacheCertification().isNull());
    QVERIFY(Cache::getCachedAgreementAccepted(false).isEmpty());
    QVERIFY(!manager->isAcceptedFromCache(kNames));
    QCOMPARE(hostsim::countLogs(QStringLiteral("Li Lei")), 0);
}

void TestGateManager::isUserLogin()
{
    QVERIFY(KUserCertificationManager::isUserLogin());
    hostsim::signOut();
    QVERIFY(!KUserCertificationManager::isUserLogin());
    hostsim::signIn(QString::fromLatin1(gatetest::kUser), QString::fromLatin1(gatetest::kSession));
    // The user is signed in again at this point, so the result depends on the account service
    // alone: without it nobody counts as logged in.
    hostsim::setServiceAvailable(hostsim::Service::AccountSdk, false);
    QVERIFY(!KUserCertificationManager::isUserLogin());
}

void TestGateManager::cacheAnswersALaterProcess()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("configstore.dat"));
    // Set before the query, so that what its reply writes to the cache reaches the file the child
    // will read.
    hostsim::setConfigStoreFile(store);
    kit().setAccepted(gatetest::kUser, "201,202");
    QList<ProtocolAnswer> answers;
    KUserCertificationManager::instance()->queryProtocol(kNames, recordInto(answers));
    // The child may start only after this: the reply's handler fills the cache, and an earlier
    // start could find an empty store.
    QTRY_COMPARE(answers.size(), 1);
    QVERIFY(answers.at(0).isAccepted);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable does two jobs: it hands over the path of the store file, and its presence is
    // what lets laterProcess run instead of being skipped.
    env.insert(QStringLiteral("SARTO_GATE_STORE"), store);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same test program with a function name as argument, which makes Qt Test run that
    // function alone.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("laterProcess")});
    QVERIFY(child.waitForFinished(30000));
    // Checked before the exit code, because the code means nothing if the child crashed.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

// Run by cacheAnswersALaterProcess as a process of its own, with the earlier process's store file.
void TestGateManager::laterProcess()
{
    const QString store = qEnvironmentVariable("SARTO_GATE_STORE");
    if (store.isEmpty())
        QSKIP("runs only as the later process of cacheAnswersALaterProcess");
    hostsim::setConfigStoreFile(store);
    // This process's kit knows of no acceptance: the answer during the call comes from the stored cache.
    QList<ProtocolAnswer> answers;
    KUserCertificationManager::instance()->queryProtocol(kNames, recordInto(answers));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).err, KUserCertificationManager::kCacheAnswer);
    // The fresh query follows the cached answer here too. This process's kit reports no accepted
    // ids, so 201 and 202 are taken out again.
    QTRY_COMPARE(Cache::getCachedAgreementAccepted(false), Ids{});
}

namespace
{
// Has the https scheme and a host name; verificationDialogRefusesAddress_data lists addresses that
// lack one or the other.
const QString kVerificationPage = QStringLiteral("https://vas.zel.test/privilege");

KUserCertificationManager::ResultCallback recordInto(QList<bool> &results)
{
    return [&results](bool result) { results.append(result); };
}
} // namespace

void TestGateManager::verificationDialogOpensOnce()
{
    KUserCertificationManager *manager = KUserCertificationManager::instance();
    QWidget host;
    QList<bool> results;
    QVERIFY(!manager->authPrivilegeWidget());
    QVERIFY(!manager->showAuthPrivilegeWebWidget(&host, kVerificationPage, {}, recordInto(results)));
    QPointer<KAuthPrivilegeWebWidget> dialog = manager->authPrivilegeWidget();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), &host);
    QVERIFY(!hasLog(QStringLiteral("func: KUserCertificationManager::showAuthPrivilegeWebWidget, warning: "
                                   "has exist authPrivilegeWidget return")));

    EventLog raises(QEvent::ZOrderChange);
    raises.watch(dialog, QStringLiteral("dialog"));
    QVERIFY(manager->showAuthPrivilegeWebWidget(&host, kVerificationPage, {}, recordInto(results)));
    QCOMPARE(manager->authPrivilegeWidget(), dialog);
    // The open dialog is brought to the front once.
    QCOMPARE(raises.entries, QStringList{"dialog"});
    QVERIFY(hasLog(QStringLiteral("func: KUserCertificationManager::showAuthPrivilegeWebWidget, warning: "
                                  "has exist authPrivilegeWidget return")));
    QCOMPARE(topLevels<KAuthPrivilegeWebWidget>().size(), 1);
    QVERIFY(results.isEmpty());
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
}

void TestGateManager::verificationDialogRefusesAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("local file") << "file:///home/u/page.html";
    QTest::newRow("script") << "javascript:alert(1)";
    // The scheme is accepted but the host part is empty, so a check of the scheme alone would let
    // this address through.
    QTest::newRow("no host") << "https:///privilege";
    QTest::newRow("other scheme") << "ftp://vas.zel.test/privilege";
    QTest::newRow("empty") << "";
}

void TestGateManager::verificationDialogRefusesAddress()
{
    QFETCH(QString, url);
    KUserCertificationManager *manager = KUserCertificationManager::instance();
    QList<bool> results;
    // A refusal returns false just like a newly opened dialog. A caller can tell them apart by
    // authPrivilegeWidget() being null, or by the callback's later answer.
    QVERIFY(!manager->showAuthPrivilegeWebWidget(nullptr, url, {}, recordInto(results)));
    QVERIFY(!manager->authPrivilegeWidget());
    QVERIFY(topLevels<KAuthPrivilegeWebWidget>().isEmpty());
    QCOMPARE(
        hostsim::countLogs(QStringLiteral("KUserCertificationManager::showAuthPrivilegeWebWidget, warning")),
        1);
    // Answered from the event loop, not during the call.
    QVERIFY(results.isEmpty());
    QTRY_COMPARE(results, QList<bool>{false});
}

void TestGateManager::verificationCallbacksAnsweredOnce()
{
    KUserCertificationManager *manager = KUserCertificationManager::instance();
    QList<bool> first;
    QList<bool> second;
    QList<bool> later;
    manager->showAuthPrivilegeWebWidget(nullptr, kVerificationPage, {}, recordInto(first));
    // The second request joins the dialog that is already open, so closing that one dialog has to
    // answer both callers.
    manager->showAuthPrivilegeWebWidget(nullptr, kVerificationPage, {}, recordInto(second));
    QPointer<KAuthPrivilegeWebWidget> dialog = manager->authPrivilegeWidget();
    QVERIFY(dialog);
    // Closes the dialog from the side of its web view, not through close() on the widget as
    // verificationDialogOpensOnce does.
    hostsim::cefViewClose(dialog->findChild<CefViewWidget *>());
    // Closed is gone for the gate, before the deferred delete: a new request opens a dialog of its own.
    QVERIFY(dialog);
    QVERIFY(!manager->authPrivilegeWidget());
    QVERIFY(!manager->showAuthPrivilegeWebWidget(nullptr, kVerificationPage, {}, recordInto(later)));
    QPointer<KAuthPrivilegeWebWidget> next = manager->authPrivilegeWidget();
    QVERIFY(next && next != dialog);
    // The manager has already let go of the old dialog, but its callers are answered later from
    // the event loop, not while it is closing.
    QVERIFY(first.isEmpty() && second.isEmpty());
    QTRY_VERIFY(dialog.isNull());
    QTRY_COMPARE(first, QList<bool>{false});
    // No retry is needed: both callers of the closed dialog are answered together, so once the
    // first has its answer the second has one too.
    QCOMPARE(second, QList<bool>{false});
    // The new dialog's caller waits for its own dialog.
    QCoreApplication::processEvents();
    QVERIFY(later.isEmpty());
    // Deletes the dialog directly, without closing it first. Its caller must get false in this
    // case as well, or it would wait forever.
    delete next.data();
    QTRY_COMPARE(later, QList<bool>{false});
    QCoreApplication::processEvents();
    // Three requests, three answers: after another pass of the event loop nobody has been answered
    // twice.
    QCOMPARE(first.size() + second.size() + later.size(), 3);
}

HOSTSIM_TEST_MAIN(TestGateManager)
#include "tst_gatemanager.moc"
