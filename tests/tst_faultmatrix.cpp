// Every caller of the loaded add-in under every fault it can meet: the library loaded by QLibrary once per
// process and driven only as a host and a page drive it: by name through its manager, and through its
// extension object in the simulated JS core; against the stand-in kit, the stand-in assistant client and the
// simulated platform server. Each living caller gets exactly one answer, a deleted one gets
// nothing, a late reply is nobody's answer, nothing is stored for another user, and after every row a fresh
// request on each queue is answered. Rows wait for the library's real timers.
#include "host/hostconfigstore.h"
#include "host/hostfunctions.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecontentdlg.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configstore.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/jscore.h"
#include "hostsim/control/ksartoclientstub.h"
#include "hostsim/control/libraries.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/privilege.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/settings.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "platform/oleautocounts.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>

using gatetest::kit;
using hostsim::PlatformAnswer;

namespace
{

const QString kSlot = QStringLiteral("onAnswer");
const QString kOtherUser = QStringLiteral("u-other");
const QString kOtherSession = QStringLiteral("sid-other-secret");
const QByteArray kPost = "POST";
const QByteArray kCanUse = "/privilege_auth/v2/can_use";
const QByteArray kDelete = "DELETE";
const QByteArray kRevoke = "/api/user/agreement";
// Each answer names its own request: its track id as the message, the revocation's id as it stands.
const QByteArray kCanUseEcho =
    R"({"result":"ok","msg":"${body:track_id}","data":{"ai_available":false,"client_action":5}})";
const QByteArray kRevokeOk = R"({"result":"ok"})";
const QByteArray kAuth = "/api/v2/privilege/auth";
// Without the routing keys the server check hands each check to the local one, whose answer names it.
const QByteArray kAuthHandOver = R"({"result":"ok","msg":"m","data":{"ai_available":false}})";
const char kTaskPanelPlugin[] = "ktaskpanelsarto";
const QString kCertificationStops =
    QStringLiteral("KSartoEntryAiTips::onQueryUserCertification: network error");

// The reminder's configuration: a window for a certified user with and without the AI agreements, each
// titled by its type, with a button action.
QJsonObject reminderConfiguration()
{
    QJsonArray windows;
    for (const char *type : {"agreement", "no_agreement"})
        windows.append(
            QJsonObject{{"win_type", type},
                        {"title", type},
                        {"button_config", QJsonObject{{"button_text", type}, {"jump_type", "app"}}}});
    return QJsonObject{{"mk_key", "mk-matrix"}, {"win_set", windows}};
}

QVariantMap triggerParams()
{
    return {{"entryId", "matrix"},
            {"comp", "zel"},
            {"ai_app", "writer"},
            {"ai_type", "t"},
            {"open_position", "p"}};
}

ksartoclientstub::Control &client()
{
    static ksartoclientstub::Control control(hostsim::assistantClientFolder() + QLatin1Char('/') +
                                             corvo::getLibFileName(QStringLiteral("ksartoclient")));
    return control;
}

QString cacheKey(const char *key)
{
    return corvo::configstore::commonPerfix() + QLatin1String(key);
}

// The gate's stored answers of one user.
bool gateCacheEmpty(const QString &user)
{
    for (const char *key : {"certification/info", "agreement/accepted"}) {
        if (!hostsim::configStoreValue(user, cacheKey(key)).toString().isEmpty())
            return false;
    }
    return true;
}

void clearGateCache(const QString &user)
{
    for (const char *key : {"certification/info", "agreement/accepted", "agreement/latest"})
        hostsim::setConfigStoreValue(user, cacheKey(key), QVariant());
}

// Every delayed or held answer has left the server, and the event loop has had the time to take it in.
void lateAnswersLanded()
{
    QTRY_COMPARE_WITH_TIMEOUT(hostsim::platformWaitingCount(), 0, 10000);
    QTest::qWait(200);
}

QString answerMsg(const AnswerRecorder &r)
{
    return r.answers.value(0).arguments.value(1).toMap().value(QStringLiteral("msg")).toString();
}

// While it lives, the message dialogs' modal runs are played by the hook (the loading dialog's retry is
// one too, so only where a reminder may show).
struct ContentDlgPlayed {
    explicit ContentDlgPlayed(std::function<int(VaneContentDlg *)> hook)
    {
        hostsim::setContentDlgExecHook(std::move(hook));
    }
    ~ContentDlgPlayed() { hostsim::setContentDlgExecHook(nullptr); }
};

// The reasoning-display answers, which the manager gives as signals rather than to a receiver.
class CotProbe : public QObject
{
    Q_OBJECT
public:
    QMap<QString, int> visible; // per intention code
    QMap<QString, bool> visibleOk;
    int has = 0;

public slots:
    void onCotVisible(bool ok, const QString &code, std::pair<bool, bool> &)
    {
        ++visible[code];
        visibleOk[code] = ok;
    }
    void onHasCotFunction(bool, bool) { ++has; }
};

} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void gateQueries_data();
    void gateQueries();
    void gateQueriesKitSilent_data();
    void gateQueriesKitSilent();
    void accessQueue_data();
    void accessQueue();
    void accessQueueTimeout_data();
    void accessQueueTimeout();
    void serverAccessQueue_data();
    void serverAccessQueue();
    void serverAccessTimeout_data();
    void serverAccessTimeout();
    void privacyAgreement_data();
    void privacyAgreement();
    void privacyAgreementKitSilent_data();
    void privacyAgreementKitSilent();
    void aiTrigger_data();
    void aiTrigger();
    void aiTriggerKitSilent();
    void revocation_data();
    void revocation();
    void revocationTimeout();
    void queuesTogether();
    void cotQuestions_data();
    void cotQuestions();
    void dialogsClosedMidFlow_data();
    void dialogsClosedMidFlow();
    void pluginDownload_data();
    void pluginDownload();
    void unloadInFlightAndReload();
    void pageAccessCheck_data();
    void pageAccessCheck();
    void pageServerAccess_data();
    void pageServerAccess();
    void pagePrivacy_data();
    void pagePrivacy();
    void pageRevocation_data();
    void pageRevocation();
    void pageCotVisible_data();
    void pageCotVisible();
    void pageTimeouts_data();
    void pageTimeouts();
    void pageAiTrigger_data();
    void pageAiTrigger();
    void pageAiTriggerKitSilent();
    void httpReplies_data();
    void httpReplies();
    void httpReportExcerpt_data();
    void httpReportExcerpt();
    void httpCookies_data();
    void httpCookies();
    void httpCookiesSignerOff_data();
    void httpCookiesSignerOff();
    void serverCheckSignInChange_data();
    void serverCheckSignInChange();
    void serverCheckOverlap_data();
    void serverCheckOverlap();

    void cotSignInChange_data();
    void cotSignInChange();

    void gateChainsSignInChange_data();
    void gateChainsSignInChange();

    void tipsAccessUserChange_data();
    void tipsAccessUserChange();
    void tipsAccessOverlap_data();
    void tipsAccessOverlap();
    void tipsReminderUserChange_data();
    void tipsReminderUserChange();
    void tipsReminderOverlap_data();
    void tipsReminderOverlap();

    // Two pages at once on each page call answered later.
    void pagesTwoAtOnce_data();
    void pagesTwoAtOnce();

    // Two pages overlapping: page B calls while page A's call still runs.
    void pagesOverlap_data();
    void pagesOverlap();

private:
    // The row's queue asks once, answered to receiver: "can-use", "server check" or "revocation".
    void askQueue(const QString &queue, const QString &id, AnswerRecorder *receiver);
    // After a reply setting cookies and a sign-in change, what the queue's next request carries.
    hostsim::PlatformRequest requestAfterCookies(const QString &queue, const QByteArray &cookie);
    bool load();
    // A caller per queue asks afresh, each answered once: no queue stalled behind the row's fault.
    void freshRequestsAnswered();

    QString queryGate(const QString &method, AnswerRecorder *receiver);
    void checkAccess(const QString &trackId, AnswerRecorder *receiver);
    void checkServerAccess(const QString &trackId, AnswerRecorder *receiver);
    bool revoke(const QString &requestId, AnswerRecorder *receiver);
    void askCotVisible(const QString &code);
    // The reminder's trigger as a page's host asks it, and the page's answer once its reminder is done.
    bool trigger(AnswerRecorder *receiver, const QVariantMap &params);
    void notifyTips(bool ok);
    // The reminder configuration of the signed-in user is in (a sign-in asks it afresh).
    void waitForReminderConfiguration();
    // The consent dialog's modal run, confirmed or closed as the row says.
    int playConsent(VaneContentDlg *dialog);
    // A trigger row's reminder: the kit set for the row, then its course played up to the page's answer.
    struct ReminderCounts {
        int actions = 0;
        int stops = 0;
    };
    ReminderCounts prepareReminder(const QString &fault, int mode, const QString &consent);
    static QVariantMap rowTriggerParams(const QString &fault);
    void playReminder(const ReminderCounts &before, const QString &fault, const QString &consent);
    void checkNothingForOther();
    // The kit drops the gate's first question for the trigger that start makes: the watchdog stops the
    // reminder.
    void triggerKitSilent(const std::function<void()> &start);
    // The agreement dialog (the kit's replies held) or the real-name dialog (its page load held) for the
    // receiver, as a host opens them; confirming the agreement dialog sends its agree request.
    void showGateDialog(const QString &dialog, QObject *receiver);
    static void confirmAgreement(QWidget *dialog);
    // A real sign-in change: the account SDK's user and its notice.
    void signInOther()
    {
        hostsim::signIn(kOtherUser, kOtherSession);
        m_otherUser = true;
    }
    // "sign-in" of the other user, or "sign-out"; cleanup() signs the user in again.
    void changeUser(const QString &change)
    {
        if (change == QLatin1String("sign-in")) {
            signInOther();
            return;
        }
        hostsim::signOut();
        m_otherUser = true;
    }

    QLibrary m_library;
    QPointer<QObject> m_mgr;
    CotProbe m_cot;
    int m_fresh = 0;
    bool m_otherUser = false;
    // The consent dialog, played in place of its modal run: the windows it showed, and confirmed or closed.
    QStringList m_consentTitles;
    bool m_consentConfirm = false;
    std::function<void()> m_onConsent;

public:
    // A page of the simulated core: its own extension object from the library's factory, its context.
    struct Page {
        IJSExtentionObject *object = nullptr;
        JsCallContext context;
        bool open = false;
    };

private:
    Page openPage();
    // The page goes as a core closes it: whatever the library still holds of it is a violation.
    void closePage(Page &page);
    // The row's one answer to the page: its callback called once, after the page closed never.
    void pageAnswer(Page &page, const QString &callback, QJsonValue *answer, int timeoutMs = 10000);
    void finishPage(Page &page, const QString &callback);
    void closeWhilePlatformHolds(Page &page);
    void askPageAccess(const Page &page, const QString &callback);
    void askPageServer(const Page &page, const QString &callback);
    void askPagePrivacy(const Page &page, const QString &method, const QString &callback);
    void askPageRevoke(const Page &page, const QString &callback);
    // The page listens for the trigger's answer and triggers; true when it may go on at once.
    bool askPageTrigger(const Page &page, const QString &callback, const QVariantMap &params);
    QString newCallback() { return QStringLiteral("page-cb-%1").arg(++m_pages); }
    int m_pages = 0;
};

bool TestFaultMatrix::load()
{
    m_library.setFileName(QStringLiteral(SARTO_LIBRARY_PATH));
    if (!m_library.load())
        return false;
    auto get = reinterpret_cast<QObject *(*)()>(m_library.resolve("getSartoEntryObject"));
    m_mgr = get ? get() : nullptr;
    if (!m_mgr)
        return false;
    // The flags travel by reference: a direct connection, by the signal's name as a host makes it.
    return QObject::connect(m_mgr, SIGNAL(sigCotVisible(bool, QString, std::pair<bool, bool> &)), &m_cot,
                            SLOT(onCotVisible(bool, QString, std::pair<bool, bool> &)),
                            Qt::DirectConnection) &&
           QObject::connect(m_mgr, SIGNAL(sigHasCotFunction(bool, bool)), &m_cot,
                            SLOT(onHasCotFunction(bool, bool)));
}

void TestFaultMatrix::initTestCase()
{
    gatetest::resetHostAndKit();
    // A string freed twice or read after its free is a violation in both builds, not only under ASan.
    oleauto::setStrict(true);
    hostsim::setFeature(QStringLiteral("RevokeUserAIAgreements"), true);
    QVERIFY(hostsim::startPlatformServer());
    hostsim::pointDomainAtPlatform(QStringLiteral("account"));
    hostsim::pointDomainAtPlatform(QStringLiteral("aiapichatserver"));
    QVERIFY(client().library.isLoaded());
    // The reminder of a certified user: its configuration is asked at every load and sign-in.
    kit().setCertification(gatetest::kUser, R"({"certification":1})");
    hostsim::VesperScript reminder;
    reminder.configs = {reminderConfiguration()};
    hostsim::setVesperScript(reminder);
    // A page's object keeps the add-in loaded until the process ends: the stand-in client's state is made
    // first so that it outlives the manager.
    client().reset();
    QVERIFY2(load(), qPrintable(m_library.errorString()));
}

void TestFaultMatrix::cleanupTestCase()
{
    if (m_library.isLoaded())
        QVERIFY(m_library.unload());
    hostsim::stopPlatformServer();
}

void TestFaultMatrix::init()
{
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    client().reset();
    hostsim::clearPlatformScript();
    hostsim::setPlatformDefault(kPost, kCanUse, PlatformAnswer::reply(200, kCanUseEcho));
    hostsim::setPlatformDefault(kDelete, kRevoke, PlatformAnswer::reply(200, kRevokeOk));
    hostsim::setPlatformDefault(kPost, kAuth, PlatformAnswer::reply(200, kAuthHandOver));
    clearGateCache(QString::fromLatin1(gatetest::kUser));
    clearGateCache(kOtherUser);
}

void TestFaultMatrix::cleanup()
{
    hostsim::releasePlatformHeld();
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    kit().releaseHeld();
    client().setReplyMode(ksartoclientstub::ReplyNormal);
    client().releaseHeld();
    if (m_otherUser)
        hostsim::signIn(QString::fromLatin1(gatetest::kUser), QString::fromLatin1(gatetest::kSession));
    m_otherUser = false;
    // Late replies of the row land now, before the fresh requests: none of them may be taken as theirs.
    QTest::qWait(50);
    for (QWidget *w : topLevels())
        if (QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1Char('K')))
            w->close();
    if (QTest::currentTestFailed())
        return;
    freshRequestsAnswered();
    QCOMPARE(hostsim::countLogs(QString::fromLatin1(gatetest::kSession)), 0);
    QCOMPARE(hostsim::countLogs(kOtherSession), 0);
    const std::vector<std::string> violations = oleauto::violations();
    oleauto::clearViolations();
    QCOMPARE(violations, std::vector<std::string>());
}

QString TestFaultMatrix::queryGate(const QString &method, AnswerRecorder *receiver)
{
    QString requestId;
    if (method == QLatin1String("queryIsAcceptedProtocol"))
        QMetaObject::invokeMethod(m_mgr, "queryIsAcceptedProtocol", Q_RETURN_ARG(QString, requestId),
                                  Q_ARG(QString, "zel_ai_service"), Q_ARG(QObject *, receiver),
                                  Q_ARG(QString, kSlot), Q_ARG(bool, false));
    else
        QMetaObject::invokeMethod(m_mgr, "queryUserCertification", Q_RETURN_ARG(QString, requestId),
                                  Q_ARG(QObject *, receiver), Q_ARG(QString, kSlot), Q_ARG(bool, false));
    return requestId;
}

void TestFaultMatrix::checkAccess(const QString &trackId, AnswerRecorder *receiver)
{
    const QVariantMap params{{"product_name", "writer"}, {"intention_code", "ic"}, {"track_id", trackId}};
    bool queued = false;
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "checkAIAccess", Q_RETURN_ARG(bool, queued),
                                      Q_ARG(QVariantMap, params), Q_ARG(QObject *, receiver),
                                      Q_ARG(QString, kSlot)));
    QVERIFY(queued);
}

void TestFaultMatrix::checkServerAccess(const QString &trackId, AnswerRecorder *receiver)
{
    const QVariantMap params{{"product_name", "writer"}, {"intention_code", "ic"}, {"track_id", trackId}};
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "checkAIServerAccess", Q_ARG(QVariantMap, params),
                                      Q_ARG(QObject *, receiver), Q_ARG(QString, kSlot)));
}

bool TestFaultMatrix::revoke(const QString &requestId, AnswerRecorder *receiver)
{
    bool sent = false;
    QMetaObject::invokeMethod(
        m_mgr, "revokeUserAgreements", Q_RETURN_ARG(bool, sent),
        Q_ARG(QVariantMap, (QVariantMap{{"requestId", requestId}, {"agreementIds", QStringList{"201"}}})),
        Q_ARG(QObject *, receiver), Q_ARG(QString, kSlot));
    return sent;
}

void TestFaultMatrix::askCotVisible(const QString &code)
{
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "getCotVisible", Q_ARG(QString, "zel"),
                                      Q_ARG(QString, "zel-zel-pc"), Q_ARG(QString, code)));
}

bool TestFaultMatrix::trigger(AnswerRecorder *receiver, const QVariantMap &params)
{
    bool atOnce = true;
    [&] {
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "handleUserAitrigger", Q_RETURN_ARG(bool, atOnce),
                                          Q_ARG(QVariantMap, params), Q_ARG(QObject *, receiver),
                                          Q_ARG(QString, kSlot)));
    }();
    return atOnce;
}

int TestFaultMatrix::playConsent(VaneContentDlg *dialog)
{
    m_consentTitles.append(hostsim::contentDlgTitle(dialog));
    if (m_onConsent)
        std::exchange(m_onConsent, nullptr)();
    int result = -1;
    // Heard while the hook runs only: the kit ends a played dialog again with the answer.
    QObject scope;
    QObject::connect(dialog, &QDialog::finished, &scope, [&result](int r) { result = r; });
    if (m_consentConfirm) {
        if (auto *box = dialog->findChild<QCheckBox *>())
            box->setChecked(true);
        QTest::mouseClick(hostsim::contentDlgButton(dialog, 2), Qt::LeftButton);
    } else {
        QTest::mouseClick(hostsim::contentDlgCloseButton(dialog), Qt::LeftButton, Qt::NoModifier,
                          QPoint(2, 2));
    }
    return result;
}

void TestFaultMatrix::notifyTips(bool ok)
{
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "notifyAiTipsResult", Q_ARG(bool, ok)));
}

void TestFaultMatrix::waitForReminderConfiguration()
{
    QTRY_COMPARE(hostsim::pendingVesperCalls(), 0);
}

namespace
{
void askPrivacy(QObject *mgr, const QString &method, QObject *receiver)
{
    QVERIFY(QMetaObject::invokeMethod(
        mgr, method.toLatin1().constData(),
        Q_ARG(QStringList, (QStringList{"zel_ai_service", "zel_ai_service_privacy"})),
        Q_ARG(QObject *, receiver), Q_ARG(QString, kSlot)));
}

// The read answers the agreements' map, the signature a flag: false when the kit failed it.
void checkPrivacyAnswer(const QString &method, const AnswerRecorder &r, bool ok)
{
    QCOMPARE(r.answers.size(), 1);
    const QVariant value = r.answers.first().arguments.value(0);
    if (method == QLatin1String("signPrivacyAgreement"))
        QCOMPARE(value.toBool(), ok);
    else if (ok)
        QVERIFY(value.toMap().contains(QStringLiteral("zel_ai_service")));
}
} // namespace

void TestFaultMatrix::freshRequestsAnswered()
{
    const QString n = QString::number(++m_fresh);
    AnswerRecorder gate, access, server, revocation, reader, signer;
    QVERIFY(!queryGate(QStringLiteral("queryUserCertification"), &gate).isEmpty());
    checkAccess(QStringLiteral("fresh-") + n, &access);
    checkServerAccess(QStringLiteral("fresh-server-") + n, &server);
    askPrivacy(m_mgr, QStringLiteral("getPrivacyAgreement"), &reader);
    askPrivacy(m_mgr, QStringLiteral("signPrivacyAgreement"), &signer);
    QVERIFY(revoke(QStringLiteral("fresh-") + n, &revocation));
    const QString code = QStringLiteral("fresh-code-") + n;
    client().setModelFlags(code.toUtf8().constData(), true, false);
    askCotVisible(code);
    const int has = m_cot.has;
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "getGlobalCotSwitchVisibleAsync"));
    waitForReminderConfiguration();
    const ContentDlgPlayed played([this](VaneContentDlg *d) { return playConsent(d); });
    AnswerRecorder tips;
    m_consentConfirm = false;
    const int consents = m_consentTitles.size();
    QVERIFY(!trigger(&tips, triggerParams()));

    QTRY_COMPARE(gate.answers.size(), 1);
    QTRY_COMPARE(access.answers.size(), 1);
    QCOMPARE(answerMsg(access), QStringLiteral("fresh-") + n);
    QTRY_COMPARE(server.answers.size(), 1);
    QCOMPARE(answerMsg(server), QStringLiteral("fresh-server-") + n);
    QTRY_COMPARE(reader.answers.size(), 1);
    QTRY_COMPARE(signer.answers.size(), 1);
    checkPrivacyAnswer(QStringLiteral("getPrivacyAgreement"), reader, true);
    checkPrivacyAnswer(QStringLiteral("signPrivacyAgreement"), signer, true);
    QTRY_COMPARE(revocation.answers.size(), 1);
    QCOMPARE(revocation.answers.first().arguments.value(0).toMap().value("requestId").toString(),
             QStringLiteral("fresh-") + n);
    QTRY_COMPARE(m_cot.visible.value(code), 1);
    QVERIFY(m_cot.visibleOk.value(code));
    QTRY_COMPARE(m_cot.has, has + 1);
    // The page answers once its reminder has shown.
    QTRY_COMPARE(m_consentTitles.size(), consents + 1);
    notifyTips(true);
    QTRY_COMPARE(tips.answers.size(), 1);
    QCOMPARE(tips.answers.first().arguments, QVariantList{true});
    QTest::qWait(50);
    QCOMPARE(gate.answers.size() + access.answers.size() + server.answers.size() + revocation.answers.size() +
                 tips.answers.size(),
             5);
    QCOMPARE(m_cot.visible.value(code), 1);
    QCOMPARE(m_cot.has, has + 1);
}

// ---- The gate's two questions through the cloud-service kit.

void TestFaultMatrix::gateQueries_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("mode"); // the kit's reply, or -1 for a sign-in change with the reply held
    QTest::addColumn<bool>("deleteReceiver");
    QTest::addColumn<bool>("success");

    const struct {
        const char *name;
        int mode;
        bool success;
    } faults[] = {{"from the kit's thread", nimbekstub::ReplyFromWorker, true},
                  {"synchronous", nimbekstub::ReplyInsideCall, true},
                  {"another account", nimbekstub::ReplyWrongUser, false},
                  {"failure state", nimbekstub::ReplyFailureState, false},
                  {"bad result data", nimbekstub::ReplyBadResultData, false},
                  {"bad envelope", nimbekstub::ReplyBadEnvelope, false},
                  {"truncated envelope", nimbekstub::ReplyTruncatedEnvelope, false},
                  {"twice", nimbekstub::ReplyTwice, true},
                  {"sign-in change", -1, false}};
    for (const char *method : {"queryIsAcceptedProtocol", "queryUserCertification"}) {
        for (const auto &f : faults)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(method, f.name)))
                << method << f.mode << false << f.success;
        QTest::newRow(qPrintable(QStringLiteral("%1: receiver deleted").arg(method)))
            << method << int(nimbekstub::ReplyFromWorker) << true << false;
    }
}

void TestFaultMatrix::gateQueries()
{
    QFETCH(QString, method);
    QFETCH(int, mode);
    QFETCH(bool, deleteReceiver);
    QFETCH(bool, success);

    kit().setReplyMode(mode < 0 ? nimbekstub::ReplyHeld : nimbekstub::ReplyMode(mode));
    const int calls = kit().callCount();
    auto receiver = std::make_unique<AnswerRecorder>();
    const QString requestId = queryGate(method, receiver.get());
    QVERIFY(!requestId.isEmpty());
    QCOMPARE(kit().callCount(), calls + 1);
    if (deleteReceiver)
        receiver.reset();
    if (mode < 0) {
        signInOther();
        QCOMPARE(kit().releaseHeld(), 1);
    }
    if (!receiver) {
        QTest::qWait(200);
        return;
    }
    QTRY_COMPARE(receiver->answers.size(), 1);
    QTest::qWait(100);
    QCOMPARE(receiver->answers.size(), 1);
    QCOMPARE(receiver->answers.first().requestId(), requestId);
    QCOMPARE(receiver->answers.first().isSuccess(), success);
    QVERIFY(gateCacheEmpty(kOtherUser));
}

// The kit never answers, or answers after the handlers' watchdog: the watchdog answers each caller once
// with its failure, and the late reply is nobody's answer.
void TestFaultMatrix::gateQueriesKitSilent_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("lateReply");
    for (const char *method : {"queryIsAcceptedProtocol", "queryUserCertification"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1-dropped").arg(method))) << method << false;
        QTest::newRow(qPrintable(QStringLiteral("%1-late").arg(method))) << method << true;
    }
}

void TestFaultMatrix::gateQueriesKitSilent()
{
    QFETCH(QString, method);
    QFETCH(bool, lateReply);
    kit().setReplyMode(lateReply ? nimbekstub::ReplyHeld : nimbekstub::ReplyDropped);
    AnswerRecorder receiver;
    const QString requestId = queryGate(method, &receiver);
    QVERIFY(!requestId.isEmpty());
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.answers.size(), 1, 25000);
    QCOMPARE(receiver.answers.first().requestId(), requestId);
    QVERIFY(!receiver.answers.first().isSuccess());
    if (lateReply) {
        QCOMPARE(kit().releaseHeld(), 1);
        QTest::qWait(200);
        QCOMPARE(receiver.answers.size(), 1);
    }
}

// ---- The access checks' queue against the platform: a faulty check, a second one and a sentinel.

namespace
{
// The faulty check's answer from the fault's script; "down" points the service at a closed port.
PlatformAnswer faultyCanUse(const QString &fault)
{
    PlatformAnswer a = PlatformAnswer::reply(200, kCanUseEcho);
    if (fault == QLatin1String("held"))
        a.hold = true;
    else if (fault == QLatin1String("late"))
        a.delayMs = 6000;
    else if (fault == QLatin1String("404") || fault == QLatin1String("500"))
        a = PlatformAnswer::reply(fault.toInt(), kCanUseEcho);
    else if (fault == QLatin1String("malformed"))
        a = PlatformAnswer::reply(200, "<html>not json");
    else if (fault == QLatin1String("cut"))
        a = PlatformAnswer::cut(kCanUseEcho, 10);
    else if (fault == QLatin1String("closed"))
        a = PlatformAnswer::closed(2);
    return a;
}

void faultsColumns()
{
    QTest::addColumn<QString>("fault");
}
} // namespace

void TestFaultMatrix::accessQueue_data()
{
    faultsColumns();
    for (const char *fault : {"down", "404", "500", "malformed", "cut", "closed", "receiver deleted"})
        QTest::newRow(fault) << fault;
}

namespace
{
// The checks queued behind a faulty one: each answered once, with its own track id.
void queuedBehindAnswered(const AnswerRecorder &second, const AnswerRecorder &sentinel)
{
    QCOMPARE(second.answers.size(), 1);
    QCOMPARE(answerMsg(second), QStringLiteral("track-B"));
    QCOMPARE(sentinel.answers.size(), 1);
    QCOMPARE(answerMsg(sentinel), QStringLiteral("track-S"));
}
} // namespace

void TestFaultMatrix::accessQueue()
{
    QFETCH(QString, fault);
    const QString origin = hostsim::platformOrigin();
    if (fault == QLatin1String("down"))
        hostsim::setDomainUrl(QStringLiteral("quorelink"), QStringLiteral("http://127.0.0.1:1"));
    else
        hostsim::scriptPlatformAnswer(kPost, kCanUse, faultyCanUse(fault));
    auto faulty = std::make_unique<AnswerRecorder>();
    AnswerRecorder second, sentinel;
    checkAccess(QStringLiteral("track-A"), faulty.get());
    if (fault == QLatin1String("down")) {
        // Refused at once; the checks behind it find the service again.
        QTRY_COMPARE(faulty->answers.size(), 1);
        hostsim::setDomainUrl(QStringLiteral("quorelink"), origin);
    }
    checkAccess(QStringLiteral("track-B"), &second);
    checkAccess(QStringLiteral("track-S"), &sentinel);
    if (fault == QLatin1String("receiver deleted"))
        faulty.reset();

    QTRY_COMPARE_WITH_TIMEOUT(sentinel.answers.size(), 1, 10000);
    QTest::qWait(100);
    if (faulty) {
        QCOMPARE(faulty->answers.size(), 1);
        QVERIFY(!faulty->answers.first().arguments.value(0).toBool());
        QVERIFY(answerMsg(*faulty) != QLatin1String("track-A"));
    }
    queuedBehindAnswered(second, sentinel);
}

// The real 5 s time-out: a check never answered, and one answered after its time-out while the next runs.
void TestFaultMatrix::accessQueueTimeout_data()
{
    faultsColumns();
    QTest::newRow("never-answered") << "held";
    QTest::newRow("late-reply") << "late";
}

void TestFaultMatrix::accessQueueTimeout()
{
    QFETCH(QString, fault);
    hostsim::scriptPlatformAnswer(kPost, kCanUse, faultyCanUse(fault));
    AnswerRecorder faulty, second;
    checkAccess(QStringLiteral("track-A"), &faulty);
    checkAccess(QStringLiteral("track-B"), &second);
    QTRY_COMPARE_WITH_TIMEOUT(faulty.answers.size(), 1, 8000);
    QVERIFY(!faulty.answers.first().arguments.value(0).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(second.answers.size(), 1, 3000);
    QCOMPARE(answerMsg(second), QStringLiteral("track-B"));
    // The late reply comes in while nothing waits: nobody's answer.
    hostsim::releasePlatformHeld();
    lateAnswersLanded();
    QCOMPARE(faulty.answers.size(), 1);
    QCOMPARE(second.answers.size(), 1);
}

// ---- The server check's queue: a faulty check, a second one and a sentinel, each handed over to the local
// check unless the server decides.

void TestFaultMatrix::serverAccessQueue_data()
{
    faultsColumns();
    QTest::addColumn<bool>("handOver"); // the faulty check's answer comes from the local check
    QTest::newRow("404") << "404" << true;
    QTest::newRow("500") << "500" << true;
    QTest::newRow("malformed") << "malformed" << false;
    QTest::newRow("cut") << "cut" << true;
    QTest::newRow("closed") << "closed" << true;
    QTest::newRow("receiver deleted") << "receiver deleted" << true;
    // Down only in a process of its own, and last: the service's address is read at the first send.
    QTest::newRow("down") << "down" << true;
}

void TestFaultMatrix::serverAccessQueue()
{
    QFETCH(QString, fault);
    QFETCH(bool, handOver);
    if (fault == QLatin1String("down"))
        hostsim::setDomainUrl(QStringLiteral("aiapichatserver"), QStringLiteral("http://127.0.0.1:1"));
    else if (fault == QLatin1String("cut"))
        hostsim::scriptPlatformAnswer(kPost, kAuth, PlatformAnswer::cut(kAuthHandOver, 10));
    else if (fault != QLatin1String("receiver deleted"))
        hostsim::scriptPlatformAnswer(kPost, kAuth, faultyCanUse(fault));
    auto faulty = std::make_unique<AnswerRecorder>();
    AnswerRecorder second, sentinel;
    checkServerAccess(QStringLiteral("track-A"), faulty.get());
    checkServerAccess(QStringLiteral("track-B"), &second);
    checkServerAccess(QStringLiteral("track-S"), &sentinel);
    if (fault == QLatin1String("receiver deleted"))
        faulty.reset();

    QTRY_COMPARE_WITH_TIMEOUT(sentinel.answers.size(), 1, 10000);
    QTest::qWait(100);
    if (faulty) {
        QCOMPARE(faulty->answers.size(), 1);
        QCOMPARE(answerMsg(*faulty) == QLatin1String("track-A"), handOver);
        if (!handOver)
            QVERIFY(!faulty->answers.first().arguments.value(0).toBool());
    }
    queuedBehindAnswered(second, sentinel);
}

// The real 5 s time-out of the server check, never answered or answered after it while the next runs.
void TestFaultMatrix::serverAccessTimeout_data()
{
    faultsColumns();
    QTest::newRow("never-answered") << "held";
    QTest::newRow("late-reply") << "late";
}

void TestFaultMatrix::serverAccessTimeout()
{
    QFETCH(QString, fault);
    PlatformAnswer answer = PlatformAnswer::reply(200, kAuthHandOver);
    answer.hold = fault == QLatin1String("held");
    answer.delayMs = fault == QLatin1String("late") ? 6000 : 0;
    hostsim::scriptPlatformAnswer(kPost, kAuth, answer);
    AnswerRecorder faulty, second;
    checkServerAccess(QStringLiteral("track-A"), &faulty);
    checkServerAccess(QStringLiteral("track-B"), &second);
    QTRY_COMPARE_WITH_TIMEOUT(faulty.answers.size(), 1, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(second.answers.size(), 1, 3000);
    QCOMPARE(answerMsg(second), QStringLiteral("track-B"));
    hostsim::releasePlatformHeld();
    lateAnswersLanded();
    QCOMPARE(faulty.answers.size(), 1);
    QCOMPARE(second.answers.size(), 1);
}

// ---- The pages' agreement read and signature through the cloud-service kit.

void TestFaultMatrix::privacyAgreement_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("fault");
    for (const char *method : {"getPrivacyAgreement", "signPrivacyAgreement"}) {
        // "none": the kit answers from its own thread.
        for (const char *fault : {"none", "synchronous", "another account", "failed", "receiver deleted"})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(method, fault))) << method << fault;
    }
}

void TestFaultMatrix::privacyAgreement()
{
    QFETCH(QString, method);
    QFETCH(QString, fault);
    if (fault == QLatin1String("failed"))
        kit().setReplyMode(nimbekstub::ReplyBadResultData);
    else if (fault == QLatin1String("synchronous"))
        kit().setReplyMode(nimbekstub::ReplyInsideCall);
    else if (fault == QLatin1String("another account"))
        kit().setReplyMode(nimbekstub::ReplyWrongUser);
    auto receiver = std::make_unique<AnswerRecorder>();
    AnswerRecorder sentinel;
    askPrivacy(m_mgr, method, receiver.get());
    // Gone before the kit's reply comes from its thread.
    if (fault == QLatin1String("receiver deleted"))
        receiver.reset();
    if (receiver)
        QTRY_COMPARE(receiver->answers.size(), 1);
    else
        QTest::qWait(200);
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    askPrivacy(m_mgr, method, &sentinel);
    QTRY_COMPARE(sentinel.answers.size(), 1);
    QTest::qWait(100);
    if (receiver)
        checkPrivacyAnswer(method, *receiver, fault == QLatin1String("none") || fault == "synchronous");
    checkPrivacyAnswer(method, sentinel, true);
}

// The kit never answers: the watchdog's failure answer, once, and the next request goes through.
void TestFaultMatrix::privacyAgreementKitSilent_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("get") << "getPrivacyAgreement";
    QTest::newRow("sign") << "signPrivacyAgreement";
}

void TestFaultMatrix::privacyAgreementKitSilent()
{
    QFETCH(QString, method);
    kit().setReplyMode(nimbekstub::ReplyDropped);
    AnswerRecorder receiver, sentinel;
    askPrivacy(m_mgr, method, &receiver);
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.answers.size(), 1, 25000);
    askPrivacy(m_mgr, method, &sentinel);
    QTRY_COMPARE(sentinel.answers.size(), 1);
    QTest::qWait(100);
    checkPrivacyAnswer(method, receiver, false);
    checkPrivacyAnswer(method, sentinel, true);
}

// ---- The reminder's trigger: false leaves its caller waiting for the page's notifyAiTipsResult, which the
// rows play once the reminder (two gate questions through the kit, the consent dialog) has run its course.

namespace
{
// The kit's last signing, and whether it went out in the name of the user.
bool lastSigningFor(const QString &user)
{
    QString method;
    QByteArray argument;
    kit().lastCall(&method, &argument);
    return method == QLatin1String("account.setAgreeProtocol") && argument.contains(user.toUtf8());
}

void triggerColumns()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("mode");        // the kit's reply to the gate questions, or -1 held
    QTest::addColumn<QString>("consent"); // the consent dialog "confirm"ed, "close"d, or not shown
    QTest::addColumn<bool>("ok");         // what the page answers
}
} // namespace

void TestFaultMatrix::aiTrigger_data()
{
    triggerColumns();
    using namespace nimbekstub;
    QTest::newRow("answered at once") << "at once" << int(ReplyFromWorker) << "" << true;
    QTest::newRow("from the kit's thread") << "" << int(ReplyFromWorker) << "confirm" << true;
    QTest::newRow("synchronous") << "" << int(ReplyInsideCall) << "confirm" << true;
    QTest::newRow("another account") << "" << int(ReplyWrongUser) << "" << false;
    QTest::newRow("failed") << "" << int(ReplyFailureState) << "" << false;
    QTest::newRow("sign-in change") << "sign-in" << -1 << "" << false;
    QTest::newRow("sign-in change while signing")
        << "sign-in signing" << int(ReplyFromWorker) << "confirm" << true;
    QTest::newRow("receiver deleted") << "receiver deleted" << int(ReplyFromWorker) << "close" << true;
    QTest::newRow("consent dialog closed") << "" << int(ReplyFromWorker) << "close" << false;
    QTest::newRow("notified twice") << "twice" << int(ReplyFromWorker) << "close" << true;
    QTest::newRow("notified with nobody waiting") << "nobody" << int(ReplyFromWorker) << "close" << false;
}

void TestFaultMatrix::aiTrigger()
{
    QFETCH(QString, fault);
    QFETCH(int, mode);
    QFETCH(QString, consent);
    QFETCH(bool, ok);
    waitForReminderConfiguration();
    const ContentDlgPlayed played([this](VaneContentDlg *d) { return playConsent(d); });
    if (fault == QLatin1String("nobody")) {
        // Nobody waits: a page's answer now is not the next caller's.
        notifyTips(!ok);
    }
    const ReminderCounts before = prepareReminder(fault, mode, consent);

    auto receiver = std::make_unique<AnswerRecorder>();
    // A second trigger would replace this caller (answering it false): the row ends before the fresh one
    // starts.
    QCOMPARE(trigger(receiver.get(), rowTriggerParams(fault)), fault == QLatin1String("at once"));
    if (fault == QLatin1String("receiver deleted"))
        receiver.reset();
    playReminder(before, fault, consent);
    if (QTest::currentTestFailed())
        return;
    // Neither the dialog nor the signing answers the caller.
    if (receiver)
        QCOMPARE(receiver->answers.size(), 0);

    notifyTips(ok);
    if (fault == QLatin1String("twice"))
        notifyTips(!ok);
    if (receiver && fault != QLatin1String("at once")) {
        QTRY_COMPARE(receiver->answers.size(), 1);
        QCOMPARE(receiver->answers.first().arguments, QVariantList{ok});
    }
    QTest::qWait(100);
    if (receiver)
        QCOMPARE(receiver->answers.size(), fault == QLatin1String("at once") ? 0 : 1);
    if (fault.startsWith(QLatin1String("sign-in")))
        checkNothingForOther();
}

TestFaultMatrix::ReminderCounts TestFaultMatrix::prepareReminder(const QString &fault, int mode,
                                                                 const QString &consent)
{
    kit().setAccepted(gatetest::kUser, "");
    m_consentTitles.clear();
    m_consentConfirm = consent == QLatin1String("confirm");
    const ReminderCounts before{hostsim::vesperActions().size(), hostsim::countLogs(kCertificationStops)};
    // The signing the confirmation sends is held at the kit until the other user has signed in.
    if (fault == QLatin1String("sign-in signing"))
        m_onConsent = [] { kit().setReplyMode(nimbekstub::ReplyHeld); };
    kit().setReplyMode(mode < 0 ? nimbekstub::ReplyHeld : nimbekstub::ReplyMode(mode));
    return before;
}

QVariantMap TestFaultMatrix::rowTriggerParams(const QString &fault)
{
    // Without its position the trigger is not the reminder's: answered at once.
    QVariantMap params = triggerParams();
    if (fault == QLatin1String("at once"))
        params.remove(QStringLiteral("open_position"));
    return params;
}

void TestFaultMatrix::checkNothingForOther()
{
    QVERIFY(gateCacheEmpty(kOtherUser));
    QVERIFY(!lastSigningFor(kOtherUser));
}

void TestFaultMatrix::playReminder(const ReminderCounts &before, const QString &fault, const QString &consent)
{
    if (fault.startsWith(QLatin1String("sign-in"))) {
        if (fault == QLatin1String("sign-in signing"))
            QTRY_COMPARE(m_consentTitles.size(), 1);
        signInOther();
        kit().setReplyMode(nimbekstub::ReplyFromWorker);
        int released = 0;
        QTRY_VERIFY((released += kit().releaseHeld()) > 0);
    }

    // The reminder's course: the dialog, or the flow stopped at its first question.
    if (!consent.isEmpty())
        QTRY_COMPARE(m_consentTitles, QStringList{QStringLiteral("agreement")});
    else if (fault != QLatin1String("at once"))
        QTRY_COMPARE(hostsim::countLogs(kCertificationStops), before.stops + 1);
    if (fault.isEmpty())
        QTRY_COMPARE(hostsim::vesperActions().size(), before.actions + (m_consentConfirm ? 1 : 0));
    // Signed in the name of the user who confirmed, also when another has signed in since.
    if (m_consentConfirm)
        QTRY_VERIFY(lastSigningFor(QString::fromLatin1(gatetest::kUser)));
    QTest::qWait(100);
    if (consent.isEmpty())
        QVERIFY(m_consentTitles.isEmpty());
}

// The kit never answers the first gate question: the watchdog's failure stops the reminder, and the caller
// still waits for the page.
void TestFaultMatrix::aiTriggerKitSilent()
{
    AnswerRecorder receiver;
    triggerKitSilent([&] { QVERIFY(!trigger(&receiver, triggerParams())); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(receiver.answers.size(), 0);
    notifyTips(false);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().arguments, QVariantList{false});
}

void TestFaultMatrix::triggerKitSilent(const std::function<void()> &start)
{
    waitForReminderConfiguration();
    const ContentDlgPlayed played([this](VaneContentDlg *d) { return playConsent(d); });
    m_consentTitles.clear();
    const int stops = hostsim::countLogs(kCertificationStops);
    kit().setReplyMode(nimbekstub::ReplyDropped);
    start();
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    QTRY_COMPARE_WITH_TIMEOUT(hostsim::countLogs(kCertificationStops), stops + 1, 25000);
    QVERIFY(m_consentTitles.isEmpty());
}

// ---- Revocation on the account service.

void TestFaultMatrix::revocation_data()
{
    faultsColumns();
    for (const char *fault :
         {"ok", "down", "404", "500", "malformed", "cut", "closed", "receiver deleted", "sign-in change"})
        QTest::newRow(fault) << fault;
}

void TestFaultMatrix::revocation()
{
    QFETCH(QString, fault);
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "setHasEverRevokedAgreement", Q_ARG(bool, false)));
    const QString origin = hostsim::platformOrigin();
    PlatformAnswer answer = PlatformAnswer::reply(200, kRevokeOk);
    if (fault == QLatin1String("down"))
        hostsim::setDomainUrl(QStringLiteral("account"), QStringLiteral("http://127.0.0.1:1"));
    else if (fault == QLatin1String("sign-in change"))
        answer.hold = true;
    else if (fault != QLatin1String("ok") && fault != QLatin1String("receiver deleted"))
        answer = faultyCanUse(fault);
    hostsim::scriptPlatformAnswer(kDelete, kRevoke, answer);

    auto receiver = std::make_unique<AnswerRecorder>();
    QVERIFY(revoke(QStringLiteral("r-A"), receiver.get()));
    if (fault == QLatin1String("receiver deleted"))
        receiver.reset();
    if (fault == QLatin1String("sign-in change")) {
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        signInOther();
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "setHasEverRevokedAgreement", Q_ARG(bool, false)));
        hostsim::releasePlatformHeld();
    }
    if (receiver) {
        QTRY_COMPARE(receiver->answers.size(), 1);
        const QVariantMap map = receiver->answers.first().arguments.value(0).toMap();
        QCOMPARE(map.value("requestId").toString(), QStringLiteral("r-A"));
        QCOMPARE(map.value("isSuccess").toBool(), fault == QLatin1String("ok") || fault == "sign-in change");
    } else {
        QTRY_COMPARE(hostsim::platformRequestCount() > 0, true);
    }
    QTest::qWait(100);
    if (receiver)
        QCOMPARE(receiver->answers.size(), 1);
    hostsim::setDomainUrl(QStringLiteral("account"), origin);
    // The flag is the revoking user's: the user signed in since has never revoked.
    if (fault == QLatin1String("sign-in change")) {
        bool revoked = true;
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "hasEverRevokedAgreement", Q_RETURN_ARG(bool, revoked)));
        QVERIFY(!revoked);
    }
}

namespace
{
PlatformAnswer heldAnswer(const QByteArray &body)
{
    PlatformAnswer a = PlatformAnswer::reply(200, body);
    a.hold = true;
    return a;
}

PlatformAnswer delayedAnswer(const QByteArray &body, int delayMs)
{
    PlatformAnswer a = PlatformAnswer::reply(200, body);
    a.delayMs = delayMs;
    return a;
}

// A revocation answered once with its own id, and whether it succeeded.
void checkRevocation(const AnswerRecorder &r, const QString &requestId, bool success)
{
    QCOMPARE(r.answers.size(), 1);
    const QVariantMap map = r.answers.first().arguments.value(0).toMap();
    QCOMPARE(map.value("requestId").toString(), requestId);
    QCOMPARE(map.value("isSuccess").toBool(), success);
}
} // namespace

// The real 15 s time-out, its late reply dropped, and the next revocation answered with its own id.
void TestFaultMatrix::revocationTimeout()
{
    hostsim::scriptPlatformAnswer(kDelete, kRevoke, heldAnswer(kRevokeOk));
    AnswerRecorder faulty;
    QVERIFY(revoke(QStringLiteral("r-A"), &faulty));
    QTRY_COMPARE_WITH_TIMEOUT(faulty.answers.size(), 1, 18000);
    checkRevocation(faulty, QStringLiteral("r-A"), false);
    hostsim::scriptPlatformAnswer(kDelete, kRevoke, delayedAnswer(kRevokeOk, 300));
    AnswerRecorder second;
    QVERIFY(revoke(QStringLiteral("r-B"), &second));
    hostsim::releasePlatformHeld();
    QTRY_COMPARE(second.answers.size(), 1);
    QTest::qWait(100);
    QCOMPARE(faulty.answers.size(), 1);
    checkRevocation(second, QStringLiteral("r-B"), true);
}

namespace
{
// The server decides (available, no page) and answers with the check's track id, which must be a number, as
// its reason code.
const QByteArray kAuthDecidedEcho = R"({"result":"ok","msg":"m","data":{"ai_available":true,)"
                                    R"("ai_limited_free":true,"ai_limited_free_user":true,)"
                                    R"("reason_code":${body:track_id}}})";
const QString kTimedOut = QStringLiteral("network error:error code:4,msg:Request timed out");

int reasonCode(const AnswerRecorder &r)
{
    return r.answers.value(0).arguments.value(1).toMap().value(QStringLiteral("reason_code")).toInt();
}
} // namespace

// Every timed queue's fault at once in one process: each caller is answered once, with its own failure when
// its own timer ends, no late reply is taken as another request's answer, and the whole costs about the
// longest timer. Queues that share nothing must not hold each other up.
void TestFaultMatrix::queuesTogether()
{
    // Both check queues: the first never answered, the second answered after its time-out while the third
    // is in flight.
    for (const auto &queue :
         {std::make_pair(kCanUse, kCanUseEcho), std::make_pair(kAuth, kAuthDecidedEcho)}) {
        hostsim::scriptPlatformAnswer(kPost, queue.first, heldAnswer(queue.second));
        hostsim::scriptPlatformAnswer(kPost, queue.first, delayedAnswer(queue.second, 6000));
        hostsim::scriptPlatformAnswer(kPost, queue.first, delayedAnswer(queue.second, 2000));
    }
    hostsim::scriptPlatformAnswer(kDelete, kRevoke, heldAnswer(kRevokeOk));
    const QStringList accessIds{"track-A", "track-B", "track-C"};
    const QStringList serverIds{"2001", "2002", "2003"};
    AnswerRecorder access[3], server[3], revocation, accepted, certification, reader;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i) {
        checkAccess(accessIds[i], &access[i]);
        checkServerAccess(serverIds[i], &server[i]);
    }
    QVERIFY(revoke(QStringLiteral("r-A"), &revocation));
    // The kit's reply mode is taken at each call: one gate question and the read dropped, the other held
    // for a late reply.
    const int calls = kit().callCount();
    kit().setReplyMode(nimbekstub::ReplyDropped);
    const QString acceptedId = queryGate(QStringLiteral("queryIsAcceptedProtocol"), &accepted);
    askPrivacy(m_mgr, QStringLiteral("getPrivacyAgreement"), &reader);
    kit().setReplyMode(nimbekstub::ReplyHeld);
    const QString certificationId = queryGate(QStringLiteral("queryUserCertification"), &certification);
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    QCOMPARE(kit().callCount(), calls + 3);
    const QString code = QStringLiteral("code-together");
    client().setModelFlags(code.toUtf8().constData(), true, false);
    const int requests = client().requestCount();
    client().setReplyMode(ksartoclientstub::ReplyDropped);
    askCotVisible(code);
    client().setReplyMode(ksartoclientstub::ReplyNormal);
    QCOMPARE(client().requestCount(), requests + 1);

    // 3 s: the assistant client's time-out.
    QTRY_COMPARE_WITH_TIMEOUT(m_cot.visible.value(code), 1, 5000);
    QVERIFY(!m_cot.visibleOk.value(code));
    // 5 s a check: the third is sent at 10 s, the second's late reply comes at 11 s, the third's at 12 s.
    QTRY_COMPARE_WITH_TIMEOUT(access[2].answers.size() + server[2].answers.size(), 2, 16000);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(access[i].answers.size(), 1);
        QVERIFY(!access[i].answers.first().arguments.value(0).toBool());
        QCOMPARE(answerMsg(access[i]), kTimedOut);
        QCOMPARE(server[i].answers.size(), 1);
        QVERIFY(!server[i].answers.first().arguments.value(0).toBool());
        QCOMPARE(answerMsg(server[i]), kTimedOut);
    }
    QCOMPARE(answerMsg(access[2]), accessIds[2]);
    QVERIFY(server[2].answers.first().arguments.value(0).toBool());
    QCOMPARE(reasonCode(server[2]), serverIds[2].toInt());
    // 15 s: the revocation's time-out. The held replies of both checks' first requests and of the revocation
    // come in now, the last while the next revocation is in flight.
    QTRY_COMPARE_WITH_TIMEOUT(revocation.answers.size(), 1, 8000);
    checkRevocation(revocation, QStringLiteral("r-A"), false);
    QCOMPARE(hostsim::platformHeldCount(), 3);
    hostsim::scriptPlatformAnswer(kDelete, kRevoke, delayedAnswer(kRevokeOk, 300));
    AnswerRecorder secondRevocation;
    QVERIFY(revoke(QStringLiteral("r-B"), &secondRevocation));
    hostsim::releasePlatformHeld();
    QTRY_COMPARE(secondRevocation.answers.size(), 1);
    checkRevocation(secondRevocation, QStringLiteral("r-B"), true);
    // 20 s: the kit handlers' watchdog answers both gate questions and the read.
    QTRY_COMPARE_WITH_TIMEOUT(accepted.answers.size() + certification.answers.size() + reader.answers.size(),
                              3, 8000);
    for (const auto &gate :
         {std::make_pair(&accepted, acceptedId), std::make_pair(&certification, certificationId)}) {
        QCOMPARE(gate.first->answers.size(), 1);
        QCOMPARE(gate.first->answers.first().requestId(), gate.second);
        QVERIFY(!gate.first->answers.first().isSuccess());
    }
    checkPrivacyAnswer(QStringLiteral("getPrivacyAgreement"), reader, false);
    const qint64 elapsed = clock.elapsed();

    // The held gate reply comes after its watchdog; a fresh question behind it on the kit's thread marks when
    // it has been delivered.
    QCOMPARE(kit().releaseHeld(), 1);
    AnswerRecorder marker;
    const QString markerId = queryGate(QStringLiteral("queryUserCertification"), &marker);
    QTRY_COMPARE(marker.answers.size(), 1);
    QCOMPARE(marker.answers.first().requestId(), markerId);
    QVERIFY(marker.answers.first().isSuccess());
    for (const AnswerRecorder *r : {&access[0], &access[1], &access[2], &server[0], &server[1], &server[2],
                                    &revocation, &secondRevocation, &accepted, &certification, &reader})
        QCOMPARE(r->answers.size(), 1);
    QCOMPARE(answerMsg(access[2]), accessIds[2]);
    QCOMPARE(reasonCode(server[2]), serverIds[2].toInt());
    QCOMPARE(m_cot.visible.value(code), 1);
    qInfo("all timed queues answered after %lld ms", elapsed);
}

// ---- The reasoning-display questions through the assistant client.

void TestFaultMatrix::cotQuestions_data()
{
    QTest::addColumn<QString>("question"); // "visible" or "global"
    QTest::addColumn<int>("mode");         // the client's reply, or -1 for a sign-in change while held
    QTest::addColumn<QByteArray>("data");  // the scripted answer's "data"; "%1" is the row's code
    QTest::addColumn<QString>("answer");   // "ok" or "failed"

    using namespace ksartoclientstub;
    const QByteArray none;
    const QByteArray otherCode =
        R"({"available_models":[{"intention_code":["other"],"has_reasoning_model":true}]})";
    const QByteArray emptyFirst =
        R"({"available_models":[{},{"intention_code":["%1"],"has_reasoning_model":true}]})";
    for (const char *question : {"visible", "global"}) {
        const QString q = QString::fromLatin1(question);
        const bool visible = q == QLatin1String("visible");
        QTest::newRow(qPrintable(q + ": answered")) << q << int(ReplyNormal) << none << "ok";
        QTest::newRow(qPrintable(q + ": dropped")) << q << int(ReplyDropped) << none << "failed";
        QTest::newRow(qPrintable(q + ": error code")) << q << int(ReplyErrorCode) << none << "failed";
        QTest::newRow(qPrintable(q + ": data not JSON")) << q << int(ReplyDataNotJson) << none << "failed";
        QTest::newRow(qPrintable(q + ": cut data"))
            << q << int(ReplyScriptedData) << QByteArray(R"({"available_models":[{"intention)") << "failed";
        QTest::newRow(qPrintable(q + ": another code only"))
            << q << int(ReplyScriptedData) << otherCode << (visible ? "failed" : "ok");
        QTest::newRow(qPrintable(q + ": empty model first"))
            << q << int(ReplyScriptedData) << emptyFirst << "failed";
        QTest::newRow(qPrintable(q + ": sign-in change")) << q << -1 << none << "failed";
    }
}

void TestFaultMatrix::cotQuestions()
{
    QFETCH(QString, question);
    QFETCH(int, mode);
    QFETCH(QByteArray, data);
    QFETCH(QString, answer);

    const bool visible = question == QLatin1String("visible");
    const QString code = QStringLiteral("code-%1").arg(QTest::currentDataTag());
    client().setModelFlags(code.toUtf8().constData(), true, false);
    client().setScriptedData(
        QString::fromLatin1(data).replace(QLatin1String("%1"), code).toUtf8().constData());
    // The login notice of the same user clears the store's model flags and registrations; the global
    // question asks only for registered codes.
    hostsim::notifyLoginChanged();
    if (!visible)
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "insertCotStatusMgrKeys", Q_ARG(QString, "zel"),
                                          Q_ARG(QString, "key-" + code), Q_ARG(QString, code)));
    client().setReplyMode(mode < 0 ? ksartoclientstub::ReplyHeld : ksartoclientstub::ReplyMode(mode));
    const int requests = client().requestCount();
    const int has = m_cot.has;
    const int unnamed = m_cot.visible.value(QString());
    if (visible)
        askCotVisible(code);
    else
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "getGlobalCotSwitchVisibleAsync"));
    QCOMPARE(client().requestCount(), requests + 1);
    if (mode < 0) {
        signInOther();
        QCOMPARE(client().releaseHeld(), 1);
    }
    if (visible) {
        QTRY_COMPARE_WITH_TIMEOUT(m_cot.visible.value(code), 1, 5000);
        QCOMPARE(m_cot.visibleOk.value(code), answer == QLatin1String("ok"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(m_cot.has, has + 1, 5000);
    }
    QTest::qWait(100);
    // Each caller's answer names its own code.
    QCOMPARE(m_cot.visible.value(code), visible ? 1 : 0);
    QCOMPARE(m_cot.visible.value(QString()), unnamed);
    QCOMPARE(m_cot.has, visible ? has : has + 1);
    // Flags of a failed or foreign answer are not kept: the next question asks again.
    if (answer != QLatin1String("ok") && visible) {
        client().setReplyMode(ksartoclientstub::ReplyNormal);
        askCotVisible(code);
        QCOMPARE(client().requestCount(), requests + 2);
        QTRY_COMPARE(m_cot.visible.value(code), 2);
    }
    hostsim::notifyLoginChanged();
}

// ---- The agreement and real-name dialogs, closed while their request or page is in flight.

void TestFaultMatrix::showGateDialog(const QString &dialog, QObject *receiver)
{
    QString requestId;
    if (dialog == QLatin1String("KProtocolWidget")) {
        kit().setReplyMode(nimbekstub::ReplyHeld);
        QVERIFY(QMetaObject::invokeMethod(
            m_mgr, "showProtocolWidget", Q_RETURN_ARG(QString, requestId), Q_ARG(QWidget *, nullptr),
            Q_ARG(QString, "matrix"), Q_ARG(QObject *, receiver), Q_ARG(QString, kSlot), Q_ARG(bool, false)));
    } else {
        hostsim::setDomainUrl(QStringLiteral("account"), QStringLiteral("https://account.zel.test"));
        hostsim::setAccountUrl(QStringLiteral("https://account.zel.test"));
        hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Held, QString(), 200});
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "showCertificationWidget", Q_RETURN_ARG(QString, requestId),
                                          Q_ARG(QString, "matrix"), Q_ARG(QObject *, receiver),
                                          Q_ARG(QString, kSlot)));
    }
    QVERIFY(!requestId.isEmpty());
}

void TestFaultMatrix::confirmAgreement(QWidget *dialog)
{
    const int calls = kit().callCount();
    dialog->findChild<QCheckBox *>()->setChecked(true);
    for (VaneButton *button : dialog->findChildren<VaneButton *>())
        if (hostsim::themeClass(button) == QLatin1String("KProtocolWidget_ConfirmBtn"))
            button->click();
    // The agree request is with the kit, held.
    QVERIFY(kit().callCount() > calls);
}

void TestFaultMatrix::dialogsClosedMidFlow_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("deleteReceiver");
    QTest::newRow("agreement, agree request held") << "KProtocolWidget" << false;
    QTest::newRow("agreement, receiver deleted") << "KProtocolWidget" << true;
    QTest::newRow("real name, page load held") << "KUserCertificationWidget" << false;
    QTest::newRow("real name, receiver deleted") << "KUserCertificationWidget" << true;
}

void TestFaultMatrix::dialogsClosedMidFlow()
{
    QFETCH(QString, dialog);
    QFETCH(bool, deleteReceiver);
    auto receiver = std::make_unique<AnswerRecorder>();
    showGateDialog(dialog, receiver.get());
    const QList<QWidget *> found = topLevels(dialog.toLatin1().constData());
    QCOMPARE(found.size(), 1);
    QPointer<QWidget> widget = found.first();
    if (dialog == QLatin1String("KProtocolWidget")) {
        confirmAgreement(widget);
    } else {
        QCOMPARE(hostsim::webContainers().size(), 1);
    }
    if (deleteReceiver)
        receiver.reset();
    widget->close();
    QTRY_VERIFY(widget.isNull());
    QTest::qWait(100);
    if (dialog != QLatin1String("KProtocolWidget"))
        hostsim::pointDomainAtPlatform(QStringLiteral("account"));
    if (receiver) {
        QTRY_COMPARE(receiver->answers.size(), 1);
        QVERIFY(!receiver->answers.first().isSuccess() || !receiver->answers.first().value());
    }
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    kit().releaseHeld();
    QTest::qWait(100);
    if (receiver)
        QCOMPARE(receiver->answers.size(), 1);
}

// ---- The assistant's download: answered only on its own loader's success.

void TestFaultMatrix::pluginDownload_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("answers");
    QTest::newRow("load fails, then succeeds") << "fail" << 1;
    QTest::newRow("loading dialog closed") << "close" << 0;
    QTest::newRow("receiver deleted") << "gone" << 0;
}

void TestFaultMatrix::pluginDownload()
{
    QFETCH(QString, fault);
    QFETCH(int, answers);
    const QString plugin = QString::fromLatin1(kTaskPanelPlugin);
    hostsim::setPluginState(plugin, 0);
    hostsim::LoaderScript manual;
    manual.stepMs = -1;
    hostsim::setLoaderScript(plugin, manual);
    auto receiver = std::make_unique<AnswerRecorder>();
    bool atOnce = true;
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "downloadSartoPlugin", Q_RETURN_ARG(bool, atOnce),
                                      Q_ARG(QObject *, receiver.get()), Q_ARG(QString, kSlot)));
    QVERIFY(!atOnce);
    QList<QWidget *> dialogs = topLevels("KPlugnLoadWidget");
    QCOMPARE(dialogs.size(), 1);
    QPointer<QWidget> dialog = dialogs.first();
    if (fault == QLatin1String("fail")) {
        hostsim::emitLoaderFailed(plugin);
        QTest::qWait(100);
        QCOMPARE(receiver->answers.size(), 0);
    } else if (fault == QLatin1String("close")) {
        dialog->close();
    } else {
        receiver.reset();
    }
    hostsim::emitLoaderSuccess(plugin);
    QTest::qWait(200);
    if (receiver) {
        QTRY_COMPARE(receiver->answers.size(), answers);
        QTest::qWait(100);
        QCOMPARE(receiver->answers.size(), answers);
    }
    if (dialog)
        dialog->close();
    hostsim::setPluginState(plugin, 0);
}

// ---- The host unloads the add-in with a request of every caller in flight, then loads it again.

void TestFaultMatrix::unloadInFlightAndReload()
{
    kit().setReplyMode(nimbekstub::ReplyHeld);
    client().setReplyMode(ksartoclientstub::ReplyHeld);
    PlatformAnswer held = PlatformAnswer::reply(200, kCanUseEcho);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    PlatformAnswer heldRevoke = PlatformAnswer::reply(200, kRevokeOk);
    heldRevoke.hold = true;
    hostsim::scriptPlatformAnswer(kDelete, kRevoke, heldRevoke);

    AnswerRecorder accepted, certification, access, revocation, tips;
    waitForReminderConfiguration();
    // Its first gate question held in the kit.
    QVERIFY(!trigger(&tips, triggerParams()));
    QVERIFY(!queryGate(QStringLiteral("queryIsAcceptedProtocol"), &accepted).isEmpty());
    QVERIFY(!queryGate(QStringLiteral("queryUserCertification"), &certification).isEmpty());
    checkAccess(QStringLiteral("track-A"), &access);
    QVERIFY(revoke(QStringLiteral("r-A"), &revocation));
    client().setModelFlags("code-unload", true, false);
    askCotVisible(QStringLiteral("code-unload"));
    QTRY_COMPARE(hostsim::platformHeldCount(), 2);
    const int cotBefore = m_cot.visible.value(QStringLiteral("code-unload"));

    QVERIFY(m_library.unload());
    QVERIFY(m_mgr.isNull());
    hostsim::releasePlatformHeld();
    kit().releaseHeld();
    client().releaseHeld();
    QTest::qWait(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (AnswerRecorder *r : {&accepted, &certification, &access, &revocation, &tips})
        QCOMPARE(r->answers.size(), 0);
    QCOMPARE(m_cot.visible.value(QStringLiteral("code-unload")), cotBefore);

    init();
    QVERIFY2(load(), qPrintable(m_library.errorString()));
    // cleanup() asks each queue afresh of the second load.
}

// ---- The same callers as a page reaches them: the library's own extension object in the simulated core.

namespace
{
const QString kAccessEvent = QStringLiteral("event.sartoentry.checkaiaccess");
const QString kCotEvent = QStringLiteral("event.sartoentry.cotvisible");
const QString kPageTrack = QStringLiteral("page-track");

QJsonObject fn(const QString &name)
{
    return QJsonObject{{"function", name}};
}

QList<QJsonValue> callsOf(const QString &callback)
{
    QList<QJsonValue> found;
    for (const hostsim::JsCallbackCall &c : hostsim::jsCallbackCalls())
        if (c.callback == callback)
            found.append(c.args.value(0));
    return found;
}

int firedCount(const QString &event)
{
    int n = 0;
    for (const hostsim::JsFiredEvent &e : hostsim::jsFiredEvents())
        n += e.name == event;
    return n;
}

HRESULT pageCall(const TestFaultMatrix::Page &page, const QString &name, const QList<QJsonValue> &args)
{
    return hostsim::jsInvoke(page.object, page.context, name, args);
}

QJsonObject pageCheckParams()
{
    return QJsonObject{{"product_name", "writer"}, {"intention_code", "ic"}, {"track_id", kPageTrack}};
}

// The row's fault on one platform endpoint: "down" points the domain at a closed port, a closing page and a
// sign-in change hold the answer, a late one comes after the time-out.
void scriptPageFault(const QString &fault, const QByteArray &method, const QByteArray &path,
                     const QByteArray &body, const QString &domain)
{
    PlatformAnswer a = PlatformAnswer::reply(200, body);
    if (fault == QLatin1String("down")) {
        hostsim::setDomainUrl(domain, QStringLiteral("http://127.0.0.1:1"));
        return;
    }
    if (fault == QLatin1String("page closed") || fault == QLatin1String("sign-in change") ||
        fault == QLatin1String("held"))
        a.hold = true;
    else if (fault == QLatin1String("late"))
        a.delayMs = 6000;
    else if (fault == QLatin1String("cut"))
        a = PlatformAnswer::cut(body, 10);
    else if (fault != QLatin1String("answered"))
        a = faultyCanUse(fault);
    hostsim::scriptPlatformAnswer(method, path, a);
}

QJsonObject parsedText(const QJsonValue &value)
{
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}
} // namespace

TestFaultMatrix::Page TestFaultMatrix::openPage()
{
    Page page;
    auto get = reinterpret_cast<void *(*)()>(m_library.resolve("GetExtensionJsApiObj"));
    auto factory = get ? reinterpret_cast<HRESULT (*)(void *, void *)>(get()) : nullptr;
    if (!factory || factory(nullptr, nullptr) != S_OK || hostsim::jsRegisteredObjects().isEmpty())
        return page;
    page.object = hostsim::jsRegisteredObjects().last().object;
    if (page.object->getMethodTable(nullptr, nullptr) != S_OK || page.object->attachEventHost() != S_OK)
        return page;
    page.context = JsCallContext{1000 + m_pages, 1};
    page.open = true;
    return page;
}

void TestFaultMatrix::closePage(Page &page)
{
    if (page.open)
        hostsim::closeJsPage(page.context, page.object);
    page.open = false;
    QCOMPARE(hostsim::jsViolations(), QStringList());
}

void TestFaultMatrix::pageAnswer(Page &page, const QString &callback, QJsonValue *answer, int timeoutMs)
{
    if (page.open)
        QTRY_COMPARE_WITH_TIMEOUT(callsOf(callback).size(), 1, timeoutMs);
    QTest::qWait(200);
    QCOMPARE(callsOf(callback).size(), page.open ? 1 : 0);
    if (answer)
        *answer = callsOf(callback).value(0);
}

void TestFaultMatrix::finishPage(Page &page, const QString &callback)
{
    closePage(page);
    QVERIFY(hostsim::jsCallbackReferences(callback) <= 0);
    // A page's object keeps the add-in loaded past the application: the row's network toast goes now.
    for (QWidget *toast : topLevels("VaneToastWidget"))
        toast->close();
    QTRY_VERIFY(topLevels("VaneToastWidget").isEmpty());
}

void TestFaultMatrix::closeWhilePlatformHolds(Page &page)
{
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    closePage(page);
    hostsim::releasePlatformHeld();
}

void TestFaultMatrix::askPageAccess(const Page &page, const QString &callback)
{
    QCOMPARE(pageCall(page, QStringLiteral("addCheckAIAccessListener"), {fn(callback)}), S_OK);
    QCOMPARE(pageCall(page, QStringLiteral("checkAIAccess"), {pageCheckParams()}), S_OK);
}

void TestFaultMatrix::askPageServer(const Page &page, const QString &callback)
{
    QCOMPARE(pageCall(page, QStringLiteral("checkAIServerAccess"), {pageCheckParams(), fn(callback)}), S_OK);
}

void TestFaultMatrix::askPagePrivacy(const Page &page, const QString &method, const QString &callback)
{
    const QJsonObject protocols{{"protocols", QJsonArray{"zel_ai_service", "zel_ai_service_privacy"}}};
    QCOMPARE(pageCall(page, method, {protocols, fn(callback)}), S_OK);
}

void TestFaultMatrix::askPageRevoke(const Page &page, const QString &callback)
{
    QCOMPARE(pageCall(page, QStringLiteral("revokeUserAgreements"),
                      {QJsonObject{{"agreementIds", QJsonArray{"201"}}}, fn(callback)}),
             S_OK);
}

// The access check answers as the checkaiaccess event at its page, once; a page that has closed hears
// nothing, and its answer is no other page's.
void TestFaultMatrix::pageAccessCheck_data()
{
    faultsColumns();
    for (const char *fault : {"answered", "down", "404", "500", "malformed", "cut", "closed", "page closed"})
        QTest::newRow(fault) << fault;
}

void TestFaultMatrix::pageAccessCheck()
{
    QFETCH(QString, fault);
    const QString origin = hostsim::platformOrigin();
    scriptPageFault(fault, kPost, kCanUse, kCanUseEcho, QStringLiteral("quorelink"));
    Page page = openPage();
    QVERIFY(page.open);
    const QString callback = newCallback();
    const int fired = firedCount(kAccessEvent);
    askPageAccess(page, callback);
    if (fault == QLatin1String("page closed")) {
        closeWhilePlatformHolds(page);
        // Asked after it, answered after it: by then the closed page's check has had its answer.
        Page other = openPage();
        QVERIFY(other.open);
        const QString otherCallback = newCallback();
        askPageAccess(other, otherCallback);
        QTRY_COMPARE(callsOf(otherCallback).size(), 1);
        QCOMPARE(callsOf(otherCallback).first().toObject().value("result").toObject().value("msg").toString(),
                 kPageTrack);
        finishPage(other, otherCallback);
    }
    QTRY_COMPARE(firedCount(kAccessEvent), fired + 1);
    QJsonValue answer;
    pageAnswer(page, callback, &answer);
    hostsim::setDomainUrl(QStringLiteral("quorelink"), origin);
    QCOMPARE(firedCount(kAccessEvent), fired + 1);
    if (page.open) {
        const QJsonObject result = answer.toObject().value("result").toObject();
        QCOMPARE(result.value("msg").toString() == kPageTrack, fault == QLatin1String("answered"));
        QCOMPARE(result.value("ai_available").toBool(), false);
    }
    finishPage(page, callback);
}

// The server check answers its page callback with the decision and the local check's answer it handed over
// to.
void TestFaultMatrix::pageServerAccess_data()
{
    faultsColumns();
    QTest::addColumn<bool>("handOver");
    for (const char *fault : {"answered", "404", "500", "cut", "closed", "page closed"})
        QTest::newRow(fault) << fault << true;
    QTest::newRow("malformed") << "malformed" << false;
}

void TestFaultMatrix::pageServerAccess()
{
    QFETCH(QString, fault);
    QFETCH(bool, handOver);
    scriptPageFault(fault, kPost, kAuth, kAuthHandOver, QString());
    Page page = openPage();
    QVERIFY(page.open);
    const QString callback = newCallback();
    askPageServer(page, callback);
    if (fault == QLatin1String("page closed"))
        closeWhilePlatformHolds(page);
    QJsonValue answer;
    pageAnswer(page, callback, &answer);
    if (page.open) {
        const QJsonObject data = answer.toObject().value("data").toObject();
        QCOMPARE(data.value("params").toObject().value("msg").toString() == kPageTrack, handOver);
        if (!handOver)
            QVERIFY(!data.value("result").toBool());
    }
    finishPage(page, callback);
}

// The agreement read and signature through the kit, answered to the page callback each passed.
void TestFaultMatrix::pagePrivacy_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("fault");
    for (const char *method : {"getPrivacyAgreement", "signPrivacyAgreement"})
        for (const char *fault : {"answered", "failed", "another account", "sign-in change", "page closed"})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(method, fault))) << method << fault;
}

void TestFaultMatrix::pagePrivacy()
{
    QFETCH(QString, method);
    QFETCH(QString, fault);
    if (fault == QLatin1String("failed"))
        kit().setReplyMode(nimbekstub::ReplyBadResultData);
    else if (fault == QLatin1String("another account"))
        kit().setReplyMode(nimbekstub::ReplyWrongUser);
    else if (fault == QLatin1String("page closed") || fault == QLatin1String("sign-in change"))
        kit().setReplyMode(nimbekstub::ReplyHeld);
    Page page = openPage();
    QVERIFY(page.open);
    const QString callback = newCallback();
    const int calls = kit().callCount();
    askPagePrivacy(page, method, callback);
    if (fault == QLatin1String("page closed") || fault == QLatin1String("sign-in change")) {
        QTRY_VERIFY(kit().callCount() > calls);
        if (fault == QLatin1String("page closed"))
            closePage(page);
        else
            signInOther();
        kit().setReplyMode(nimbekstub::ReplyFromWorker);
        kit().releaseHeld();
    }
    QJsonValue answer;
    pageAnswer(page, callback, &answer);
    if (page.open) {
        const bool ok = fault == QLatin1String("answered");
        const QJsonValue result = answer.toObject().value("result");
        if (method == QLatin1String("signPrivacyAgreement"))
            QCOMPARE(result.toString(), ok ? QStringLiteral("ok") : QStringLiteral("failed"));
        else
            QCOMPARE(result.toObject().contains("zel_ai_service"), ok);
    }
    finishPage(page, callback);
}

// The revocation answers the page callback of its own request, once, and stores its flag for the user who
// revoked.
void TestFaultMatrix::pageRevocation_data()
{
    faultsColumns();
    for (const char *fault : {"answered", "down", "404", "500", "malformed", "cut", "closed",
                              "sign-in change", "page closed", "another page closed"})
        QTest::newRow(fault) << fault;
}

void TestFaultMatrix::pageRevocation()
{
    QFETCH(QString, fault);
    // Another page revokes too and closes before its answer: only what came through its object goes.
    const bool otherCloses = fault == QLatin1String("another page closed");
    if (otherCloses)
        fault = QStringLiteral("answered");
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "setHasEverRevokedAgreement", Q_ARG(bool, false)));
    const QString origin = hostsim::platformOrigin();
    scriptPageFault(fault, kDelete, kRevoke, kRevokeOk, QStringLiteral("account"));
    Page page = openPage();
    QVERIFY(page.open);
    const QString callback = newCallback();
    askPageRevoke(page, callback);
    const QString otherCallback = newCallback();
    if (otherCloses) {
        Page other = openPage();
        QVERIFY(other.open);
        askPageRevoke(other, otherCallback);
        closePage(other);
    }
    if (fault == QLatin1String("page closed"))
        closeWhilePlatformHolds(page);
    if (fault == QLatin1String("sign-in change")) {
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        signInOther();
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "setHasEverRevokedAgreement", Q_ARG(bool, false)));
        hostsim::releasePlatformHeld();
    }
    QJsonValue answer;
    pageAnswer(page, callback, &answer);
    hostsim::setDomainUrl(QStringLiteral("account"), origin);
    if (page.open) {
        QVERIFY(!answer.toObject().contains("requestId"));
        QCOMPARE(answer.toObject().value("isSuccess").toBool(),
                 fault == QLatin1String("answered") || fault == QLatin1String("sign-in change"));
    }
    if (fault == QLatin1String("sign-in change")) {
        bool revoked = true;
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "hasEverRevokedAgreement", Q_RETURN_ARG(bool, revoked)));
        QVERIFY(!revoked);
    }
    QVERIFY(callsOf(otherCallback).isEmpty());
    QVERIFY(hostsim::jsCallbackReferences(otherCallback) <= 0);
    finishPage(page, callback);
}

// The reasoning-display question answers as the cotvisible event to its page, once; the answer of a page
// that has closed reaches nobody.
void TestFaultMatrix::pageCotVisible_data()
{
    QTest::addColumn<int>("mode"); // the client's reply; held for a sign-in change or a closing page
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("named"); // the answer names the row's code
    using namespace ksartoclientstub;
    QTest::newRow("answered") << int(ReplyNormal) << "" << true;
    QTest::newRow("dropped") << int(ReplyDropped) << "" << true;
    // A failed reply answers the page with the code it asked for.
    QTest::newRow("error code") << int(ReplyErrorCode) << "" << true;
    QTest::newRow("data not JSON") << int(ReplyDataNotJson) << "" << true;
    QTest::newRow("sign-in change") << int(ReplyHeld) << "sign-in change" << true;
    QTest::newRow("page closed") << int(ReplyHeld) << "page closed" << true;
}

void TestFaultMatrix::pageCotVisible()
{
    QFETCH(int, mode);
    QFETCH(QString, fault);
    QFETCH(bool, named);
    const QString code = QStringLiteral("page-code-%1").arg(QTest::currentDataTag());
    client().setModelFlags(code.toUtf8().constData(), true, false);
    hostsim::notifyLoginChanged();
    client().setReplyMode(ksartoclientstub::ReplyMode(mode));
    Page page = openPage();
    QVERIFY(page.open);
    const QString callback = newCallback();
    const int fired = firedCount(kCotEvent);
    const int requests = client().requestCount();
    QCOMPARE(pageCall(page, QStringLiteral("addCotVisibleListener"), {fn(callback)}), S_OK);
    QCOMPARE(pageCall(page, QStringLiteral("getCotVisible"), {"zel", "zel-zel-pc", code}), S_OK);
    QTRY_COMPARE(client().requestCount(), requests + 1);
    const int parsed = hostsim::countLogs(QStringLiteral("intention_code:%1,").arg(code));
    if (!fault.isEmpty()) {
        if (fault == QLatin1String("page closed"))
            closePage(page);
        else
            signInOther();
        QCOMPARE(client().releaseHeld(), 1);
    }
    if (page.open)
        QTRY_COMPARE_WITH_TIMEOUT(firedCount(kCotEvent), fired + 1, 5000);
    else
        QTRY_COMPARE(hostsim::countLogs(QStringLiteral("intention_code:%1,").arg(code)), parsed + 1);
    QJsonValue answer;
    pageAnswer(page, callback, &answer);
    QCOMPARE(firedCount(kCotEvent), fired + (page.open ? 1 : 0));
    if (page.open) {
        const QJsonObject result = parsedText(answer);
        QCOMPARE(result.value("intention_code").toString(), named ? code : QString());
        QCOMPARE(result.value("bOK").toBool(), fault.isEmpty() && mode == ksartoclientstub::ReplyNormal);
    }
    finishPage(page, callback);
    hostsim::notifyLoginChanged();
}

// The real time-outs on the page path: never answered or answered late, the page's callback or event once
// with the failure, and the late reply nobody's answer.
void TestFaultMatrix::pageTimeouts_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("access-late") << "access"
                                 << "late" << 8000;
    QTest::newRow("server-late") << "server"
                                 << "late" << 8000;
    QTest::newRow("revocation-never-answered") << "revocation"
                                               << "held" << 18000;
    QTest::newRow("sign-kit-silent") << "sign"
                                     << "dropped" << 25000;
}

void TestFaultMatrix::pageTimeouts()
{
    QFETCH(QString, caller);
    QFETCH(QString, fault);
    QFETCH(int, timeoutMs);
    Page page = openPage();
    QVERIFY(page.open);
    const QString callback = newCallback();
    if (caller == QLatin1String("access")) {
        scriptPageFault(fault, kPost, kCanUse, kCanUseEcho, QString());
        askPageAccess(page, callback);
    } else if (caller == QLatin1String("server")) {
        scriptPageFault(fault, kPost, kAuth, kAuthHandOver, QString());
        askPageServer(page, callback);
    } else if (caller == QLatin1String("revocation")) {
        scriptPageFault(fault, kDelete, kRevoke, kRevokeOk, QString());
        askPageRevoke(page, callback);
    } else {
        kit().setReplyMode(nimbekstub::ReplyDropped);
        askPagePrivacy(page, QStringLiteral("signPrivacyAgreement"), callback);
        kit().setReplyMode(nimbekstub::ReplyFromWorker);
    }
    QJsonValue answer;
    pageAnswer(page, callback, &answer, timeoutMs);
    const QJsonObject object = answer.toObject();
    if (caller == QLatin1String("access"))
        QVERIFY(object.value("result").toObject().value("msg").toString() != kPageTrack);
    else if (caller == QLatin1String("revocation"))
        QVERIFY(!object.value("isSuccess").toBool());
    else if (caller == QLatin1String("sign"))
        QCOMPARE(object.value("result").toString(), QStringLiteral("failed"));
    hostsim::releasePlatformHeld();
    lateAnswersLanded();
    QCOMPARE(callsOf(callback).size(), 1);
    finishPage(page, callback);
}

// The reminder's trigger from a page: the handle answers at once, or later with the event at the page that
// asked, when the host's page has called notifyAiTipsResult.
namespace
{
const QString kTipsEvent = QStringLiteral("event.sartoentry.handleuseraitrigger");
} // namespace

bool TestFaultMatrix::askPageTrigger(const Page &page, const QString &callback, const QVariantMap &params)
{
    QJsonValue result;
    [&] {
        QCOMPARE(pageCall(page, QStringLiteral("addHandleUserAitriggerListener"), {fn(callback)}), S_OK);
        QCOMPARE(hostsim::jsInvoke(page.object, page.context, QStringLiteral("handleUserAitrigger"),
                                   {QJsonObject::fromVariantMap(params)}, &result),
                 S_OK);
    }();
    return parsedText(result.toObject().value("result")).value("continue").toBool(true);
}

void TestFaultMatrix::pageAiTrigger_data()
{
    triggerColumns();
    using namespace nimbekstub;
    QTest::newRow("answered at once") << "at once" << int(ReplyFromWorker) << "" << true;
    QTest::newRow("consent confirmed") << "" << int(ReplyFromWorker) << "confirm" << true;
    // The gate answers inside the page's call: the reminder still runs after it.
    QTest::newRow("synchronous") << "" << int(ReplyInsideCall) << "confirm" << true;
    QTest::newRow("failed") << "" << int(ReplyFailureState) << "" << false;
    QTest::newRow("another account") << "" << int(ReplyWrongUser) << "" << false;
    QTest::newRow("sign-in change") << "sign-in" << -1 << "" << false;
    QTest::newRow("page closed") << "page closed" << int(ReplyFromWorker) << "close" << true;
    QTest::newRow("consent dialog closed") << "" << int(ReplyFromWorker) << "close" << false;
}

void TestFaultMatrix::pageAiTrigger()
{
    QFETCH(QString, fault);
    QFETCH(int, mode);
    QFETCH(QString, consent);
    QFETCH(bool, ok);
    waitForReminderConfiguration();
    const ContentDlgPlayed played([this](VaneContentDlg *d) { return playConsent(d); });
    const ReminderCounts before = prepareReminder(fault, mode, consent);
    Page page = openPage();
    QVERIFY(page.open);
    const QString callback = newCallback();
    const int fired = firedCount(kTipsEvent);
    const bool atOnce = fault == QLatin1String("at once");
    QCOMPARE(askPageTrigger(page, callback, rowTriggerParams(fault)), atOnce);
    playReminder(before, fault, consent);
    if (QTest::currentTestFailed())
        return;
    // Neither the dialog nor the signing answers the page.
    QCOMPARE(firedCount(kTipsEvent), fired);
    if (fault == QLatin1String("page closed"))
        closePage(page);

    notifyTips(ok);
    QJsonValue answer;
    if (atOnce) {
        // Answered by its return: nobody waits for the host's page.
        QTest::qWait(200);
        QCOMPARE(callsOf(callback).size(), 0);
    } else {
        pageAnswer(page, callback, &answer);
        if (page.open)
            QCOMPARE(answer.toObject().value("result").toString(),
                     ok ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // The answer goes to the page that asked: to none once that page has closed.
    QCOMPARE(firedCount(kTipsEvent), fired + (atOnce || !page.open ? 0 : 1));
    if (fault.startsWith(QLatin1String("sign-in")))
        checkNothingForOther();
    finishPage(page, callback);
}

// The kit never answers the trigger's first gate question: the page still waits for the host's page.
void TestFaultMatrix::pageAiTriggerKitSilent()
{
    Page page = openPage();
    QVERIFY(page.open);
    const QString callback = newCallback();
    triggerKitSilent([&] { QVERIFY(!askPageTrigger(page, callback, triggerParams())); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(callsOf(callback).size(), 0);
    notifyTips(false);
    QJsonValue answer;
    pageAnswer(page, callback, &answer);
    QCOMPARE(answer.toObject().value("result").toString(), QStringLiteral("false"));
    finishPage(page, callback);
}

// ---- HTTP replies of a hostile or broken server, and cookies, on each queue that sends HTTP requests.

namespace
{
QByteArray rawHead(const QByteArray &statusLine, const QByteArray &headers)
{
    return statusLine + "\r\n" + headers + "\r\n";
}

QByteArray sized(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
}

// Far over the add-in's cap as whitespace after the answer, which stays a valid JSON document.
QByteArray padded(const QByteArray &body)
{
    return body + QByteArray(3 * 1024 * 1024 / 2, ' ');
}

const QByteArray kCanUseFixed =
    R"({"result":"ok","msg":"server answer","data":{"ai_available":false,"client_action":5}})";
// The server decides: without the fault the answer is "success", never the local check's.
const QByteArray kAuthDecided = R"({"result":"ok","msg":"m","data":{"ai_available":true,)"
                                R"("ai_limited_free":true,"ai_limited_free_user":true,"reason_code":7}})";
const QString kRevokeNoData = QStringLiteral("revokeUserAgreements failed, replyData is null");

QByteArray routeOf(const QString &queue)
{
    return queue == QLatin1String("can-use")        ? kCanUse
           : queue == QLatin1String("server check") ? kAuth
                                                    : kRevoke;
}

QByteArray methodOf(const QString &queue)
{
    return queue == QLatin1String("revocation") ? kDelete : kPost;
}

QByteArray answerBodyOf(const QString &queue)
{
    return queue == QLatin1String("can-use")        ? kCanUseFixed
           : queue == QLatin1String("server check") ? kAuthDecided
                                                    : kRevokeOk;
}

PlatformAnswer hostileAnswer(const QString &queue, const QString &fault)
{
    const QByteArray body = answerBodyOf(queue);
    const QByteArray ok = "HTTP/1.1 200 OK";
    if (fault == QLatin1String("over the cap"))
        return PlatformAnswer::reply(200, padded(body));
    if (fault == QLatin1String("over the cap, still arriving"))
        return PlatformAnswer::rawBytes(rawHead(ok, "Content-Length: 104857600\r\n") + padded(QByteArray()),
                                        true);
    if (fault == QLatin1String("compressed anyway")) {
        const QByteArray deflated = qCompress(padded(body)).mid(4);
        return PlatformAnswer::rawBytes(rawHead(ok, "Content-Encoding: deflate\r\n" + sized(deflated)) +
                                        deflated);
    }
    if (fault == QLatin1String("chunk size unreadable"))
        return PlatformAnswer::rawBytes(rawHead(ok, "Transfer-Encoding: chunked\r\n") +
                                        "3\r\n{\"r\r\nzz\r\n" + body.mid(3) + "\r\n0\r\n\r\n");
    return PlatformAnswer::rawBytes(rawHead("HTTP/1.1 302 Found", "Location: /elsewhere\r\n" + sized(body)) +
                                    body);
}
} // namespace

void TestFaultMatrix::httpReplies_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("msg"); // the start of the answer's message

    const QString tooLarge = QStringLiteral("network error:error code:299,");
    const QString broken = QStringLiteral("network error:error code:399,");
    // A failed reply: the server check hands over to the local check, whose answer names the check. A body
    // compressed though the request asked for none is not inflated: unreadable, it is a refusal.
    const QString handedOver = QStringLiteral("track-A");
    const QList<std::pair<QString, QStringList>> rows{
        {"can-use", {tooLarge, tooLarge, "network error:error code:0,msg:", broken, broken}},
        {"server check",
         {handedOver, handedOver, "network error:error code: 0,msg:", handedOver, handedOver}},
    };
    const QStringList faults{"over the cap", "over the cap, still arriving", "compressed anyway",
                             "chunk size unreadable", "redirect"};
    for (const auto &row : rows) {
        for (int i = 0; i < faults.size(); ++i)
            QTest::newRow(qPrintable(row.first + QLatin1Char('-') + faults.at(i)))
                << row.first << faults.at(i) << row.second.at(i);
    }
    // A revocation fails alike for a cut body and for its time-out: its rows are the faults whose body would
    // have read as a success.
    for (const char *fault : {"over the cap", "compressed anyway", "redirect"})
        QTest::newRow(qPrintable(QStringLiteral("revocation-") + fault))
            << "revocation" << fault << kRevokeNoData;
}

void TestFaultMatrix::askQueue(const QString &queue, const QString &id, AnswerRecorder *receiver)
{
    if (queue == QLatin1String("can-use"))
        checkAccess(id, receiver);
    else if (queue == QLatin1String("server check"))
        checkServerAccess(id, receiver);
    else
        QVERIFY(revoke(id, receiver));
}

// Answered once as a failed reply or the refusal of a body that is not read, and never from what a bigger
// or inflated body, a broken chunk or a redirect's body would have said.
void TestFaultMatrix::httpReplies()
{
    QFETCH(QString, queue);
    QFETCH(QString, fault);
    QFETCH(QString, msg);
    hostsim::scriptPlatformAnswer(methodOf(queue), routeOf(queue), hostileAnswer(queue, fault));
    hostsim::setPlatformDefault(methodOf(queue), "/elsewhere",
                                PlatformAnswer::reply(200, answerBodyOf(queue)));
    hostsim::clearPlatformRequests();
    AnswerRecorder faulty;
    askQueue(queue, QStringLiteral("track-A"), &faulty);
    QTRY_COMPARE_WITH_TIMEOUT(faulty.answers.size(), 1, 10000);
    const QVariantList arguments = faulty.answers.first().arguments;
    const QVariantMap map = arguments.value(arguments.size() - 1).toMap();
    QVERIFY2(map.value("msg").toString().startsWith(msg), qPrintable(map.value("msg").toString()));
    QVERIFY(!(queue == QLatin1String("revocation") ? map.value("isSuccess") : arguments.value(0)).toBool());
    const QList<hostsim::PlatformRequest> sent = hostsim::platformRequests();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first().header("Accept-Encoding"), QByteArray("identity"));
    for (const hostsim::PlatformRequest &r : sent)
        QVERIFY(r.path != "/elsewhere");
    QTRY_COMPARE(hostsim::platformWaitingCount(), 0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(faulty.answers.size(), 1);
}

void TestFaultMatrix::httpReportExcerpt_data()
{
    QTest::addColumn<QString>("queue");
    QTest::newRow("can-use") << "can-use";
    QTest::newRow("server check") << "server check";
}

// A refusal's long message reaches the data collection as an excerpt.
void TestFaultMatrix::httpReportExcerpt()
{
    QFETCH(QString, queue);
    const QString text = QStringLiteral("refused ") + QString(100000, QLatin1Char('r'));
    hostsim::scriptPlatformAnswer(
        kPost, routeOf(queue),
        PlatformAnswer::reply(200, R"({"result":"fail","msg":")" + text.toUtf8() + "\"}"));
    hostsim::clearReports();
    AnswerRecorder faulty;
    askQueue(queue, QStringLiteral("track-A"), &faulty);
    QTRY_COMPARE_WITH_TIMEOUT(faulty.answers.size(), 1, 10000);
    int reasons = 0;
    for (const hostsim::ReportEvent &event : hostsim::reports()) {
        for (const QString &value : event.fields) {
            QVERIFY(value.size() <= 256);
            if (value.contains(QLatin1String("refused rrr"))) {
                ++reasons;
                QCOMPARE(event.fields.value("fail_reason"), value);
            }
        }
    }
    QCOMPARE(reasons, 1);
}

void TestFaultMatrix::httpCookies_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QByteArray>("cookie"); // what the first reply sets
    for (const char *queue : {"can-use", "server check", "revocation"}) {
        for (const char *cookie : {"srv_session=s-1", "zel_sid=sid-A"})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(queue, cookie)))
                << queue << QByteArray(cookie);
    }
}

hostsim::PlatformRequest TestFaultMatrix::requestAfterCookies(const QString &queue, const QByteArray &cookie)
{
    PlatformAnswer setting = PlatformAnswer::reply(200, answerBodyOf(queue));
    setting.headers = {{"Set-Cookie", cookie + "; Path=/"}};
    hostsim::scriptPlatformAnswer(methodOf(queue), routeOf(queue), setting);
    AnswerRecorder first, second;
    askQueue(queue, QStringLiteral("track-A"), &first);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(first.answers.size(), 1, 10000); }();
    signInOther();
    hostsim::clearPlatformRequests();
    askQueue(queue, QStringLiteral("track-B"), &second);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(second.answers.size(), 1, 10000); }();
    for (const hostsim::PlatformRequest &r : hostsim::platformRequests()) {
        if (r.path == routeOf(queue))
            return r;
    }
    return {};
}

namespace
{
int cookieHeaders(const hostsim::PlatformRequest &r)
{
    int count = 0;
    for (const auto &header : r.headers)
        count += header.first.compare("Cookie", Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}
} // namespace

// The request signer is on here: the checks send no cookie at all, the revocation exactly its own two for
// the user signed in now (it has an access manager of its own each time, the checks one for all their
// requests).
void TestFaultMatrix::httpCookies()
{
    QFETCH(QString, queue);
    QFETCH(QByteArray, cookie);
    const hostsim::PlatformRequest r = requestAfterCookies(queue, cookie);
    QCOMPARE(r.path, routeOf(queue));
    if (queue == QLatin1String("revocation")) {
        QCOMPARE(cookieHeaders(r), 1);
        QCOMPARE(r.cookies.size(), 2);
        QCOMPARE(r.cookies.at(0), qMakePair(QByteArray("zel_sid"), kOtherSession.toUtf8()));
        QCOMPARE(r.cookies.at(1).first, QByteArray("csrf"));
        QCOMPARE(r.cookies.at(1).second, r.header("X-CSRFToken"));
    } else {
        QCOMPARE(cookieHeaders(r), 0);
        QCOMPARE(r.header("X-Sim-Signed"), kOtherUser.toUtf8());
    }
}

void TestFaultMatrix::httpCookiesSignerOff_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QByteArray>("cookie");
    for (const char *queue : {"can-use", "server check"}) {
        for (const char *cookie : {"srv_session=s-1", "zel_sid=sid-A"})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(queue, cookie)))
                << queue << QByteArray(cookie);
    }
}

// In a process of its own (the signing switch is read once): the checks' one Cookie header is the session of
// the user signed in now.
void TestFaultMatrix::httpCookiesSignerOff()
{
    QFETCH(QString, queue);
    QFETCH(QByteArray, cookie);
    hostsim::setSettingValue(QStringLiteral("common"), QStringLiteral("usingVrnsidEnabled"), false);
    const hostsim::PlatformRequest r = requestAfterCookies(queue, cookie);
    QCOMPARE(r.path, routeOf(queue));
    QCOMPARE(cookieHeaders(r), 1);
    QCOMPARE(r.header("Cookie"), "zel_sid=" + kOtherSession.toUtf8());
    QVERIFY(!r.hasHeader("X-Sim-Signed"));
}

// ---- The server check across a sign-in change and with callers that overlap.

namespace
{
// Routed to the verification page.
const QByteArray kAuthPage =
    R"({"result":"ok","msg":"m","data":{"ai_available":false,"ai_limited_free":true,)"
    R"("ai_limited_free_user":true,"client_action":0,"check_flow_ext":{"vesper":)"
    R"({"type":"a","a":{"url":"https://vas.zel.test/p"}}}}})";
const QString kAccountChanged =
    QStringLiteral("network error:error code:5,msg:the signed-in account changed");

int platformRequestsTo(const QByteArray &path)
{
    int count = 0;
    for (const hostsim::PlatformRequest &request : hostsim::platformRequests())
        count += request.path == path ? 1 : 0;
    return count;
}

void serverCheckAnswer(const AnswerRecorder &r, bool ok, const QString &msg)
{
    QCOMPARE(r.answers.size(), 1);
    QCOMPARE(r.answers.first().arguments.value(0).toBool(), ok);
    QCOMPARE(answerMsg(r), msg);
}
} // namespace

// A check in flight and one queued behind it, both asked for the signed-in user, then a real sign-in change:
// both fail as a dropped reply, and nothing of the first's answer is acted on for the new user (no hand-over
// to the local check, no page, no ban notice).
void TestFaultMatrix::serverCheckSignInChange_data()
{
    QTest::addColumn<QString>("at"); // "reply": the answer held until the change; "page": the page open
    QTest::addColumn<QString>("change");
    QTest::newRow("reply after another user signed in") << "reply"
                                                        << "sign-in";
    QTest::newRow("reply after sign-out") << "reply"
                                          << "sign-out";
    QTest::newRow("page open, another user signed in") << "page"
                                                       << "sign-in";
    QTest::newRow("page's ban report after the change") << "page report"
                                                        << "sign-in";
}

void TestFaultMatrix::serverCheckSignInChange()
{
    QFETCH(QString, at);
    QFETCH(QString, change);
    hostsim::clearPlatformRequests();
    const int notices = hostsim::banNotices().size();
    PlatformAnswer answer =
        PlatformAnswer::reply(200, at == QLatin1String("reply") ? kAuthHandOver : kAuthPage);
    answer.hold = at == QLatin1String("reply");
    hostsim::scriptPlatformAnswer(kPost, kAuth, answer);
    AnswerRecorder faulty, queued;
    checkServerAccess(QStringLiteral("track-A"), &faulty);
    checkServerAccess(QStringLiteral("track-B"), &queued);
    if (answer.hold)
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    else
        QTRY_COMPARE(visibleTopLevels("KAuthPrivilegeWebWidget").size(), 1);
    if (change == QLatin1String("sign-out")) {
        hostsim::signOut();
        m_otherUser = true;
    } else {
        signInOther();
    }
    if (at == QLatin1String("page report"))
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "notifyCheckAIServerAccessResult", Q_ARG(bool, false),
                                          Q_ARG(QVariantMap, (QVariantMap{{"limit_code", 2}}))));
    hostsim::releasePlatformHeld();
    QTRY_COMPARE(queued.answers.size(), 1);
    lateAnswersLanded();
    serverCheckAnswer(faulty, false, kAccountChanged);
    serverCheckAnswer(queued, false, kAccountChanged);
    QCOMPARE(hostsim::banNotices().size(), notices);
    QCOMPARE(platformRequestsTo(kAuth), 1);
    QCOMPARE(platformRequestsTo(kCanUse), 0);
    QTRY_VERIFY(topLevels("KAuthPrivilegeWebWidget").isEmpty());
}

// Two callers whose checks meet: a page's report and the first check's reply in one turn of the event loop,
// a ban reported while idle and a check asked in the same turn. Each caller gets its own answer once.
void TestFaultMatrix::serverCheckOverlap_data()
{
    QTest::addColumn<QString>("report");
    QTest::newRow("ban report and the reply in one turn") << "ban";
    QTest::newRow("page report and the reply in one turn") << "page";
    QTest::newRow("ban report while idle, then a check") << "idle ban";
}

void TestFaultMatrix::serverCheckOverlap()
{
    QFETCH(QString, report);
    hostsim::clearPlatformRequests();
    hostsim::clearReports();
    const int notices = hostsim::banNotices().size();
    const bool idle = report == QLatin1String("idle ban");
    const QVariantMap pageReport =
        report == QLatin1String("page") ? QVariantMap{{"msg", "page-A"}} : QVariantMap{{"limit_code", 2}};
    const auto notify = [&] {
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "notifyCheckAIServerAccessResult",
                                          Q_ARG(bool, report == QLatin1String("page")),
                                          Q_ARG(QVariantMap, pageReport)));
    };
    auto first = std::make_unique<AnswerRecorder>();
    AnswerRecorder second;
    if (idle) {
        notify();
        checkServerAccess(QStringLiteral("track-B"), &second);
    } else {
        PlatformAnswer held = PlatformAnswer::reply(200, kAuthHandOver);
        held.hold = true;
        hostsim::scriptPlatformAnswer(kPost, kAuth, held);
        checkServerAccess(QStringLiteral("track-A"), first.get());
        checkServerAccess(QStringLiteral("track-B"), &second);
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        notify();
        hostsim::releasePlatformHeld();
    }
    QTRY_COMPARE_WITH_TIMEOUT(second.answers.size(), 1, 10000);
    lateAnswersLanded();
    serverCheckAnswer(second, false, QStringLiteral("track-B"));
    if (idle) {
        QCOMPARE(first->answers.size(), 0);
        // The ban still showed its notice and posted its report, the check its own.
        QCOMPARE(hostsim::banNotices().size(), notices + 1);
        QStringList created;
        for (const hostsim::ReportEvent &event : hostsim::reports()) {
            if (event.name == QLatin1String("ai_createrequest"))
                created.append(event.fields.value("product_name"));
        }
        created.sort();
        QCOMPARE(created, (QStringList{QString(), "writer"}));
        return;
    }
    if (report == QLatin1String("page")) {
        serverCheckAnswer(*first, true, QStringLiteral("page-A"));
        QCOMPARE(hostsim::banNotices().size(), notices);
    } else {
        serverCheckAnswer(*first, false, QStringLiteral("use banned"));
        QCOMPARE(first->answers.first().arguments.value(1).toMap().value("limit_code").toInt(), 2);
        QCOMPARE(hostsim::banNotices().size(), notices + 1);
    }
    QCOMPARE(platformRequestsTo(kAuth), 2);
}

// ---- The reasoning-display stores across a sign-in change.

void TestFaultMatrix::cotSignInChange_data()
{
    QTest::addColumn<QString>("app");
    QTest::newRow("the current application's store") << "zel";
    QTest::newRow("another application's store") << "tix";
}

// What one user's answers made in a store (its model flags, every switch forced on) is not the next user's:
// after a real sign-in change the store asks afresh and the switches are free again.
void TestFaultMatrix::cotSignInChange()
{
    QFETCH(QString, app);
    const QString code = QStringLiteral("signin-code-%1").arg(app);
    client().setModelFlags(code.toUtf8().constData(), true, false);
    hostsim::notifyLoginChanged();
    QVERIFY(QMetaObject::invokeMethod(m_mgr, "insertCotStatusMgrKeys", Q_ARG(QString, app),
                                      Q_ARG(QString, "key-" + code), Q_ARG(QString, code)));
    auto ask = [this, &app, &code] {
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "getCotVisible", Q_ARG(QString, app),
                                          Q_ARG(QString, "zel-zel-pc"), Q_ARG(QString, code)));
    };
    auto status = [this, &app](const char *key) {
        bool on = false;
        QMetaObject::invokeMethod(m_mgr, "getCotStatus", Q_RETURN_ARG(bool, on), Q_ARG(QString, app),
                                  Q_ARG(QString, QString::fromLatin1(key)));
        return on;
    };
    // The first question asks for every registered code too: its only code has only reasoning models, so
    // every switch is forced on.
    int requests = client().requestCount();
    ask();
    QCOMPARE(client().requestCount(), requests + 2);
    QTRY_COMPARE(m_cot.visible.value(code), 1);
    QTRY_COMPARE(client().answeredCount(), requests + 2);
    QTRY_VERIFY(status("all"));
    ask();
    QCOMPARE(m_cot.visible.value(code), 2);
    QCOMPARE(client().requestCount(), requests + 2);

    signInOther();

    QVERIFY(QMetaObject::invokeMethod(m_mgr, "setCotStatus", Q_ARG(QString, app), Q_ARG(QString, "all"),
                                      Q_ARG(bool, false)));
    QVERIFY(!status("all"));
    QVERIFY(!status(qPrintable("key-" + code)));
    requests = client().requestCount();
    ask();
    QCOMPARE(m_cot.visible.value(code), 2);
    QCOMPARE(client().requestCount(), requests + 1);
    QTRY_COMPARE(m_cot.visible.value(code), 3);
    QVERIFY(m_cot.visibleOk.value(code));
}

// ---- The gate's dialog chains across a sign-in change: each caller answered false once, by its own user's
// chain, and the new user's chain answers only its own caller.

void TestFaultMatrix::gateChainsSignInChange_data()
{
    QTest::addColumn<QString>("waitsFor");
    QTest::addColumn<bool>("deleteReceiver");
    QTest::newRow("agreement dialog open") << "agreement" << false;
    QTest::newRow("agreement dialog, agree request held") << "agree held" << false;
    QTest::newRow("agreement dialog, receiver deleted") << "agreement" << true;
    QTest::newRow("real-name dialog, page load held") << "real name" << false;
    QTest::newRow("another process's gate window") << "foreign window" << false;
}

void TestFaultMatrix::gateChainsSignInChange()
{
    QFETCH(QString, waitsFor);
    QFETCH(bool, deleteReceiver);
    QSignalSpy finish(m_mgr, SIGNAL(sigCertificationFinish(bool)));
    auto receiver = std::make_unique<AnswerRecorder>();
    std::unique_ptr<QWidget> foreign;
    if (waitsFor == QLatin1String("foreign window")) {
        foreign = std::make_unique<QWidget>();
        foreign->setProperty("winClassName", QStringLiteral("__#_USER_PROTOCOL_CERTIFICATION_WND_#__"));
        foreign->winId();
        foreign->show();
    }
    const bool realName = waitsFor == QLatin1String("real name");
    showGateDialog(realName ? "KUserCertificationWidget" : "KProtocolWidget", receiver.get());
    const QList<QWidget *> dialogs =
        visibleTopLevels(realName ? "KUserCertificationWidget" : "KProtocolWidget");
    QCOMPARE(dialogs.size(), foreign ? 0 : 1);
    if (waitsFor == QLatin1String("agree held"))
        confirmAgreement(dialogs.first());
    if (deleteReceiver)
        receiver.reset();

    signInOther();
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    kit().releaseHeld();
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(finish.first().value(0).toBool(), false);
    if (receiver) {
        QTRY_COMPARE(receiver->answers.size(), 1);
        QCOMPARE(receiver->answers.first().arguments, QVariantList{false});
    }
    QVERIFY(visibleTopLevels("KProtocolWidget").isEmpty());
    QVERIFY(visibleTopLevels("KUserCertificationWidget").isEmpty());
    foreign.reset();
    if (realName)
        hostsim::pointDomainAtPlatform(QStringLiteral("account"));

    // The new user's own chain ends with its own caller's answer alone.
    AnswerRecorder next;
    showGateDialog("KProtocolWidget", &next);
    const QList<QWidget *> nextDialogs = visibleTopLevels("KProtocolWidget");
    QCOMPARE(nextDialogs.size(), 1);
    nextDialogs.first()->close();
    QTRY_COMPARE(next.answers.size(), 1);
    QCOMPARE(next.answers.first().arguments, QVariantList{false});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(finish.count(), 2);
    if (receiver)
        QCOMPARE(receiver->answers.size(), 1);
    QVERIFY(gateCacheEmpty(kOtherUser));
}

// ---- The AI-tips object's queues across a sign-in change and with overlapping callers: the can-use checks,
// the reminder's trigger and consent, the pages' signings.

namespace
{

// The report events posted for a check, by its track id.
int reportsFor(const QString &trackId)
{
    int n = 0;
    for (const hostsim::ReportEvent &event : hostsim::reports())
        n += event.fields.value(QStringLiteral("track_id")) == trackId;
    return n;
}
} // namespace

void TestFaultMatrix::tipsAccessUserChange_data()
{
    QTest::addColumn<QString>("change"); // "sign-in" of another user or "sign-out"
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("sign-in change, reply in flight") << "sign-in" << kCanUseEcho;
    QTest::newRow("sign-out, reply in flight") << "sign-out" << kCanUseEcho;
    QTest::newRow("sign-in change, the reply bans")
        << "sign-in"
        << QByteArray(R"({"result":"ok","msg":"m","data":{"ai_available":false,"limit_code":3}})");
    QTest::newRow("sign-in change, the reply asks for a login")
        << "sign-in"
        << QByteArray(R"({"result":"ok","msg":"m","data":{"ai_available":false,"client_action":1}})");
}

// A check in flight and one queued behind it, both asked for the user signed in before: each answered once as
// a dropped reply, the queued one never sent, nothing acted on or reported; a check asked after the change is
// the new user's own.
void TestFaultMatrix::tipsAccessUserChange()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, body);
    PlatformAnswer held = PlatformAnswer::reply(200, body);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    hostsim::clearReports();
    const int bans = hostsim::banNotices().size();
    const int logins = hostsim::loginCalls().size();
    const int requests = hostsim::platformRequestCount();
    AnswerRecorder running, queued, after;
    checkAccess(QStringLiteral("track-A"), &running);
    checkAccess(QStringLiteral("track-B"), &queued);
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    changeUser(change);
    checkAccess(QStringLiteral("track-C"), &after);
    hostsim::releasePlatformHeld();
    QTRY_COMPARE_WITH_TIMEOUT(after.answers.size(), 1, 10000);
    lateAnswersLanded();
    for (const AnswerRecorder *r : {&running, &queued}) {
        QCOMPARE(r->answers.size(), 1);
        QVERIFY(!r->answers.first().arguments.value(0).toBool());
        QCOMPARE(answerMsg(*r), kAccountChanged);
    }
    QCOMPARE(answerMsg(after), QStringLiteral("track-C"));
    QCOMPARE(after.answers.size(), 1);
    QCOMPARE(hostsim::platformRequestCount(), requests + 2);
    QCOMPARE(reportsFor(QStringLiteral("track-A")) + reportsFor(QStringLiteral("track-B")), 0);
    QCOMPARE(hostsim::banNotices().size(), bans);
    QCOMPARE(hostsim::loginCalls().size(), logins);
}

void TestFaultMatrix::tipsAccessOverlap_data()
{
    QTest::addColumn<bool>("firstHeld"); // the first reply waits until every check is queued
    QTest::newRow("one receiver, three checks") << false;
    QTest::newRow("one receiver, the first reply held") << true;
}

// One caller asks three times at once: three answers, each its own, in the order asked.
void TestFaultMatrix::tipsAccessOverlap()
{
    QFETCH(bool, firstHeld);
    if (firstHeld)
        hostsim::scriptPlatformAnswer(kPost, kCanUse, heldAnswer(kCanUseEcho));
    AnswerRecorder receiver;
    const QStringList ids{"overlap-1", "overlap-2", "overlap-3"};
    for (const QString &id : ids)
        checkAccess(id, &receiver);
    if (firstHeld) {
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        QCOMPARE(receiver.answers.size(), 0);
        hostsim::releasePlatformHeld();
    }
    QTRY_COMPARE_WITH_TIMEOUT(receiver.answers.size(), 3, 10000);
    lateAnswersLanded();
    QStringList answered;
    for (const AnswerRecorder::Answer &answer : receiver.answers)
        answered.append(answer.arguments.value(1).toMap().value(QStringLiteral("msg")).toString());
    QCOMPARE(answered, ids);
}

void TestFaultMatrix::tipsReminderUserChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("sign-in change while the consent dialog is open") << "sign-in";
    QTest::newRow("sign-out while the consent dialog is open") << "sign-out";
}

// The user confirms a consent dialog shown before another signed in (or everyone signed out): nothing is
// signed for anyone, no button action runs, and the caller waits for the page as after a closed dialog.
void TestFaultMatrix::tipsReminderUserChange()
{
    QFETCH(QString, change);
    waitForReminderConfiguration();
    const ContentDlgPlayed played([this](VaneContentDlg *d) { return playConsent(d); });
    const ReminderCounts before =
        prepareReminder(QString(), nimbekstub::ReplyFromWorker, QStringLiteral("confirm"));
    const QString signedLine = QStringLiteral("KSartoEntryAiTips::onAgreeProtocolRpcComplete");
    const int signings = hostsim::countLogs(signedLine);
    m_onConsent = [this, change] { changeUser(change); };
    AnswerRecorder receiver;
    QVERIFY(!trigger(&receiver, triggerParams()));
    QTRY_COMPARE(m_consentTitles, QStringList{QStringLiteral("agreement")});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(hostsim::vesperActions().size(), before.actions);
    QCOMPARE(hostsim::countLogs(signedLine), signings);
    QVERIFY(!lastSigningFor(QString::fromLatin1(gatetest::kUser)));
    checkNothingForOther();
    QCOMPARE(receiver.answers.size(), 0);
    notifyTips(false);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().arguments, QVariantList{false});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 1);
}

void TestFaultMatrix::tipsReminderOverlap_data()
{
    QTest::addColumn<QString>("overlap");
    QTest::newRow("two triggers") << "triggers";
    QTest::newRow("two pages sign") << "signings";
}

// Two triggers: the first caller is told false at once, the second is the page's; one dialog, one signing.
// Two signings: each caller gets its own signing's result.
void TestFaultMatrix::tipsReminderOverlap()
{
    QFETCH(QString, overlap);
    if (overlap == QLatin1String("signings")) {
        AnswerRecorder unknown, both;
        QVERIFY(QMetaObject::invokeMethod(m_mgr, "signPrivacyAgreement",
                                          Q_ARG(QStringList, QStringList{"zel_unknown"}),
                                          Q_ARG(QObject *, &unknown), Q_ARG(QString, kSlot)));
        askPrivacy(m_mgr, QStringLiteral("signPrivacyAgreement"), &both);
        QTRY_COMPARE(unknown.answers.size(), 1);
        QTRY_COMPARE(both.answers.size(), 1);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        checkPrivacyAnswer(QStringLiteral("signPrivacyAgreement"), unknown, false);
        checkPrivacyAnswer(QStringLiteral("signPrivacyAgreement"), both, true);
        return;
    }
    waitForReminderConfiguration();
    const ContentDlgPlayed played([this](VaneContentDlg *d) { return playConsent(d); });
    const ReminderCounts before =
        prepareReminder(QString(), nimbekstub::ReplyFromWorker, QStringLiteral("confirm"));
    AnswerRecorder first, second;
    QVERIFY(!trigger(&first, triggerParams()));
    QVERIFY(!trigger(&second, triggerParams()));
    QTRY_COMPARE(first.answers.size(), 1);
    QCOMPARE(first.answers.first().arguments, QVariantList{false});
    QTRY_COMPARE(m_consentTitles, QStringList{QStringLiteral("agreement")});
    QTRY_VERIFY(lastSigningFor(QString::fromLatin1(gatetest::kUser)));
    QTRY_COMPARE(hostsim::vesperActions().size(), before.actions + 1);
    notifyTips(true);
    QTRY_COMPARE(second.answers.size(), 1);
    QCOMPARE(second.answers.first().arguments, QVariantList{true});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(first.answers.size(), 1);
    QCOMPARE(second.answers.size(), 1);
    QCOMPARE(m_consentTitles.size(), 1);
}

// ---- Two pages at once: each call answered later is answered to the page that made it, once, with its own
// answer; the other page hears nothing of it.

void TestFaultMatrix::pagesTwoAtOnce_data()
{
    QTest::addColumn<QString>("method");
    for (const char *method : {"checkAIAccess", "checkAIServerAccess", "getPrivacyAgreement",
                               "revokeUserAgreements", "getCotVisible", "handleUserAitrigger"})
        QTest::newRow(method) << method;
}

void TestFaultMatrix::pagesTwoAtOnce()
{
    QFETCH(QString, method);
    Page a = openPage();
    const QString callbackA = newCallback();
    Page b = openPage();
    const QString callbackB = newCallback();
    QVERIFY(a.open && b.open);
    QVERIFY(!(a.context == b.context));
    // What marks each page's own answer: its track id, agreement name or intention code.
    const QString markA = QStringLiteral("two-a"), markB = QStringLiteral("two-b");
    const auto params = [](const QString &track) {
        QJsonObject p = pageCheckParams();
        p.insert("track_id", track);
        return p;
    };
    const auto cotCode = [](const QString &mark) { return QStringLiteral("page-code-%1").arg(mark); };
    const QString agreementA = QStringLiteral("zel_ai_service"),
                  agreementB = QStringLiteral("zel_ai_service_privacy");
    bool listenerOnly = false;
    if (method == QLatin1String("checkAIAccess")) {
        for (const auto &ask : {std::make_pair(&a, std::make_pair(callbackA, markA)),
                                std::make_pair(&b, std::make_pair(callbackB, markB))}) {
            QCOMPARE(pageCall(*ask.first, QStringLiteral("addCheckAIAccessListener"), {fn(ask.second.first)}),
                     S_OK);
            QCOMPARE(pageCall(*ask.first, method, {params(ask.second.second)}), S_OK);
        }
    } else if (method == QLatin1String("checkAIServerAccess")) {
        QCOMPARE(pageCall(a, method, {params(markA), fn(callbackA)}), S_OK);
        QCOMPARE(pageCall(b, method, {params(markB), fn(callbackB)}), S_OK);
    } else if (method == QLatin1String("getPrivacyAgreement")) {
        QCOMPARE(pageCall(a, method, {QJsonObject{{"protocols", QJsonArray{agreementA}}}, fn(callbackA)}),
                 S_OK);
        QCOMPARE(pageCall(b, method, {QJsonObject{{"protocols", QJsonArray{agreementB}}}, fn(callbackB)}),
                 S_OK);
    } else if (method == QLatin1String("revokeUserAgreements")) {
        askPageRevoke(a, callbackA);
        askPageRevoke(b, callbackB);
    } else if (method == QLatin1String("getCotVisible")) {
        for (const QString &mark : {markA, markB})
            client().setModelFlags(cotCode(mark).toUtf8().constData(), true, false);
        hostsim::notifyLoginChanged();
        for (const auto &ask : {std::make_pair(&a, std::make_pair(callbackA, markA)),
                                std::make_pair(&b, std::make_pair(callbackB, markB))}) {
            QCOMPARE(pageCall(*ask.first, QStringLiteral("addCotVisibleListener"), {fn(ask.second.first)}),
                     S_OK);
            QCOMPARE(pageCall(*ask.first, method, {"zel", "zel-zel-pc", cotCode(ask.second.second)}), S_OK);
        }
    } else {
        // One page waits for the reminder's answer; the other only listens for the event.
        waitForReminderConfiguration();
        const ContentDlgPlayed played([this](VaneContentDlg *d) { return playConsent(d); });
        const ReminderCounts before = prepareReminder(QString(), nimbekstub::ReplyFailureState, QString());
        QVERIFY(!askPageTrigger(a, callbackA, triggerParams()));
        QCOMPARE(pageCall(b, QStringLiteral("addHandleUserAitriggerListener"), {fn(callbackB)}), S_OK);
        playReminder(before, QString(), QString());
        if (QTest::currentTestFailed())
            return;
        notifyTips(false);
        listenerOnly = true;
    }

    QJsonValue answerA, answerB;
    pageAnswer(a, callbackA, &answerA);
    if (listenerOnly)
        QVERIFY(callsOf(callbackB).isEmpty());
    else
        pageAnswer(b, callbackB, &answerB);
    if (method == QLatin1String("checkAIAccess")) {
        QCOMPARE(answerA.toObject().value("result").toObject().value("msg").toString(), markA);
        QCOMPARE(answerB.toObject().value("result").toObject().value("msg").toString(), markB);
    } else if (method == QLatin1String("checkAIServerAccess")) {
        const auto msg = [](const QJsonValue &v) {
            return v.toObject().value("data").toObject().value("params").toObject().value("msg").toString();
        };
        QCOMPARE(msg(answerA), markA);
        QCOMPARE(msg(answerB), markB);
    } else if (method == QLatin1String("getPrivacyAgreement")) {
        const QJsonObject resultA = answerA.toObject().value("result").toObject(),
                          resultB = answerB.toObject().value("result").toObject();
        QVERIFY(resultA.contains(agreementA) && !resultA.contains(agreementB));
        QVERIFY(resultB.contains(agreementB) && !resultB.contains(agreementA));
    } else if (method == QLatin1String("revokeUserAgreements")) {
        QVERIFY(answerA.toObject().value("isSuccess").toBool());
        QVERIFY(answerB.toObject().value("isSuccess").toBool());
    } else if (method == QLatin1String("getCotVisible")) {
        QCOMPARE(parsedText(answerA).value("intention_code").toString(), cotCode(markA));
        QCOMPARE(parsedText(answerB).value("intention_code").toString(), cotCode(markB));
    } else {
        QCOMPARE(answerA.toObject().value("result").toString(), QStringLiteral("false"));
    }
    finishPage(a, callbackA);
    finishPage(b, callbackB);
    if (method == QLatin1String("getCotVisible"))
        hostsim::notifyLoginChanged();
}

// ---- Two pages overlapping: page B calls while page A's call still runs. The trigger B's replaces is
// answered false at once, at page A only; each signing answers its own page once, also out of order.

void TestFaultMatrix::pagesOverlap_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("handleUserAitrigger") << "handleUserAitrigger";
    QTest::newRow("signPrivacyAgreement, the later answered first") << "signPrivacyAgreement";
}

void TestFaultMatrix::pagesOverlap()
{
    QFETCH(QString, method);
    Page a = openPage();
    const QString callbackA = newCallback();
    Page b = openPage();
    const QString callbackB = newCallback();
    QVERIFY(a.open && b.open);
    const auto result = [](const QJsonValue &answer) { return answer.toObject().value("result").toString(); };
    QJsonValue answerA, answerB;
    if (method == QLatin1String("handleUserAitrigger")) {
        waitForReminderConfiguration();
        const ContentDlgPlayed played([this](VaneContentDlg *d) { return playConsent(d); });
        const ReminderCounts before = prepareReminder(QString(), nimbekstub::ReplyFailureState, QString());
        QVERIFY(!askPageTrigger(a, callbackA, triggerParams()));
        QVERIFY(!askPageTrigger(b, callbackB, triggerParams()));
        // Told before the host's page answers anyone.
        pageAnswer(a, callbackA, &answerA);
        QCOMPARE(result(answerA), QStringLiteral("false"));
        QVERIFY(callsOf(callbackB).isEmpty());
        playReminder(before, QString(), QString());
        if (QTest::currentTestFailed())
            return;
        notifyTips(true);
        pageAnswer(b, callbackB, &answerB);
        QCOMPARE(result(answerB), QStringLiteral("true"));
    } else {
        const auto sign = [&](const Page &page, const char *agreement, const QString &callback) {
            QCOMPARE(
                pageCall(page, method, {QJsonObject{{"protocols", QJsonArray{agreement}}}, fn(callback)}),
                S_OK);
        };
        // A's signing waits at its query of the agreement's record while B's signs.
        kit().setReplyMode(nimbekstub::ReplyHeld);
        const int calls = kit().callCount();
        sign(a, "zel_ai_service", callbackA);
        QTRY_VERIFY(kit().callCount() > calls);
        kit().setReplyMode(nimbekstub::ReplyFromWorker);
        sign(b, "zel_ai_service_privacy", callbackB);
        pageAnswer(b, callbackB, &answerB);
        QCOMPARE(result(answerB), QStringLiteral("ok"));
        QVERIFY(callsOf(callbackA).isEmpty());
        // A's signing goes on from its record, and the kit fails it.
        kit().setReplyMode(nimbekstub::ReplyBadResultData);
        QCOMPARE(kit().releaseHeld(), 1);
        pageAnswer(a, callbackA, &answerA);
        kit().setReplyMode(nimbekstub::ReplyFromWorker);
        QCOMPARE(result(answerA), QStringLiteral("failed"));
    }
    QCOMPARE(callsOf(callbackA).size(), 1);
    QCOMPARE(callsOf(callbackB).size(), 1);
    finishPage(a, callbackA);
    finishPage(b, callbackB);
}

HOSTSIM_TEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
