// The queued access checks against the simulated AI platform: the decision on each answer, the queue, and
// one answer per caller whatever the server does.
#include "access/ksartoentryaitips.h"
#include "access/privilegeauthrequest.h"
#include "entry/ksartoentrymgr.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/kusercertificationmanager.h"
#include "host/uikit/vanetoastwidget.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/privilege.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/uikit.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/ktimedrequesttestaccess.h"
#include "tests/support/rowbuilder.h"
#include "tests/support/toplevels.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <memory>

namespace
{

const QByteArray kPost = "POST";
const QByteArray kCanUse = "/privilege_auth/v2/can_use";
// The slot is looked up by this text when an answer is delivered, so AnswerLog::onAnswer cannot be
// renamed without changing it here; the compiler would not notice.
const QString kSlot = QStringLiteral("onAnswer");

// Splices the data in as raw JSON, so it must be one complete JSON value. The fixed message "m" is
// what the rows expect wherever the service's own message reaches the caller.
QByteArray okBody(const QByteArray &data)
{
    return R"({"result":"ok","msg":"m","data":)" + data + "}";
}

// Set as the server's default in init(), so a request with no scripted answer left is allowed.
const QByteArray kAvailable = okBody(R"({"ai_available":true,"reason_code":0,"is_sign_privacy":true})");
// Answers with the request's own track id as its message: each caller can tell its answer from another's.
const QByteArray kEchoTrack =
    R"({"result":"ok","msg":"${body:track_id}","data":{"ai_available":false,"client_action":5}})";
// The client_action of 1 is what asks for a login; the reason_code of 11 is there to be found
// again in the caller's answer.
const QByteArray kLogin = okBody(R"({"ai_available":false,"client_action":1,"reason_code":11})");
const QByteArray kPage =
    okBody(R"({"ai_available":false,"client_action":0,"reason_code":2106,"is_post_auth":false,)"
           R"("check_flow_ext":{"vesper":{"type":"a","a":{"url":"https://v.test/a"}}}})");
// Compared in full by the tests that change the user, so the code and the wording must both match
// what the module sends.
const QString kAccountChanged =
    QStringLiteral("network error:error code:5,msg:the signed-in account changed");

// A complete, valid set of parameters. Tests that look at the request's position expect it joined
// from two of them: "ic" and "op" give "ic_op".
QVariantMap checkParams(const QString &trackId = QStringLiteral("t1"))
{
    return {
        {"product_name", "writer"}, {"intention_code", "ic"}, {"open_position", "op"}, {"comp", "zel"},
        {"ai_type", "type"},        {"function_code", "fc"},  {"ai_theme", "theme"},   {"track_id", trackId}};
}

// A body that is not a JSON object comes back as an empty object, so every lookup in it gives the
// default value instead of failing here.
QJsonObject requestBody(const hostsim::PlatformRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Stands for the manager as the access checks see it: the invokables they call by name on their parent.
class FakeManager : public QObject
{
    Q_OBJECT
public:
    // Filled together with webUrls: the same index belongs to the same call.
    QList<QVariantMap> webParams;
    QStringList webUrls;
    int dialogShowNotices = 0;

    bool realDialog = false; // the gate opens its verification dialog, as the manager's front does

    // With realDialog unset it only records the call, and the check finds no dialog to wait on.
    // With it set, the gate's dialog really opens. The empty callback drops the dialog's verdict:
    // in these tests a waiting check ends through a page report or through the dialog closing.
    Q_INVOKABLE QString showAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params,
                                                   QObject *receiver, const QString &slotName)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(slotName)
        webUrls.append(url);
        webParams.append(params);
        if (realDialog)
            KUserCertificationManager::instance()->showAuthPrivilegeWebWidget(nullptr, url, params,
                                                                              [](bool) {});
        return QStringLiteral("id");
    }
    Q_INVOKABLE void notifyPrivilegeAuthDlgShow() { ++dialogShowNotices; }
};

// One text per event, which lets a test compare names, results and order in one go. An event
// "ai_requestresult" with result "fail" and fail_reason "blacklist" becomes
// "ai_requestresult/fail/blacklist"; a field the event lacks adds nothing, not even a slash.
QStringList reportSummary()
{
    QStringList summary;
    for (const hostsim::ReportEvent &event : hostsim::reports()) {
        QString line = event.name;
        if (event.fields.contains("result"))
            line += '/' + event.fields.value("result");
        if (event.fields.contains("fail_reason"))
            line += '/' + event.fields.value("fail_reason");
        summary.append(line);
    }
    return summary;
}

QList<VaneToastWidget *> toasts()
{
    return topLevels<VaneToastWidget>();
}

// A row of decision(): the bodies the server answers in turn (then "available"), the account, the login,
// then the answer, the requests sent, the report events and the host calls.
class DecisionRow : public RowBuilder<DecisionRow>
{
public:
    using RowBuilder::RowBuilder;
    // The row object is a temporary, so this runs at the end of the full statement, after the last
    // chained setter. The order of the values must be that of addColumns(), because QtTest matches
    // them to columns by position.
    ~DecisionRow()
    {
        QTest::newRow(name()) << m_bodies << m_params << m_signedIn << m_login << m_noSdk << m_ok << m_msg
                              << m_requests << m_reports << m_ban << m_toast << m_extra;
    }
    // Has to run before the first row is built, since rows are written against the columns that
    // exist by then.
    static void addColumns()
    {
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("login"); // "" no login expected, else the login result it gets
        QTest::addColumn<bool>("noSdk");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<bool>("ban");
        QTest::addColumn<bool>("toast");
        QTest::addColumn<QVariantMap>("extra"); // further entries the answer map must hold
    }

    DecisionRow &answers(std::initializer_list<QByteArray> bodies) { return set(m_bodies, bodies); }
    // Replaces a value from checkParams() or adds a new one; it cannot take a key away.
    DecisionRow &param(const QString &key, const QVariant &value)
    {
        m_params.insert(key, value);
        return *this;
    }
    DecisionRow &signedIn() { return set(m_signedIn, true); }
    DecisionRow &login(const QString &result) { return set(m_login, result); }
    // A marker, not a login result: decision() turns it into a login that reports "ok" but signs
    // nobody in.
    DecisionRow &loginWithoutAccount() { return set(m_login, QStringLiteral("ok-no-account")); }
    DecisionRow &noSdk() { return set(m_noSdk, true); }
    // The flag is expected three times over: as the slot's first argument and as both ai_available
    // and can_continue in the answer map.
    DecisionRow &gives(bool ok, const QString &msg)
    {
        m_ok = ok;
        return set(m_msg, msg);
    }
    DecisionRow &requests(int n) { return set(m_requests, n); }
    DecisionRow &reports(const QStringList &events) { return set(m_reports, events); }
    DecisionRow &ban() { return set(m_ban, true); }
    DecisionRow &toast() { return set(m_toast, true); }
    DecisionRow &with(const QString &key, const QVariant &value)
    {
        m_extra.insert(key, value);
        return *this;
    }

private:
    QList<QByteArray> m_bodies;
    QVariantMap m_params = checkParams();
    bool m_signedIn = false;
    QString m_login;
    bool m_noSdk = false;
    bool m_ok = false;
    QString m_msg;
    // One request is the usual case; rows with a resend say 2.
    int m_requests = 1;
    QStringList m_reports;
    bool m_ban = false;
    bool m_toast = false;
    QVariantMap m_extra;
};

// Answers of many callers in the order they arrive: (caller's number, message).
class AnswerLog : public QObject
{
    Q_OBJECT
public:
    AnswerLog(int index, QList<QPair<int, QString>> *log) : m_index(index), m_log(log) {}

public slots:
    // Keeps only the message, which is enough to tell a dropped check from an answered one. The
    // list belongs to the test and has to outlive the callers.
    void onAnswer(bool, const QVariantMap &result)
    {
        m_log->append({m_index, result.value(QStringLiteral("msg")).toString()});
    }

private:
    int m_index;
    QList<QPair<int, QString>> *m_log;
};

} // namespace

// QtTest passes column values through the meta-type system. The declaration must stand outside any
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(QList<QByteArray>)

class TestAccessCheck : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void decision_data();
    void decision();
    void webStep_data();
    void webStep();
    void loginMap();
    void postAuthResend();
    void errorToastReusedWhileOpen();
    void reportFields_data();
    void reportFields();

    void queueRunsOneAtATime();
    void receiverDeletedWhileWaiting();
    void intranetWithoutTraffic();
    void validation_data();
    void validation();
    void pageMapDeliveredUnchanged();
    void pageReportWhileIdleDoesNothing();
    void handlerPostedBeforeAPageReportIsDropped();
    void loginCallbackAfterItsCheckEnded();
    void verificationDialogClosedWithoutReport();
    void refusedAddressWaitsOnTheOpenDialog();
    void userChangedInFlight_data();
    void userChangedInFlight();
    void userChangedWhileQueued();
    void longQueueForAChangedUser();

    void faults_data();
    void faults();

    void managerFronts();

private:
    void startCheck(const QVariantMap &params, AnswerRecorder *receiver);
    // Null until a check has created the request object, so tests connect to its signals after
    // starting a check. intranetWithoutTraffic() relies on the null to show that nothing was set
    // up.
    PrivilegeAuthRequest *request() const { return m_aiTips->findChild<PrivilegeAuthRequest *>(); }

    std::unique_ptr<FakeManager> m_manager;
    KSartoEntryAiTips *m_aiTips = nullptr;
    std::vector<std::unique_ptr<AnswerRecorder>> m_receivers;
};

void TestAccessCheck::init()
{
    hostsim::reset();
    QVERIFY(hostsim::startPlatformServer());
    hostsim::setPlatformDefault(kPost, kCanUse, hostsim::PlatformAnswer::reply(200, kAvailable));
    m_manager = std::make_unique<FakeManager>();
    // The check object gets the fake manager as its parent: it finds the invokables there and goes
    // when m_manager is reset, so the raw pointer needs no delete.
    m_aiTips = new KSartoEntryAiTips(m_manager.get());
}

// The manager goes first and takes the check object with it, so nothing can deliver an answer
// while the rest is cleared. Toasts are found among all top-level widgets, so one left over would
// be counted by the next test.
void TestAccessCheck::cleanup()
{
    m_manager.reset();
    m_receivers.clear();
    qDeleteAll(toasts());
    hostsim::reset();
}

// callReturned() marks the point from which an answer counts as delivered after the call, which is
// how the tests prove that no answer arrives from inside checkAIAccess(). A failed QVERIFY leaves
// this helper only; the calling test goes on.
void TestAccessCheck::startCheck(const QVariantMap &params, AnswerRecorder *receiver)
{
    QVERIFY(m_aiTips->checkAIAccess(params, receiver, kSlot));
    receiver->callReturned();
}

void TestAccessCheck::decision_data()
{
    DecisionRow::addColumns();
    // What is reported for a check that ends without a result event: just the request.
    const QStringList createAndFail{"ai_createrequest"};

    // Scripts no answer, so the server's default is what allows it.
    DecisionRow("available")
        .gives(true, "success")
        .reports({"ai_createrequest", "ai_requestresult/success"})
        .with("is_sign_privacy", true)
        .with("is_post_auth", false);
    DecisionRow("ban")
        .answers({okBody(R"({"ai_available":false,"limit_code":3,"reason_code":7})")})
        .gives(false, "use banned")
        .reports({"ai_createrequest", "ai_requestresult/fail/blacklist"})
        .ban()
        .with("limit_code", 3)
        .with("reason_code", 7);
    // The address outranks the limit code: no ban notice is expected, and the answer must not hold
    // limit_code either. The message comes from the fake manager opening no dialog, which ends the
    // check at once.
    DecisionRow("ban skipped by an address")
        .answers({okBody(R"({"ai_available":false,"limit_code":3,"client_action":0,)"
                         R"("check_flow_ext":{"vesper":{"type":"a","a":{"url":"http://v/page"}}}})")})
        .gives(false, "verification page ended without result")
        .reports(createAndFail);
    DecisionRow("other action gives the service's message")
        .answers({okBody(R"({"ai_available":false,"client_action":5,"reason_code":9})")})
        .gives(false, "m")
        .reports(createAndFail)
        .with("reason_code", 9);
    // Two login demands are scripted because one would leave the resend to the default, which
    // allows it; that case is the next row. The expected count of 2 requests shows that there is
    // no second resend.
    DecisionRow("login asked while signed in: one resend, then inconsistent")
        .signedIn()
        .answers({kLogin, kLogin})
        .gives(false, "login status from server is inconsistent with client")
        .requests(2)
        .reports({"ai_createrequest", "ai_createrequest"})
        .with("reason_code", 11);
    DecisionRow("login asked while signed in, the resend available")
        .signedIn()
        .answers({kLogin})
        .gives(true, "success")
        .requests(2)
        .reports({"ai_createrequest", "ai_createrequest", "ai_requestresult/success"});
    DecisionRow("login, then resent and available")
        .answers({kLogin})
        .login("ok")
        .gives(true, "success")
        .requests(2)
        .reports({"ai_createrequest", "ai_createrequest", "ai_requestresult/success"});
    DecisionRow("login cancelled")
        .answers({kLogin})
        .login("cancel")
        .gives(false, "cancel login")
        .reports(createAndFail)
        .with("reason_code", 11);
    // The login reports success but no account follows, so the check ends here instead of sending
    // its request again: the count stays at the usual 1.
    DecisionRow("login ok without account")
        .answers({kLogin})
        .loginWithoutAccount()
        .gives(false, "no signed-in account after login")
        .reports(createAndFail);
    DecisionRow("login without account SDK")
        .answers({kLogin})
        .noSdk()
        .gives(false, "accountsdk pointer is null")
        .reports(createAndFail);
    // The service's own text is used twice: behind "msg:" in the answer and as the reported fail
    // reason.
    DecisionRow("service refusal with toast")
        .answers({R"({"result":"fail","msg":"x"})"})
        .gives(false, "network error:error code:0,msg:x")
        .reports({"ai_createrequest", "ai_requestresult/fail/x"})
        .toast();
    // "OK" is not "ok": the comparison is case-sensitive, so this counts as a refusal. Without a
    // message the answer ends right after "msg:", while the report falls back to "networkerror".
    DecisionRow("service refusal without message, no toast asked")
        .answers({R"({"result":"OK"})"})
        .param("show_error_toast", false)
        .gives(false, "network error:error code:0,msg:")
        .reports({"ai_createrequest", "ai_requestresult/fail/networkerror"});
}

void TestAccessCheck::decision()
{
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QVariantMap, params);
    QFETCH(bool, signedIn);
    QFETCH(QString, login);
    QFETCH(bool, noSdk);
    QFETCH(bool, ok);
    QFETCH(QString, msg);
    QFETCH(int, requests);
    QFETCH(QStringList, reports);
    QFETCH(bool, ban);
    QFETCH(bool, toast);
    QFETCH(QVariantMap, extra);

    for (const QByteArray &body : bodies)
        hostsim::scriptPlatformAnswer(kPost, kCanUse, hostsim::PlatformAnswer::reply(200, body));
    if (signedIn)
        hostsim::setAccount(QString(), true, QStringLiteral("u1"), QStringLiteral("sid-1"));
    if (!login.isEmpty()) {
        hostsim::LoginScript script;
        // "ok-no-account" becomes the result "ok" with signsIn false; "ok" signs in; "cancel"
        // passes through and signs nobody in.
        script.result = login == QLatin1String("ok-no-account") ? QStringLiteral("ok") : login;
        script.signsIn = login == QLatin1String("ok");
        hostsim::scriptLogin(script);
    }
    auto receiver = std::make_unique<AnswerRecorder>();
    startCheck(params, receiver.get());
    // The SDK goes between the request and the decision.
    if (noSdk)
        connect(request(), &PrivilegeAuthRequest::sigPrivilegeAuthFinished, this,
                [] { hostsim::setServiceAvailable(hostsim::Service::AccountSdk, false); });
    QTRY_COMPARE(receiver->answers.size(), 1);
    const AnswerRecorder::Answer answer = receiver->answers.first();
    QVERIFY(answer.afterReturn);
    QCOMPARE(answer.arguments.at(0).toBool(), ok);
    const QVariantMap result = answer.arguments.at(1).toMap();
    QCOMPARE(result.value("msg").toString(), msg);
    QCOMPARE(result.value("ai_available").toBool(), ok);
    QCOMPARE(result.value("can_continue").toBool(), ok);
    // Both keys must be there even when the reply had no data, as in the service refusal rows.
    QVERIFY(result.contains("reason_code"));
    QVERIFY(result.contains("is_sign_privacy"));
    // Of the answers in this table, the one for a ban is the only one that may carry the limit
    // code.
    QCOMPARE(result.contains("limit_code"), ban);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        QCOMPARE(result.value(it.key()), it.value());

    QCOMPARE(hostsim::platformRequestCount(), requests);
    QCOMPARE(reportSummary(), reports);
    // The row without account SDK leaves its login empty, so it also checks that no login is
    // attempted.
    QCOMPARE(hostsim::loginCalls().size(), login.isEmpty() ? 0 : 1);
    QCOMPARE(toasts().size(), toast ? 1 : 0);
    if (toast) {
        VaneToastWidget *shown = toasts().first();
        QCOMPARE(hostsim::defaultText(shown),
                 QStringLiteral("The network is abnormal. Check the network Settings"));
        QCOMPARE(hostsim::toastMessageType(shown), 2);
        QVERIFY(hostsim::toastAutoHide(shown));
        QVERIFY(!hostsim::toastAutoVisible(shown));
        QCOMPARE(hostsim::toastShowOffDuration(shown), shown->showUpDuration());
        QVERIFY(hostsim::isToastCloseButtonVisible(shown));
        QCOMPARE(hostsim::toastAnchor(shown), nullptr);
        QVERIFY(shown->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    const QList<QVariantMap> notices = hostsim::banNotices();
    QCOMPARE(notices.size(), ban ? 1 : 0);
    if (ban) {
        // The expected values are those of checkParams(), which every row here that is banned
        // leaves unchanged, and the 7 is the reason code in the ban row's reply.
        const QVariantMap info = notices.first().value("reportInfo").toMap();
        QCOMPARE(info.value("open_positon").toString(), QStringLiteral("op"));
        QCOMPARE(info.value("function_code").toString(), QStringLiteral("fc"));
        QCOMPARE(info.value("reasoncode").toInt(), 7);
        QCOMPARE(info.value("ai_theme").toString(), QStringLiteral("theme"));
        QCOMPARE(info.value("ai_type").toString(), QStringLiteral("type"));
        QVERIFY(info.contains("comp"));
    }
    // Nothing more arrives for this check.
    QCoreApplication::processEvents();
    QCOMPARE(receiver->answers.size(), 1);
}

void TestAccessCheck::webStep_data()
{
    QTest::addColumn<int>("reasonCode");
    QTest::addColumn<bool>("isTipBox");
    QTest::addColumn<QByteArray>("vesper");
    QTest::addColumn<QString>("url");

    const QByteArray direct = R"({"type":"a","a":{"url":"http://v/a"}})";
    QTest::newRow("2104 tip box") << 2104 << true << direct << "http://v/a";
    QTest::newRow("2105 tip box") << 2105 << true << direct << "http://v/a";
    QTest::newRow("2106 no tip box") << 2106 << false << direct << "http://v/a";
    QTest::newRow("2107 tip box, nested address")
        << 2107 << true << QByteArray(R"({"type":"a","a":{"type":"b","b":{"url":"http://v/b"}}})")
        << "http://v/b";
    QTest::newRow("unavailable without address") << 0 << false << QByteArray("{}") << "";
}

void TestAccessCheck::webStep()
{
    QFETCH(int, reasonCode);
    QFETCH(bool, isTipBox);
    QFETCH(QByteArray, vesper);
    QFETCH(QString, url);

    hostsim::scriptPlatformAnswer(
        kPost, kCanUse,
        hostsim::PlatformAnswer::reply(
            200, okBody(R"({"ai_available":false,"client_action":0,"reason_code":)" +
                        QByteArray::number(reasonCode) +
                        R"(,"error_code":"E1","is_post_auth":false,"check_flow_ext":{"vesper":)" + vesper +
                        "}}")));
    AnswerRecorder receiver;
    startCheck(checkParams(QStringLiteral("track-9")), &receiver);
    QTRY_COMPARE(receiver.answers.size(), 1);

    // Comparing the whole list also checks the count: for the row without address it holds one
    // empty text and is not an empty list.
    QCOMPARE(m_manager->webUrls, QStringList{url});
    const QVariantMap web = m_manager->webParams.first();
    QCOMPARE(web.value("isTipBox").toBool(), isTipBox);
    // The page gets the caller's track_id under this different key.
    QCOMPARE(web.value("wintrack_id").toString(), QStringLiteral("track-9"));
    // The run params over the answer map.
    QCOMPARE(web.value("product_name").toString(), QStringLiteral("writer"));
    // Joined from intention_code "ic" and open_position "op".
    QCOMPARE(web.value("position").toString(), QStringLiteral("ic_op"));
    QCOMPARE(web.value("error_code").toString(), QStringLiteral("E1"));
    QCOMPARE(web.value("msg").toString(), QStringLiteral("m"));
    // Without a verification dialog to wait on, the check ends at once.
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("verification page ended without result"));
    // The notice belongs to a dialog that is really shown, and this fake opens none.
    QCOMPARE(m_manager->dialogShowNotices, 0);
    QCOMPARE(hostsim::countLogs(QStringLiteral("show web widget errcode:E1 aiAvailable:failure")), 1);
}

// The server's login_params are handed on to the login call, over the module's own values, with
// callbackTask as the exception. If the server's text replaced that one, the login's end would not
// find its way back and the check would hang.
void TestAccessCheck::loginMap()
{
    // A server value under "callbackTask" must not cut the check off from its answer.
    hostsim::scriptPlatformAnswer(
        kPost, kCanUse,
        hostsim::PlatformAnswer::reply(
            200,
            okBody(
                R"({"ai_available":false,"client_action":1,)"
                R"("login_params":{"callbackTask":"server","bizSrc":"srv","bShowModal":false,"from":"s"}})")));
    hostsim::scriptLogin({});
    AnswerRecorder receiver;
    QVariantMap params = checkParams();
    params.insert("ignore_privacy_agreement", false);
    startCheck(params, &receiver);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(receiver.answers.first().arguments.at(0).toBool());

    const QVariantMap call = hostsim::loginCalls().value(0);
    QCOMPARE(call.value("callbackTask").toString(), QStringLiteral("pelisdk::AccountCallbackTask"));
    QCOMPARE(call.value("bizSrc").toString(), QStringLiteral("srv"));
    QCOMPARE(call.value("bShowModal").toBool(), false);
    QCOMPARE(call.value("from").toString(), QStringLiteral("s"));

    // The resend after the login: the flag follows the revoked state (never revoked: ignore).
    QCOMPARE(hostsim::platformRequestCount(), 2);
    // The first request carries the false that the caller asked for, the resend true: the login
    // replaces the caller's choice.
    QCOMPARE(requestBody(hostsim::platformRequests().at(0)).value("ignore_privacy_agreement").toBool(),
             false);
    QCOMPARE(requestBody(hostsim::platformRequests().at(1)).value("ignore_privacy_agreement").toBool(), true);
}

// A reply with is_post_auth leads to a second request even though its client_action asks for a
// login. Since a signed-in user would get one resend for the login demand as well, the suffix
// "_postAuth" and the server flag are what tell the two apart.
void TestAccessCheck::postAuthResend()
{
    hostsim::setAccount(QString(), true, QStringLiteral("u1"), QStringLiteral("sid-1"));
    hostsim::scriptPlatformAnswer(
        kPost, kCanUse,
        hostsim::PlatformAnswer::reply(
            200, okBody(R"({"ai_available":false,"client_action":1,"is_post_auth":true})")));
    AnswerRecorder receiver;
    startCheck(checkParams(), &receiver);
    QTRY_COMPARE(receiver.answers.size(), 1);
    // The second reply, the default one, has no such key, so false shows that the first reply's
    // true did not stay in the answer.
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap().value("is_post_auth").toBool(), false);

    QCOMPARE(hostsim::platformRequestCount(), 2);
    const QJsonObject resent = requestBody(hostsim::platformRequests().at(1));
    QCOMPARE(resent.value("position").toString(), QStringLiteral("ic_op_postAuth"));
    QCOMPARE(resent.value("is_post_auth_server").toBool(), true);
    const QList<hostsim::ReportEvent> events = hostsim::reports();
    // Even the first event has the flag that came with the first reply, so events are written once
    // a reply is handled and not at the time of sending.
    QCOMPARE(events.first().fields.value("is_post_auth_server"), QStringLiteral("true"));
}

// Two failures while a toast is open share it: one widget, shown twice. After it has been closed
// and is gone, the next failure gets a new one.
void TestAccessCheck::errorToastReusedWhileOpen()
{
    hostsim::setPlatformDefault(kPost, kCanUse, hostsim::PlatformAnswer::reply(200, R"({"result":"fail"})"));
    AnswerRecorder first;
    AnswerRecorder second;
    startCheck(checkParams(), &first);
    startCheck(checkParams(), &second);
    QTRY_COMPARE(second.answers.size(), 1);
    QCOMPARE(toasts().size(), 1);
    QCOMPARE(hostsim::toastShowCount(toasts().first()), 2);

    toasts().first()->close();
    // Closing does not remove the widget at once, so the test waits until it is gone; otherwise
    // the final count could find the old toast.
    QTRY_COMPARE(toasts().size(), 0);
    AnswerRecorder third;
    startCheck(checkParams(), &third);
    QTRY_COMPARE(third.answers.size(), 1);
    QCOMPARE(toasts().size(), 1);
}

void TestAccessCheck::reportFields_data()
{
    QTest::addColumn<QVariantMap>("changes");  // over checkParams(); an invalid value removes the key
    QTest::addColumn<QVariantMap>("expected"); // the report's own fields; "<generated>" a new track id
    // What a check with plain checkParams() reports. ai_app and mode are not among those
    // parameters and are still expected, as empty texts.
    const QVariantMap common{{"comp", "zel"},
                             {"ai_app", ""},
                             {"open_position", "op"},
                             {"product_name", "writer"},
                             {"intention_code", "ic"},
                             {"from", "realname"},
                             {"mode", ""},
                             {"ai_theme", "theme"},
                             {"ai_type", "type"},
                             {"is_post_auth_client", "false"},
                             {"track_id", "t1"}};
    // Copies the common fields and replaces single ones. An invalid value is kept as an entry and
    // tells reportFields() that the field must be absent.
    const auto with = [&common](const QVariantMap &over) {
        QVariantMap fields = common;
        for (auto it = over.cbegin(); it != over.cend(); ++it)
            fields.insert(it.key(), it.value());
        return fields;
    };
    QTest::newRow("given values") << QVariantMap{{"ai_app", "writer"}, {"mode", "m1"}}
                                  << with({{"ai_app", "writer"}, {"mode", "m1"}});
    QTest::newRow("tab_start is the ZEL_AI type")
        << QVariantMap{{"open_position", "tab_start"}}
        << with({{"open_position", "tab_start"}, {"ai_type", "ZEL_AI"}});
    QTest::newRow("empty theme left out")
        << QVariantMap{{"ai_theme", ""}} << with({{"ai_theme", QVariant()}});
    QTest::newRow("no track id: a new one")
        << QVariantMap{{"track_id", QVariant()}} << with({{"track_id", "<generated>"}});
    QTest::newRow("empty track id: a new one")
        << QVariantMap{{"track_id", ""}} << with({{"track_id", "<generated>"}});
    QTest::newRow("post-authentication keeps its track id")
        << QVariantMap{{"is_post_auth", true}} << with({{"is_post_auth_client", "true"}});
    // An empty id stays empty here, while the same empty id in an ordinary check is replaced by a
    // new one.
    QTest::newRow("post-authentication without track id: none made")
        << QVariantMap{{"is_post_auth", true}, {"track_id", ""}}
        << with({{"is_post_auth_client", "true"}, {"track_id", ""}});
}

// The fields of both events of a check, from the check's params; a generated track id is new per check.
void TestAccessCheck::reportFields()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QVariantMap, expected);
    QVariantMap params = checkParams();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isValid())
            params.insert(it.key(), it.value());
        else
            params.remove(it.key());
    }
    // Two checks with the same params give four events, two for each. As the queue runs one check
    // at a time, events 0 and 1 belong to the first and 2 and 3 to the second.
    AnswerRecorder first;
    AnswerRecorder second;
    startCheck(params, &first);
    startCheck(params, &second);
    QTRY_COMPARE(second.answers.size(), 1);
    const QList<hostsim::ReportEvent> events = hostsim::reports();
    QCOMPARE(events.size(), 4);
    QStringList trackIds;
    for (const hostsim::ReportEvent &event : events) {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // A missing field reads "<absent>" in the comparison, so an expected empty text means
            // that the field is there and empty.
            if (!it.value().isValid())
                QVERIFY2(!event.fields.contains(it.key()), qPrintable(it.key()));
            else if (it.value() != QLatin1String("<generated>"))
                QCOMPARE(event.fields.value(it.key(), QStringLiteral("<absent>")), it.value().toString());
        }
        trackIds.append(event.fields.value(QStringLiteral("track_id")));
    }
    // One id per check, shared by its two events.
    QCOMPARE(trackIds.at(0), trackIds.at(1));
    QCOMPARE(trackIds.at(2), trackIds.at(3));
    if (expected.value(QStringLiteral("track_id")) == QLatin1String("<generated>")) {
        // A UUID written without braces and hyphens: 32 lower-case hex digits.
        const QRegularExpression uuidHex(QStringLiteral("^[0-9a-f]{32}$"));
        QVERIFY2(uuidHex.match(trackIds.at(0)).hasMatch(), qPrintable(trackIds.at(0)));
        QVERIFY2(uuidHex.match(trackIds.at(2)).hasMatch(), qPrintable(trackIds.at(2)));
        QVERIFY(trackIds.at(0) != trackIds.at(2));
    }
}

void TestAccessCheck::queueRunsOneAtATime()
{
    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, kEchoTrack);
    // Holding the first reply keeps the first check running, so the request count of 1 further
    // down proves that the other two are waiting.
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    hostsim::setPlatformDefault(kPost, kCanUse, hostsim::PlatformAnswer::reply(200, kEchoTrack));

    AnswerRecorder receivers[3];
    for (int i = 0; i < 3; ++i)
        startCheck(checkParams(QStringLiteral("track-%1").arg(i)), &receivers[i]);
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    QCOMPARE(hostsim::platformRequestCount(), 1);
    QCOMPARE(receivers[0].answers.size(), 0);

    hostsim::releasePlatformHeld();
    // Waiting for the last caller is enough, because the queue answers the earlier ones before it.
    QTRY_COMPARE(receivers[2].answers.size(), 1);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(receivers[i].answers.size(), 1);
        QCOMPARE(receivers[i].answers.first().arguments.at(1).toMap().value("msg").toString(),
                 QStringLiteral("track-%1").arg(i));
    }
    QCOMPARE(hostsim::platformRequestCount(), 3);
}

void TestAccessCheck::receiverDeletedWhileWaiting()
{
    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, kAvailable);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    AnswerRecorder first;
    auto gone = std::make_unique<AnswerRecorder>();
    AnswerRecorder last;
    startCheck(checkParams(), &first);
    startCheck(checkParams(), gone.get());
    startCheck(checkParams(), &last);
    // Goes while its check is still in the queue, between two live ones. The queue must get past
    // it to reach the last caller.
    gone.reset();
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    hostsim::releasePlatformHeld();
    QTRY_COMPARE(last.answers.size(), 1);
    QCOMPARE(first.answers.size(), 1);
    // The check of the deleted receiver still ran.
    QCOMPARE(hostsim::platformRequestCount(), 3);
}

// Passes no parameters at all, which validation() shows to be refused elsewhere: on the intranet
// the positive answer comes before that test. The whole map is compared, so an extra key would
// fail as well.
void TestAccessCheck::intranetWithoutTraffic()
{
    hostsim::setIntranet(true);
    AnswerRecorder receiver;
    startCheck({}, &receiver);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(receiver.answers.first().afterReturn);
    QVERIFY(receiver.answers.first().arguments.at(0).toBool());
    const QVariantMap expected{{"ai_available", true},
                               {"can_continue", true},
                               {"reason_code", 0},
                               {"is_sign_privacy", true},
                               {"msg", "success"}};
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap(), expected);
    QCOMPARE(hostsim::platformRequestCount(), 0);
    QVERIFY(!request());
}

// What counts is whether the keys are present, not what they hold: two empty texts are still sent
// to the server.
void TestAccessCheck::validation_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("sent");

    QVariantMap noProduct = checkParams();
    noProduct.remove("product_name");
    QVariantMap noIntention = checkParams();
    noIntention.remove("intention_code");
    QVariantMap empty = checkParams();
    empty.insert("product_name", QString());
    empty.insert("intention_code", QString());
    QTest::newRow("product name absent") << noProduct << false;
    QTest::newRow("intention code absent") << noIntention << false;
    QTest::newRow("both present but empty") << empty << true;
}

void TestAccessCheck::validation()
{
    QFETCH(QVariantMap, params);
    QFETCH(bool, sent);
    AnswerRecorder receiver;
    AnswerRecorder next;
    startCheck(params, &receiver);
    // Shows that a refused check does not block the queue. It accounts for one request by itself,
    // hence 2 when the checked params are sent and 1 when they are not.
    startCheck(checkParams(), &next);
    QTRY_COMPARE(next.answers.size(), 1);
    QCOMPARE(receiver.answers.size(), 1);
    // A refusal that needs no network is still delivered after the call has returned.
    QVERIFY(receiver.answers.first().afterReturn);
    QCOMPARE(hostsim::platformRequestCount(), sent ? 2 : 1);
    if (!sent) {
        const QVariantMap expected{
            {"ai_available", false},
            {"can_continue", false},
            {"reason_code", 0},
            {"is_sign_privacy", false},
            {"msg", "Parameter validation failed, missing product_name or intention_code."}};
        QCOMPARE(receiver.answers.first().arguments.at(1).toMap(), expected);
    }
}

// A page report ends the running check, and its map reaches the caller as it is, without the usual
// msg or ai_available being added. The next check then runs although the server still holds the
// first reply.
void TestAccessCheck::pageMapDeliveredUnchanged()
{
    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, kAvailable);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    AnswerRecorder receiver;
    AnswerRecorder next;
    startCheck(checkParams(), &receiver);
    startCheck(checkParams(), &next);
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);

    const QVariantMap page{{"page", "map"}, {"reason_code", 5}};
    m_aiTips->notifyCheckAIAccessResult(true, page);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap(), page);
    QTRY_COMPARE(next.answers.size(), 1);
    // The held reply of the ended check is nobody's answer.
    hostsim::releasePlatformHeld();
    // Its answer gives the released reply time to arrive, so the counts that follow would show a
    // second delivery.
    AnswerRecorder sentinel;
    startCheck(checkParams(), &sentinel);
    QTRY_COMPARE(sentinel.answers.size(), 1);
    QCOMPARE(receiver.answers.size(), 1);
    QCOMPARE(next.answers.size(), 1);
}

// A report with no check running must not be kept, or the check started next would be answered
// with the page's map.
void TestAccessCheck::pageReportWhileIdleDoesNothing()
{
    m_aiTips->notifyCheckAIAccessResult(true, {{"page", "map"}});
    AnswerRecorder receiver;
    startCheck(checkParams(), &receiver);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("success"));
    QCOMPARE(hostsim::platformRequestCount(), 1);
}

void TestAccessCheck::handlerPostedBeforeAPageReportIsDropped()
{
    // The page reports after the reply was read but before its queued handler ran: the handler is for the
    // ended check, so its ban is neither reported nor shown, and the next check gets its own answer.
    hostsim::scriptPlatformAnswer(
        kPost, kCanUse,
        hostsim::PlatformAnswer::reply(200, okBody(R"({"ai_available":false,"limit_code":3})")));
    AnswerRecorder first;
    startCheck(checkParams(QStringLiteral("first")), &first);
    bool reported = false;
    connect(request(), &PrivilegeAuthRequest::sigPrivilegeAuthFinished, this, [&] {
        // The second check emits this signal too; the exchange lets only the first emission
        // report, or the second check would be ended by the wrong map.
        if (!std::exchange(reported, true))
            m_aiTips->notifyCheckAIAccessResult(false, {{"page", "first"}});
    });
    QTRY_COMPARE(first.answers.size(), 1);
    // That nothing comes cannot be waited for as a condition, so the dropped handler gets a fixed
    // time in which to show up.
    QTest::qWait(50);
    QCOMPARE(first.answers.size(), 1);
    QCOMPARE(first.answers.first().arguments.at(1).toMap().value("page").toString(), QStringLiteral("first"));
    QCOMPARE(hostsim::banNotices().size(), 0);
    QCOMPARE(hostsim::reports().size(), 0);

    AnswerRecorder second;
    startCheck(checkParams(QStringLiteral("second")), &second);
    QTRY_COMPARE(second.answers.size(), 1);
    QCOMPARE(second.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("success"));
}

void TestAccessCheck::loginCallbackAfterItsCheckEnded()
{
    // The one scripted reply sends the first check into its login. Everything after it gets the
    // held default, so the second check is still running when that login ends.
    hostsim::scriptPlatformAnswer(kPost, kCanUse, hostsim::PlatformAnswer::reply(200, kLogin));
    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, kEchoTrack);
    held.hold = true;
    hostsim::setPlatformDefault(kPost, kCanUse, held);
    hostsim::LoginScript script;
    script.timing = hostsim::LoginTiming::Held;
    // Nobody signed in afterwards: the second check, asked while signed out, stays that user's.
    script.signsIn = false;
    hostsim::scriptLogin(script);

    AnswerRecorder first;
    AnswerRecorder second;
    startCheck(checkParams(QStringLiteral("first")), &first);
    startCheck(checkParams(QStringLiteral("second")), &second);
    QTRY_COMPARE(hostsim::heldLoginCount(), 1);
    // Ends the first check while its login is open, which lets the second one go out.
    m_aiTips->notifyCheckAIAccessResult(false, {{"page", "first"}});
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    QCOMPARE(hostsim::platformRequestCount(), 2);

    // The first check's login ends while the second check runs: no resend, no answer for either.
    QVERIFY(hostsim::endHeldLogin());
    QTest::qWait(50);
    QCOMPARE(hostsim::platformRequestCount(), 2);
    QCOMPARE(first.answers.size(), 1);
    QCOMPARE(second.answers.size(), 0);
    hostsim::releasePlatformHeld();
    QTRY_COMPARE(second.answers.size(), 1);
    // The echoed track id shows that the second caller got its own reply and nothing left from the
    // login.
    QCOMPARE(second.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("second"));
}

// The check waits on the gate's verification dialog; the page never reports, the user closes the dialog.
void TestAccessCheck::verificationDialogClosedWithoutReport()
{
    m_manager->realDialog = true;
    hostsim::scriptPlatformAnswer(
        kPost, kCanUse,
        hostsim::PlatformAnswer::reply(
            200, okBody(R"({"ai_available":false,"client_action":0,"reason_code":2106,"is_post_auth":false,)"
                        R"("check_flow_ext":{"vesper":{"type":"a","a":{"url":"https://v.test/a"}}}})")));
    AnswerRecorder receiver;
    startCheck(checkParams(), &receiver);
    QTRY_VERIFY(KUserCertificationManager::instance()->authPrivilegeWidget());
    QPointer<KAuthPrivilegeWebWidget> dialog = KUserCertificationManager::instance()->authPrivilegeWidget();
    QVERIFY(dialog->isVisible());
    // Shown: the pages hear of it once.
    QCOMPARE(m_manager->dialogShowNotices, 1);
    // Handles what is already queued, so the zero below means that the check really waits and is
    // not just late.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 0);

    dialog->close();
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(!receiver.answers.first().arguments.at(0).toBool());
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("verification page ended without result"));
    // The dialog deletes itself some time after closing, which is why the test holds it in a
    // QPointer.
    QTRY_VERIFY(dialog.isNull());
    // The queue moved on.
    AnswerRecorder next;
    startCheck(checkParams(), &next);
    QTRY_COMPARE(next.answers.size(), 1);
    QVERIFY(next.answers.first().arguments.at(0).toBool());
}

// The server gives no address, but a verification dialog is already open: the check ends with that one.
void TestAccessCheck::refusedAddressWaitsOnTheOpenDialog()
{
    QVERIFY(!KUserCertificationManager::instance()->showAuthPrivilegeWebWidget(
        nullptr, QStringLiteral("https://v.test/open"), QVariantMap(), [](bool) {}));
    QPointer<KAuthPrivilegeWebWidget> open = KUserCertificationManager::instance()->authPrivilegeWidget();
    QVERIFY(open);
    m_manager->realDialog = true;
    hostsim::scriptPlatformAnswer(
        kPost, kCanUse,
        hostsim::PlatformAnswer::reply(
            200,
            okBody(R"({"ai_available":false,"client_action":0,"reason_code":2106,"is_post_auth":false})")));
    AnswerRecorder receiver;
    startCheck(checkParams(), &receiver);
    QTRY_COMPARE(m_manager->webUrls.size(), 1);
    // The page is asked for with an empty address, and that opens nothing new: the dialog compared
    // below is still the one from the start.
    QCOMPARE(m_manager->webUrls.first(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 0);
    QCOMPARE(KUserCertificationManager::instance()->authPrivilegeWidget(), open);

    open->close();
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("verification page ended without result"));
}

void TestAccessCheck::userChangedInFlight_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("change"); // "sign-in" of another user or "sign-out"
    QTest::addColumn<bool>("onPage");    // the change comes while the verification page shows
    QTest::newRow("another user, the service allows") << kAvailable << "sign-in" << false;
    QTest::newRow("signed out, the service bans")
        << okBody(R"({"ai_available":false,"limit_code":3,"reason_code":7})") << "sign-out" << false;
    QTest::newRow("another user, the service asks for a login") << kLogin << "sign-in" << false;
    QTest::newRow("another user, the service refuses")
        << QByteArray(R"({"result":"fail","msg":"x"})") << "sign-in" << false;
    QTest::newRow("another user, the service wants its page") << kPage << "sign-in" << false;
    QTest::newRow("signed out while the page shows, then it reports") << kPage << "sign-out" << true;
}

// The reply (or the page's report) comes after a real sign-in change: the caller is answered as for a
// dropped reply, and nothing of the answer is acted on or reported for the new user.
void TestAccessCheck::userChangedInFlight()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, change);
    QFETCH(bool, onPage);
    hostsim::signIn(QStringLiteral("u-a"), QStringLiteral("sid-a"));
    m_manager->realDialog = true;
    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, body);
    // For the page rows the reply must get through, since it opens the dialog. In the others it is
    // held, so that the user changes before it arrives.
    held.hold = !onPage;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    AnswerRecorder receiver;
    startCheck(checkParams(), &receiver);
    if (onPage) {
        QTRY_VERIFY(KUserCertificationManager::instance()->authPrivilegeWidget());
        // The reply was handled for the first user and may have been reported. Clearing here makes
        // the zero below count only what follows the change.
        hostsim::clearReports();
    } else {
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    }
    if (change == QLatin1String("sign-in"))
        hostsim::signIn(QStringLiteral("u-b"), QStringLiteral("sid-b"));
    else
        hostsim::signOut();
    if (onPage)
        m_aiTips->notifyCheckAIAccessResult(true, {{"page", "u-a's"}});
    else
        hostsim::releasePlatformHeld();
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().arguments.at(0).toBool(), false);
    // The whole map is compared, so nothing of the server's answer gets through: the ban row's
    // reason code 7, for example, is 0 here.
    const QVariantMap expected{{"ai_available", false},
                               {"can_continue", false},
                               {"reason_code", 0},
                               {"is_sign_privacy", false},
                               {"msg", kAccountChanged}};
    QCOMPARE(receiver.answers.first().arguments.at(1).toMap(), expected);
    QCOMPARE(hostsim::reports().size(), 0);
    QCOMPARE(hostsim::banNotices().size(), 0);
    QCOMPARE(hostsim::loginCalls().size(), 0);
    QCOMPARE(toasts().size(), 0);
    // The page rows had opened their page before the change; in the others none may open
    // afterwards.
    QCOMPARE(m_manager->webUrls.size(), onPage ? 1 : 0);
    QCOMPARE(hostsim::platformRequestCount(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 1);
}

// Checks queued for one user are answered, not sent, once another has signed in; the new user's own check
// goes out signed in their name.
void TestAccessCheck::userChangedWhileQueued()
{
    hostsim::signIn(QStringLiteral("u-a"), QStringLiteral("sid-a"));
    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, kEchoTrack);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    hostsim::setPlatformDefault(kPost, kCanUse, hostsim::PlatformAnswer::reply(200, kEchoTrack));
    AnswerRecorder running;
    AnswerRecorder queued[2];
    startCheck(checkParams(QStringLiteral("running")), &running);
    startCheck(checkParams(QStringLiteral("queued-1")), &queued[0]);
    startCheck(checkParams(QStringLiteral("queued-2")), &queued[1]);
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    // Comes while the first check waits for its reply, so three checks belong to the old user and
    // the one started next belongs to the new.
    hostsim::signIn(QStringLiteral("u-b"), QStringLiteral("sid-b"));
    AnswerRecorder theirs;
    startCheck(checkParams(QStringLiteral("theirs")), &theirs);

    hostsim::releasePlatformHeld();
    QTRY_COMPARE(theirs.answers.size(), 1);
    for (const AnswerRecorder *r : {&running, &queued[0], &queued[1]}) {
        QCOMPARE(r->answers.size(), 1);
        QCOMPARE(r->answers.first().arguments.at(1).toMap().value("msg").toString(), kAccountChanged);
    }
    QCOMPARE(theirs.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("theirs"));
    // Of four checks, two were sent: the one running before the change and the new user's. The two
    // in between were answered without a request.
    QCOMPARE(hostsim::platformRequestCount(), 2);
    QCOMPARE(hostsim::platformRequests().at(1).header("X-Sim-Signed"), QByteArray("u-b"));
}

// A long queue of one user's checks, all ended at once by a sign-in change: each answered once, in order,
// from one loop rather than a call nested per check (that many nested calls overflow the stack).
void TestAccessCheck::longQueueForAChangedUser()
{
    hostsim::signIn(QStringLiteral("u-a"), QStringLiteral("sid-a"));
    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, kEchoTrack);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    QList<QPair<int, QString>> log;
    // Each caller has its own allocation, so the pointers given to the checks stay valid while the
    // vector grows.
    std::vector<std::unique_ptr<AnswerLog>> callers;
    const int count = 50000;
    for (int i = 0; i < count; ++i) {
        callers.push_back(std::make_unique<AnswerLog>(i, &log));
        QVERIFY(m_aiTips->checkAIAccess(checkParams(), callers.back().get(), kSlot));
    }
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    hostsim::signIn(QStringLiteral("u-b"), QStringLiteral("sid-b"));
    hostsim::releasePlatformHeld();
    QTRY_COMPARE(log.size(), count);
    // The index in each pair proves the order: entry 7 must come from caller 7. With the size
    // equal to the count, nobody is answered twice.
    for (int i = 0; i < count; ++i)
        QCOMPARE(log.at(i), qMakePair(i, kAccountChanged));
    QCOMPARE(hostsim::platformRequestCount(), 1);
}

// Messages are compared by their start. The rows for a cut body and a closed connection stop
// before the code, so any error code passes there. The 4xx and 5xx rows send the allowing body and
// still expect an error: the status decides, not the content.
void TestAccessCheck::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("answer"); // the start of the faulty check's message; empty: no answer

    QTest::newRow("server down") << "down"
                                 << "network error:error code:1,";
    QTest::newRow("time-out") << "held"
                              << "network error:error code:4,msg:Request timed out";
    QTest::newRow("late reply after the next send") << "late"
                                                    << "network error:error code:4,msg:Request timed out";
    QTest::newRow("page report while the request runs") << "page"
                                                        << "page";
    QTest::newRow("4xx") << "404"
                         << "network error:error code:203,";
    QTest::newRow("5xx") << "500"
                         << "network error:error code:401,";
    QTest::newRow("malformed") << "malformed"
                               << "network error:error code:0,msg:";
    QTest::newRow("cut body") << "cut"
                              << "network error:error code:";
    QTest::newRow("close without answer") << "closed"
                                          << "network error:error code:";
    QTest::newRow("receiver deleted") << "gone"
                                      << "";
}

// Each row's faulty check is followed by a second check and a sentinel answered after every scripted reply:
// when the sentinel has its answer, every live caller has exactly one, with its own payload.
void TestAccessCheck::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, answer);

    AnswerRecorder warmUp;
    // The empty params fail validation, so no request uses up a scripted answer, but the object
    // exists afterwards and the "down" case can connect to it before the first real check.
    startCheck({}, &warmUp); // makes the request object without sending

    using hostsim::PlatformAnswer;
    // Stays as it is for the row with the deleted receiver, where the reply is good and only the
    // caller is missing.
    PlatformAnswer faulty = PlatformAnswer::reply(200, kAvailable);
    if (fault == "held" || fault == "late") {
        faulty.hold = true;
    } else if (fault == "page") {
        faulty.hold = true;
    } else if (fault == "404" || fault == "500") {
        faulty = PlatformAnswer::reply(fault.toInt(), kAvailable);
    } else if (fault == "malformed") {
        faulty = PlatformAnswer::reply(200, "<html>not json");
    } else if (fault == "cut") {
        faulty = PlatformAnswer::cut(kAvailable, 10);
    } else if (fault == "closed") {
        faulty = PlatformAnswer::closed(2);
    }
    if (fault == "down") {
        // Refused: nothing listens there; the next check finds the server again.
        const QString origin = hostsim::platformOrigin();
        hostsim::setDomainUrl(QStringLiteral("quorelink"), QStringLiteral("http://127.0.0.1:1"));
        // The error signal puts the real address back before the next check is sent. The address
        // was read beforehand, because the setting has been overwritten by then.
        connect(request(), &PrivilegeAuthRequest::sigPrivilegeAuthError, this,
                [origin] { hostsim::setDomainUrl(QStringLiteral("quorelink"), origin); });
    } else {
        // Skipped when the server is down: the request never reaches it, so a scripted reply would
        // be left over and go to the second check.
        hostsim::scriptPlatformAnswer(kPost, kCanUse, faulty);
    }
    PlatformAnswer second = PlatformAnswer::reply(200, kEchoTrack);
    second.hold = fault == "late";
    hostsim::scriptPlatformAnswer(kPost, kCanUse, second);
    PlatformAnswer sentinel = PlatformAnswer::reply(200, kEchoTrack);
    // The delay places this reply behind the others, which gives a stray one time to arrive before
    // the sentinel is answered.
    sentinel.delayMs = 200;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, sentinel);

    auto faultyReceiver = std::make_unique<AnswerRecorder>();
    AnswerRecorder secondReceiver;
    AnswerRecorder sentinelReceiver;
    startCheck(checkParams(QStringLiteral("track-A")), faultyReceiver.get());
    startCheck(checkParams(QStringLiteral("track-B")), &secondReceiver);
    startCheck(checkParams(QStringLiteral("track-S")), &sentinelReceiver);
    // Deleted before any event is processed, with its check already accepted.
    if (fault == "gone")
        faultyReceiver.reset();
    if (fault == "page") {
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        m_aiTips->notifyCheckAIAccessResult(true, {{"msg", "page"}});
    } else if (fault == "held" || fault == "late") {
        // The time-out fires once the server holds the request.
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        // Returns false if no time-out is armed, which is why the test first waits until the
        // request has reached the server.
        QVERIFY(KTimedRequestTestAccess::fireTimeout(*request()));
    }
    if (fault == "late") {
        // The first reply comes while the second request runs, and before its own reply.
        QTRY_COMPARE(hostsim::platformHeldCount(), 2);
        // Two replies are held, the timed-out request's and the second's. The older one is let go
        // first, so it arrives while the second request is waiting and must not be taken for its
        // answer.
        hostsim::releasePlatformHeld(1);
        QTRY_COMPARE(hostsim::platformHeldCount(), 1);
        hostsim::releasePlatformHeld(1);
    }

    QTRY_COMPARE_WITH_TIMEOUT(sentinelReceiver.answers.size(), 1, 10000);
    // In the time-out and page cases the first reply is still held. It is released now, after its
    // check has ended, and the wait leaves time for a wrong second answer.
    hostsim::releasePlatformHeld();
    QTest::qWait(100);
    if (faultyReceiver) {
        QCOMPARE(faultyReceiver->answers.size(), 1);
        const QString msg = faultyReceiver->answers.first().arguments.at(1).toMap().value("msg").toString();
        QVERIFY2(msg.startsWith(answer), qPrintable(msg));
        // Only the page reports success; every other fault with a live caller ends in a refusal.
        QCOMPARE(faultyReceiver->answers.first().arguments.at(0).toBool(), fault == "page");
    }
    QCOMPARE(secondReceiver.answers.size(), 1);
    QCOMPARE(secondReceiver.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("track-B"));
    QCOMPARE(sentinelReceiver.answers.size(), 1);
    QCOMPARE(sentinelReceiver.answers.first().arguments.at(1).toMap().value("msg").toString(),
             QStringLiteral("track-S"));
}

// Runs the real manager and calls it by name, as callers from outside the module do. The fake goes
// first and takes the object behind m_aiTips with it, so that pointer must not be used in this
// test.
void TestAccessCheck::managerFronts()
{
    m_manager.reset();
    KSartoEntryMgr manager;
    QSignalSpy shown(&manager, &KSartoEntryMgr::sigNotifyPrivilegeAuthDlgShow);
    // The access-check object is there from construction.
    QVERIFY(manager.findChild<KSartoEntryAiTips *>());

    AnswerRecorder receiver;
    // The type names in Q_ARG have to match the declared parameters, or the call is not found and
    // invokeMethod() returns false.
    QVERIFY(QMetaObject::invokeMethod(&manager, "checkAIAccess", Q_ARG(QVariantMap, checkParams()),
                                      Q_ARG(QObject *, &receiver), Q_ARG(QString, kSlot)));
    receiver.callReturned();
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(receiver.answers.first().arguments.at(0).toBool());
    QCOMPARE(hostsim::countLogs(QStringLiteral("checkAIAccess return value 1")), 1);

    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, kAvailable);
    held.hold = true;
    hostsim::scriptPlatformAnswer(kPost, kCanUse, held);
    AnswerRecorder paged;
    manager.checkAIAccess(checkParams(), &paged, kSlot);
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);
    const QVariantMap page{{"page", 1}};
    // The caller's answer is the page's own map, which shows that the report reached the same
    // check object that took the call.
    QVERIFY(QMetaObject::invokeMethod(&manager, "notifyCheckAIAccessResult", Q_ARG(bool, false),
                                      Q_ARG(QVariantMap, page)));
    QTRY_COMPARE(paged.answers.size(), 1);
    QCOMPARE(paged.answers.first().arguments.at(1).toMap(), page);

    // The manager passes this call on as its signal, once for each call.
    QVERIFY(QMetaObject::invokeMethod(&manager, "notifyPrivilegeAuthDlgShow"));
    QCOMPARE(shown.size(), 1);
}

// The .moc include that follows is needed because classes with Q_OBJECT are defined in this source
// file; without it their meta-object code would be missing at link time.
HOSTSIM_TEST_MAIN(TestAccessCheck)
#include "tst_accesscheck.moc"
