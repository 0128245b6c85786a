// The AI-tips reminder: the configuration per signed-in user from the simulated reminder service, the trigger
// with its gate queries and window choice, the consent dialog's outcome (real-name page, signing through the
// stand-in kit, button action), signing and reading agreements for pages, and the manager's fronts.
#include "access/kagreeprotocolanswer.h"
#include "access/ksartoentryaitips.h"
#include "entry/ksartoentrymgr.h"
#include "gate/kaiprotocoltask.h"
#include "gate/kusercertificationmanager.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vanecontentdlg.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/privilege.h"
#include "hostsim/control/uikit.h"
#include "ipc/wire/nimbekcodec.h"
#include "nimbekapi_account_types.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QJsonArray>
#include <QJsonDocument>

using gatetest::kit;

namespace
{

// Service and privacy ids in the reverse of the names' order: a signing in name order sends "302,301".
constexpr int kServiceId = 302;
constexpr int kPrivacyId = 301;
// A signing that sorted its ids by number would send "301,302", so a comparison with this text
// tells name order from number order.
const char *const kBothSigned = "302,301";
const QString kSlot = QStringLiteral("onAnswer");

// Stands for the manager as the reminder sees it: the gate invokables it calls by name on its parent.
// Answers the queries queued as scripted, or leaves them to the test.
class FakeGate : public QObject
{
    Q_OBJECT
public:
    // When false, queries only hand out ids, and a test calls answer() itself with the id, flags
    // and moment it chooses.
    bool autoAnswer = true;
    // Each query has two flags: the Ok one says whether the query succeeded at all, the other is
    // the value it found. A value only counts when its Ok flag is true.
    bool certOk = true;
    bool certified = true;
    bool protoOk = true;
    bool accepted = false;
    QStringList certIds;
    QStringList protoIds;
    QStringList protocolNames;
    QStringList pageSources;

    // The bool is unnamed and defaulted because the fake ignores it; Qt's meta-object system
    // registers the method both with and without it, so a call by name matches in either form.
    Q_INVOKABLE QString queryUserCertification(QObject *receiver, const QString &slotName, bool = true)
    {
        // The count is read before the append, so ids run "cert-1", "cert-2" and so on, and
        // "cert-0" is never given out.
        const QString id = QStringLiteral("cert-%1").arg(certIds.size() + 1);
        certIds.append(id);
        if (autoAnswer)
            answer(receiver, slotName, id, certOk, certified);
        return id;
    }
    Q_INVOKABLE QString queryIsAcceptedProtocol(const QString &name, QObject *receiver,
                                                const QString &slotName, bool = true)
    {
        const QString id = QStringLiteral("proto-%1").arg(protoIds.size() + 1);
        protoIds.append(id);
        protocolNames.append(name);
        if (autoAnswer)
            answer(receiver, slotName, id, protoOk, accepted);
        return id;
    }
    // The receiver and slot are ignored, so no page result ever comes from the fake; a test that
    // needs one calls the reminder's onCertificationFinish itself.
    Q_INVOKABLE QString showCertificationWidget(const QString &source, QObject *, const QString &)
    {
        pageSources.append(source);
        return QStringLiteral("page");
    }

    static void answer(QObject *receiver, const QString &slotName, const QString &id, bool ok, bool value)
    {
        // The call has to be queued: the reminder compares the id in an answer with the one the
        // query returned, and a direct call would run its slot before that id had been returned.
        // Qt copies the arguments into the event and drops it if the receiver is destroyed first.
        QMetaObject::invokeMethod(receiver, slotName.toLatin1().constData(), Qt::QueuedConnection,
                                  Q_ARG(QString, id), Q_ARG(bool, ok), Q_ARG(bool, value));
    }
};

// A complete trigger. The reminder refuses it when one of these five keys is missing, and entryId
// comes back as the source of the real-name page.
QVariantMap runParams()
{
    return {
        {"entryId", "e1"}, {"comp", "zel"}, {"ai_app", "writer"}, {"ai_type", "t"}, {"open_position", "p"}};
}

// A window entry whose title is its type; "realname!" is the real-name window with its original switch.
QJsonObject window(const QString &shape)
{
    const bool original = shape.endsWith(QLatin1Char('!'));
    const QString type = original ? shape.chopped(1) : shape;
    // The button text carries the type too, so the action that was run can be traced to its
    // window: "agreement" gives "Go agreement".
    return QJsonObject{{"win_type", type},
                       {"title", type},
                       {"original_switch", original},
                       {"button_config", QJsonObject{{"button_text", "Go " + type}, {"jump_type", "app"}}}};
}

// With no windows the object still holds mk_key and an empty win_set. It is therefore not an empty
// object, which the reminder would reject as a configuration.
QJsonObject configWith(const QStringList &windows)
{
    QJsonArray set;
    for (const QString &shape : windows)
        set.append(window(shape));
    return QJsonObject{{"mk_key", "mk-1"}, {"win_set", set}};
}

// Fields not set here keep the script's defaults; tests that need a late answer set delayMs on the
// result.
hostsim::VesperScript answering(const QList<QJsonObject> &configs, int status = 0)
{
    hostsim::VesperScript script;
    script.status = status;
    script.configs = configs;
    return script;
}

// The configuration asked for and answered.
void load(KSartoEntryAiTips &tips, const QList<QJsonObject> &configs, int status = 0)
{
    hostsim::setVesperScript(answering(configs, status));
    tips.retriveAiTipsData(QString());
    // Waits until the answer has been delivered, so a trigger made after load() sees the
    // configuration. On a time-out the macro records the failure and returns from load() only; the
    // calling test runs on.
    QTRY_COMPARE(hostsim::pendingVesperCalls(), 0);
}

std::string lastAgreedIds()
{
    QString method;
    QByteArray argument;
    kit().lastCall(&method, &argument);
    nimbekapi::account::SetAgreeProtocolArg arg;
    if (method != QLatin1String("account.setAgreeProtocol") || !nimbek::decodeProtocol(argument, arg))
        return "<none>";
    return arg.agreementIds;
}

// The titles (window types) of the consent dialogs run, each confirmed or closed as the hook says.
struct DialogRuns {
    QStringList titles;
    bool confirm = true;
    // Runs while the dialog is open, before the user ends it.
    std::function<void()> whileOpen;

    void install()
    {
        hostsim::setDialogExecHook([this](VaneDialog *d) {
            auto *dialog = static_cast<VaneContentDlg *>(d);
            titles.append(hostsim::contentDlgTitle(dialog));
            if (whileOpen)
                whileOpen();
            if (!confirm)
                return 0;
            if (auto *box = d->findChild<VaneCheckBox *>())
                box->setChecked(true);
            int result = 0;
            // Heard while the hook runs only: the kit ends a played dialog again with the answer.
            QObject scope;
            QObject::connect(d, &QDialog::finished, &scope, [&result](int r) { result = r; });
            QTest::mouseClick(hostsim::contentDlgButton(dialog, 2), Qt::LeftButton);
            return result;
        });
    }
};

// Protocol tasks live as children of the reminder, so a count of 0 shows that finished ones have
// been deleted and do not pile up on it.
int liveTasks(const QObject *owner)
{
    return owner->findChildren<KAIProtocolTask *>().size();
}

} // namespace

class TestAiTips : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void configuration_data();
    void configuration();
    void configurationForAnotherUser_data();
    void configurationForAnotherUser();
    void requestArguments();
    void incompleteTrigger_data();
    void incompleteTrigger();
    void windows_data();
    void windows();
    void confirmSignsInNameOrder();
    void queryFailureStops_data();
    void queryFailureStops();
    void foreignAnswersAndASecondTrigger();
    void aSecondTriggerEndsTheOpenDialog();
    void consentForTheUserItWasShownTo_data();
    void consentForTheUserItWasShownTo();
    void resultsForTheUserTheyStartedFor_data();
    void resultsForTheUserTheyStartedFor();
    void signForPages_data();
    void signForPages();
    void overlappingSignings_data();
    void overlappingSignings();
    void signingAcrossASignInChange_data();
    void signingAcrossASignInChange();
    void reminderSigningBesideAPageSigning();
    void readForPages();
    void frontsAtLoad_data();
    void frontsAtLoad();
    void frontsAnswerWithoutReminder();
    void gateAnswerAfterTheUserChanged_data();
    void gateAnswerAfterTheUserChanged();

private:
    // Owns the reminder through the QObject parent link. Resetting the gate deletes the reminder
    // too, so m_tips must not be used after that; the tests that build a real manager reset it
    // first.
    std::unique_ptr<FakeGate> m_gate;
    KSartoEntryAiTips *m_tips = nullptr;
    DialogRuns m_dialogs;
};

void TestAiTips::init()
{
    // Has to come first, because the agreements and the application id below are set on top of the
    // clean state.
    gatetest::resetHostAndKit();
    kit().setAgreement("zel_ai_service", kServiceId);
    kit().setAgreement("zel_ai_service_privacy", kPrivacyId);
    // In upper case on purpose for requestArguments(), which expects the component "zel" to be
    // derived from it.
    hostsim::setAppId(QStringLiteral("ZEL"));
    m_gate = std::make_unique<FakeGate>();
    m_tips = new KSartoEntryAiTips(m_gate.get());
    // The assignment clears the titles and sets confirm back to true without moving the object, so
    // the pointer held by the hook stays good.
    m_dialogs = DialogRuns();
    m_dialogs.install();
}

void TestAiTips::cleanup()
{
    // Deletes the reminder and its remaining tasks before the reply mode is put back.
    m_gate.reset();
    // Some tests leave the kit dropping, holding or spoiling its replies; the next test needs
    // answers again.
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    hostsim::setDialogExecHook(nullptr);
}

void TestAiTips::configuration_data()
{
    QTest::addColumn<QList<QJsonObject>>("configs");
    QTest::addColumn<int>("status");
    // Whether the reminder accepts the answer as a configuration. Valid means that the trigger
    // starts its queries, not that a window will be shown.
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("shown"); // the window a certified user without agreements sees
    const QJsonObject agreement = configWith({"agreement"});
    QTest::newRow("status not 0") << QList<QJsonObject>{agreement} << 3 << false << "";
    QTest::newRow("empty list") << QList<QJsonObject>() << 0 << false << "";
    QTest::newRow("empty first object") << QList<QJsonObject>{QJsonObject(), agreement} << 0 << false << "";
    QTest::newRow("no win_set: valid, no windows")
        << QList<QJsonObject>{QJsonObject{{"mk_key", "k"}}} << 0 << true << "";
    QTest::newRow("one window") << QList<QJsonObject>{agreement} << 0 << true << "agreement";
    // Only win_type is emptied and the title stays "agreement", so the window would turn up in the
    // recorded titles if it were not skipped.
    QJsonObject unnamed = window("agreement");
    unnamed.insert("win_type", "");
    QTest::newRow("empty win_type skipped")
        << QList<QJsonObject>{QJsonObject{{"win_set", QJsonArray{unnamed}}}} << 0 << true << "";
    // Same win_type but another title, which shows which of the two entries was kept.
    QJsonObject later = window("agreement");
    later.insert("title", "later");
    QTest::newRow("later duplicate wins")
        << QList<QJsonObject>{QJsonObject{{"win_set", QJsonArray{window("agreement"), later}}}} << 0 << true
        << "later";
    // The agreement window in the second object would suit this user. That no dialog appears
    // proves that only the first object's windows were read.
    QTest::newRow("only the first object")
        << QList<QJsonObject>{configWith({"realname"}), agreement} << 0 << true << "";
}

void TestAiTips::configuration()
{
    QFETCH(QList<QJsonObject>, configs);
    QFETCH(int, status);
    QFETCH(bool, valid);
    QFETCH(QString, shown);
    load(*m_tips, configs, status);
    AnswerRecorder caller;
    // The trigger returns the opposite of valid: without a configuration the caller goes on at
    // once, with one it has to wait.
    QCOMPARE(m_tips->handleUserAitrigger(runParams(), &caller, kSlot), !valid);
    if (!valid)
        QCOMPARE(hostsim::countLogs(
                     QStringLiteral("KSartoEntryAiTips::handleUserAitrigger user:%1 vesper config is "
                                    "not valid")
                         .arg(gatetest::kUser)),
                 1);
    // At this point the agreement answer is posted but not yet handled. The processEvents() below
    // delivers it, so a dialog, wanted or not, has run before the titles are compared.
    QTRY_COMPARE(m_gate->protoIds.size(), valid ? 1 : 0);
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogs.titles, shown.isEmpty() ? QStringList() : QStringList{shown});
}

void TestAiTips::configurationForAnotherUser_data()
{
    QTest::addColumn<QString>("then"); // who is signed in when the answer arrives
    QTest::addColumn<int>("calls");
    QTest::newRow("the same user: kept") << gatetest::kUser << 1;
    QTest::newRow("another user: dropped, theirs asked at once") << "u-other" << 2;
    QTest::newRow("nobody: dropped") << "" << 1;
}

void TestAiTips::configurationForAnotherUser()
{
    QFETCH(QString, then);
    QFETCH(int, calls);
    hostsim::VesperScript script = answering({configWith({"agreement"})});
    // Long enough that the answer cannot come by itself during the test; it arrives when
    // fireVesperCalls() is called, after the sign-in has been changed.
    script.delayMs = 60000;
    hostsim::setVesperScript(script);
    m_tips->retriveAiTipsData(QString());
    // A second ask while one runs is dropped.
    m_tips->retriveAiTipsData(QString());
    QCOMPARE(hostsim::vesperCalls().size(), 1);
    if (then.isEmpty())
        hostsim::signOut();
    else if (then != QLatin1String(gatetest::kUser))
        hostsim::signIn(then, QStringLiteral("sid-other"));
    hostsim::fireVesperCalls();
    // The count covers the first request and, for a new user, the one the reminder makes for them:
    // 1 for the same user or nobody, 2 after a switch to "u-other".
    QCOMPARE(hostsim::vesperCalls().size(), calls);
    AnswerRecorder caller;
    // Kept only for the user it was asked for; the new user's own answer is valid.
    QCOMPARE(m_tips->handleUserAitrigger(runParams(), &caller, kSlot),
             then != QLatin1String(gatetest::kUser));
    // The second request is still open, which is why the trigger above went on at once. Once it is
    // answered, the same trigger is taken over by the reminder.
    if (calls == 2) {
        hostsim::fireVesperCalls();
        QVERIFY(!m_tips->handleUserAitrigger(runParams(), &caller, kSlot));
    }
}

void TestAiTips::requestArguments()
{
    load(*m_tips, {configWith({})});
    hostsim::setVesperScript(answering({}));
    m_tips->retriveAiTipsData(QStringLiteral("pdf"));
    hostsim::fireVesperCalls();
    const QList<hostsim::VesperCall> calls = hostsim::vesperCalls();
    // Calls are recorded across scripts: the first is the one made by load() with an empty
    // component, the second the one for "pdf".
    QCOMPARE(calls.size(), 2);
    const hostsim::VesperCall &call = calls.at(0);
    QCOMPARE(call.positionCode, QStringLiteral("AIZELNRSR1001"));
    QCOMPARE(call.resourceId, QStringLiteral("pc_zel_sartoentrylite"));
    QCOMPARE(call.context.data(), m_tips);
    QCOMPARE(call.callback, QStringLiteral("onVesperConfigDataArrived"));
    QVERIFY(call.cached);
    QCOMPARE(call.timeoutMs, 2000);
    QVERIFY(!call.force);
    // The component defaults to the application id in lower case.
    QCOMPARE(call.params, (QVariantMap{{"component", "zel"}}));
    QCOMPARE(calls.at(1).params, (QVariantMap{{"component", "pdf"}}));

    // The host's own time-out answers a service that never does, with a non-zero status.
    hostsim::VesperScript silent;
    // The request stays pending until it is fired, and then ends with the time-out status instead
    // of a configuration.
    silent.answers = false;
    hostsim::setVesperScript(silent);
    m_tips->retriveAiTipsData(QString());
    QCOMPARE(hostsim::pendingVesperCalls(), 1);
    hostsim::fireVesperCalls();
    AnswerRecorder caller;
    // A time-out leaves no usable configuration, so the caller is let through instead of being
    // kept waiting.
    QVERIFY(m_tips->handleUserAitrigger(runParams(), &caller, kSlot));
    QCOMPARE(hostsim::countLogs(
                 QStringLiteral("KSartoEntryAiTips::onVesperConfigDataArrived Vesper Config data is "
                                "empty or return status exception status code %1")
                     .arg(hostsim::kVesperTimeoutStatus)),
             1);

    // Signed out: nothing asked.
    hostsim::signOut();
    m_tips->retriveAiTipsData(QString());
    // Two requests from the first part and the silent one make 3; the ask while signed out adds
    // none.
    QCOMPARE(hostsim::vesperCalls().size(), 3);
}

void TestAiTips::incompleteTrigger_data()
{
    QTest::addColumn<QString>("missing");
    for (const char *key : {"entryId", "comp", "ai_app", "ai_type", "open_position"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestAiTips::incompleteTrigger()
{
    QFETCH(QString, missing);
    // The configuration is valid here, so a refused trigger can only be due to the missing
    // parameter.
    load(*m_tips, {configWith({"agreement"})});
    QVariantMap params = runParams();
    params.remove(missing);
    AnswerRecorder caller;
    QVERIFY(m_tips->handleUserAitrigger(params, &caller, kSlot));
    // The parameters are checked before the first gate query, so a refused trigger leaves no
    // request behind.
    QVERIFY(m_gate->certIds.isEmpty());
    // A missing key is logged as an empty value and the others as given: without comp the line
    // reads "entryId=e1, comp=, ai_app=writer, ai_type=t, open_position=p".
    const QString line =
        QStringLiteral("KSartoEntryAiTips::handleUserAitrigger runParams is not valid, entryId=%1, "
                       "comp=%2, ai_app=%3, ai_type=%4, open_position=%5")
            .arg(missing == "entryId" ? "" : "e1", missing == "comp" ? "" : "zel",
                 missing == "ai_app" ? "" : "writer", missing == "ai_type" ? "" : "t",
                 missing == "open_position" ? "" : "p");
    QCOMPARE(hostsim::countLogs(line), 1);
}

void TestAiTips::windows_data()
{
    QTest::addColumn<bool>("certified");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("signs");
    QTest::addColumn<QString>("action"); // the button text of the action run, or none
    // With all three windows on offer, the user's state alone decides which one is shown.
    const QStringList all{"realname", "agreement", "no_agreement"};
    QTest::newRow("not certified: real-name dialog, confirmed: page")
        << false << false << all << true << QStringList{"realname"} << 1 << false << "";
    QTest::newRow("not certified: real-name dialog, closed: nothing")
        << false << false << all << false << QStringList{"realname"} << 0 << false << "";
    // Accepted is true here, yet the real-name page still opens: certification is looked at before
    // the agreements.
    QTest::newRow("not certified, original switch: page without dialog")
        << false << true << QStringList{"realname!", "agreement"} << true << QStringList() << 1 << false
        << "";
    // An agreement window is on offer but is not used in place of the missing real-name window.
    QTest::newRow("not certified, no real-name window: nothing")
        << false << false << QStringList{"agreement", "no_agreement"} << true << QStringList() << 0 << false
        << "";
    QTest::newRow("certified, not accepted: agreement dialog, confirmed: signed and action")
        << true << false << all << true << QStringList{"agreement"} << 0 << true << "Go agreement";
    QTest::newRow("certified, not accepted: agreement dialog, closed: nothing")
        << true << false << all << false << QStringList{"agreement"} << 0 << false << "";
    QTest::newRow("certified and accepted: no_agreement dialog, confirmed: action only")
        << true << true << all << true << QStringList{"no_agreement"} << 0 << false << "Go no_agreement";
    // As above, no other window stands in for the missing one, and with no dialog there is no
    // action either.
    QTest::newRow("certified and accepted, no such window: nothing")
        << true << true << QStringList{"realname", "agreement"} << true << QStringList() << 0 << false << "";
}

void TestAiTips::windows()
{
    QFETCH(bool, certified);
    QFETCH(bool, accepted);
    QFETCH(QStringList, windows);
    QFETCH(bool, confirm);
    QFETCH(QStringList, dialogs);
    QFETCH(int, pages);
    QFETCH(bool, signs);
    QFETCH(QString, action);
    load(*m_tips, {configWith(windows)});
    m_gate->certified = certified;
    m_gate->accepted = accepted;
    m_dialogs.confirm = confirm;
    AnswerRecorder caller;
    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &caller, kSlot));
    // The agreements are queried even for a user who is not certified; the window is chosen only
    // when both answers are in.
    QTRY_COMPARE(m_gate->protoIds.size(), 1);
    // The agreement query asks for the AI agreements, by an empty name.
    QCOMPARE(m_gate->protocolNames, QStringList{QString()});
    QTRY_COMPARE(m_dialogs.titles, dialogs);
    QTRY_COMPARE(m_gate->pageSources.size(), pages);
    // The page is told where it was opened from by the trigger's entryId.
    if (pages)
        QCOMPARE(m_gate->pageSources.first(), QStringLiteral("e1"));
    // Waiting is needed because the ids may have to be asked for first, so the signing request can
    // come some time after the click.
    if (signs)
        QTRY_COMPARE(lastAgreedIds(), std::string(kBothSigned));
    const QList<QJsonObject> actions = hostsim::vesperActions();
    QCOMPARE(actions.size(), action.isEmpty() ? 0 : 1);
    if (!action.isEmpty())
        QCOMPARE(actions.first().value("button_text").toString(), action);
    QCoreApplication::processEvents();
    // Gives a signing that should not happen the chance to show up, since the events have been
    // processed before this check.
    if (!signs)
        QCOMPARE(lastAgreedIds(), std::string("<none>"));
    // The dialog, page and signing do not answer the caller.
    QVERIFY(caller.answers.isEmpty());
    // This is what finally answers the caller. The answer is queued, hence the wait on the next
    // line.
    m_tips->notifyAiTipsResult(true);
    QTRY_COMPARE(caller.answers.size(), 1);
    QCOMPARE(caller.answers.first().arguments, QVariantList{true});
}

// In its own process: the first signing finds the gate's name map empty, the second after a gate query.
void TestAiTips::confirmSignsInNameOrder()
{
    load(*m_tips, {configWith({"agreement"})});
    // The fake keeps saying "not accepted", so the second trigger shows the agreement window again
    // although the first has already signed.
    m_gate->accepted = false;
    for (const bool idsKnown : {false, true}) {
        if (idsKnown) {
            bool answered = false;
            // Fills the name-to-id map of the process-wide certification manager, which the
            // reminder's signing uses as well.
            KUserCertificationManager::instance()->queryProtocol(
                {"zel_ai_service", "zel_ai_service_privacy"},
                [&answered](int, bool, bool) { answered = true; });
            QTRY_VERIFY(answered);
            QCOMPARE(KUserCertificationManager::instance()->protocolNameToId().size(), 2);
        }
        const int calls = kit().callCount();
        AnswerRecorder caller;
        QVERIFY(!m_tips->handleUserAitrigger(runParams(), &caller, kSlot));
        QTRY_COMPARE(lastAgreedIds(), std::string(kBothSigned));
        // With the ids known one request signs; otherwise a query-only task asks for them first.
        QCOMPARE(kit().callCount() - calls, idsKnown ? 1 : 2);
        // The kit is reset only when no task is left, so that no reply from this round falls into
        // the next one.
        QTRY_COMPARE(liveTasks(m_tips), 0);
        kit().reset();
        kit().setAgreement("zel_ai_service", kServiceId);
        kit().setAgreement("zel_ai_service_privacy", kPrivacyId);
    }
}

void TestAiTips::queryFailureStops_data()
{
    QTest::addColumn<bool>("certOk");
    QTest::addColumn<bool>("protoOk");
    QTest::addColumn<int>("protocolQueries");
    QTest::addColumn<QString>("line");
    // The two queries run one after the other: a failed certification means that the agreement
    // query is never made, hence 0.
    QTest::newRow("certification fails")
        << false << true << 0 << "KSartoEntryAiTips::onQueryUserCertification: network error";
    QTest::newRow("agreements fail") << true << false << 1
                                     << "KSartoEntryAiTips::onQueryIsAcceptedProtocol: network error";
}

void TestAiTips::queryFailureStops()
{
    QFETCH(bool, certOk);
    QFETCH(bool, protoOk);
    QFETCH(int, protocolQueries);
    QFETCH(QString, line);
    load(*m_tips, {configWith({"realname", "agreement", "no_agreement"})});
    m_gate->certOk = certOk;
    m_gate->protoOk = protoOk;
    AnswerRecorder caller;
    // Still false: the failure arrives later as a queued answer, when the trigger has already
    // returned.
    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &caller, kSlot));
    QTRY_COMPARE(hostsim::countLogs(line), 1);
    QCoreApplication::processEvents();
    QCOMPARE(m_gate->protoIds.size(), protocolQueries);
    QVERIFY(m_dialogs.titles.isEmpty());
    // Even when something ends the reminder's state, an emitted trigger shows nothing.
    emit m_tips->sigHandleUserAitrigger();
    QVERIFY(m_dialogs.titles.isEmpty());
}

void TestAiTips::foreignAnswersAndASecondTrigger()
{
    load(*m_tips, {configWith({"agreement"})});
    m_gate->autoAnswer = false;
    AnswerRecorder first;
    AnswerRecorder second;
    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &first, kSlot));
    first.callReturned();
    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &second, kSlot));
    QCOMPARE(m_gate->certIds, (QStringList{"cert-1", "cert-2"}));
    // The replaced caller is told at once, before any query is answered: it goes on without a reminder.
    QTRY_COMPARE(first.answers.size(), 1);
    QCOMPARE(first.answers.first().arguments, QVariantList{false});
    QVERIFY(first.answers.first().afterReturn);

    // The first trigger's answer is another request's now.
    FakeGate::answer(m_tips, "onQueryUserCertification", "cert-1", true, true);
    QTRY_COMPARE(hostsim::countLogs("KSartoEntryAiTips::onQueryUserCertification: requestId is not matched"),
                 1);
    QVERIFY(m_gate->protoIds.isEmpty());
    FakeGate::answer(m_tips, "onQueryUserCertification", "cert-2", true, true);
    QTRY_COMPARE(m_gate->protoIds.size(), 1);
    FakeGate::answer(m_tips, "onQueryIsAcceptedProtocol", "proto-0", true, false);
    QTRY_COMPARE(hostsim::countLogs("KSartoEntryAiTips::onQueryIsAcceptedProtocol: requestId is not matched"),
                 1);
    QVERIFY(m_dialogs.titles.isEmpty());
    FakeGate::answer(m_tips, "onQueryIsAcceptedProtocol", "proto-1", true, false);
    QTRY_COMPARE(m_dialogs.titles, QStringList{"agreement"});

    // The page's answer goes to the caller that came last, once; the first heard nothing more.
    m_tips->notifyAiTipsResult(true);
    m_tips->notifyAiTipsResult(false);
    QTRY_COMPARE(second.answers.size(), 1);
    QCOMPARE(second.answers.first().arguments, QVariantList{true});
    QCoreApplication::processEvents();
    QCOMPARE(second.answers.size(), 1);
    QCOMPARE(first.answers.size(), 1);
    for (const char *result : {"0", "1"})
        QCOMPARE(
            hostsim::countLogs(QStringLiteral("KSartoEntryAiTips::notifyAiTipsResult user:%1 invokeMethod "
                                              "slotName: onAnswer result:%2 status:1")
                                   .arg(gatetest::kUser, result)),
            1);
}

// The real modal run, no hook: a second trigger while the first one's dialog is open ends that flow (its
// dialog goes, its caller is answered false) and shows its own dialog, whose confirmation signs once.
void TestAiTips::aSecondTriggerEndsTheOpenDialog()
{
    hostsim::setDialogExecHook(nullptr);
    load(*m_tips, {configWith({"agreement"})});
    AnswerRecorder first;
    AnswerRecorder second;
    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &first, kSlot));
    QTRY_COMPARE(visibleTopLevels<VaneContentDlg>("KPrivilegePrivacyWidget").size(), 1);
    const QPointer<VaneContentDlg> firstDialog =
        visibleTopLevels<VaneContentDlg>("KPrivilegePrivacyWidget").first();
    QVERIFY(firstDialog->windowModality() != Qt::NonModal);

    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &second, kSlot));
    QTRY_VERIFY(firstDialog.isNull());
    QTRY_COMPARE(first.answers.size(), 1);
    QCOMPARE(first.answers.first().arguments, QVariantList{false});
    QTRY_COMPARE(visibleTopLevels<VaneContentDlg>("KPrivilegePrivacyWidget").size(), 1);
    VaneContentDlg *dialog = visibleTopLevels<VaneContentDlg>("KPrivilegePrivacyWidget").first();
    dialog->findChild<VaneCheckBox *>()->setChecked(true);
    QTest::mouseClick(hostsim::contentDlgButton(dialog, 2), Qt::LeftButton);
    QTRY_COMPARE(lastAgreedIds(), std::string(kBothSigned));
    QTRY_COMPARE(hostsim::vesperActions().size(), 1);
    QTRY_VERIFY(topLevels<VaneContentDlg>("KPrivilegePrivacyWidget").isEmpty());
    QTRY_COMPARE(hostsim::countLogs("KSartoEntryAiTips::onAgreeProtocolRpcComplete err:0 isSuccess:1"), 1);
    QVERIFY(second.answers.isEmpty());
    QCOMPARE(first.answers.size(), 1);
}

void TestAiTips::consentForTheUserItWasShownTo_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>(
        "change"); // while the dialog is open: "", "sign-in" of another user, "sign-out"
    QTest::newRow("agreement, same user: signed and action") << "agreement"
                                                             << "";
    QTest::newRow("agreement, another user: nothing") << "agreement"
                                                      << "sign-in";
    QTest::newRow("agreement, signed out: nothing") << "agreement"
                                                    << "sign-out";
    QTest::newRow("no_agreement, another user: no action") << "no_agreement"
                                                           << "sign-in";
    QTest::newRow("real name, same user: the page") << "realname"
                                                    << "";
    QTest::newRow("real name, another user: no page") << "realname"
                                                      << "sign-in";
}

// The user confirms a dialog shown to the user signed in before: nothing is signed, no action or page runs,
// and the caller waits as for a closed dialog.
void TestAiTips::consentForTheUserItWasShownTo()
{
    QFETCH(QString, window);
    QFETCH(QString, change);
    load(*m_tips, {configWith({window})});
    m_gate->certified = window != QLatin1String("realname");
    m_gate->accepted = window == QLatin1String("no_agreement");
    m_dialogs.whileOpen = [change] {
        if (change == QLatin1String("sign-in"))
            hostsim::signIn(QStringLiteral("u-other"), QStringLiteral("sid-other"));
        else if (change == QLatin1String("sign-out"))
            hostsim::signOut();
    };
    AnswerRecorder caller;
    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &caller, kSlot));
    QTRY_COMPARE(m_dialogs.titles, QStringList{window});
    const bool acts = change.isEmpty();
    if (acts && window == QLatin1String("agreement"))
        QTRY_COMPARE(lastAgreedIds(), std::string(kBothSigned));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(m_gate->pageSources.size(), acts && window == QLatin1String("realname") ? 1 : 0);
    QCOMPARE(hostsim::vesperActions().size(), acts && window != QLatin1String("realname") ? 1 : 0);
    if (!acts)
        QCOMPARE(lastAgreedIds(), std::string("<none>"));
    QVERIFY(caller.answers.isEmpty());
    m_tips->notifyAiTipsResult(false);
    QTRY_COMPARE(caller.answers.size(), 1);
    QCOMPARE(caller.answers.first().arguments, QVariantList{false});
}

void TestAiTips::resultsForTheUserTheyStartedFor_data()
{
    QTest::addColumn<bool>("realName"); // the real-name page's result, else a page's signing
    QTest::addColumn<bool>("userChanged");
    QTest::addColumn<QString>("next"); // the window the same state shows afterwards
    // A result counts only if the user is still the one it was started for. After a signing the
    // same user moves on to "no_agreement", while after a user change the flag stays unset and
    // "agreement" is shown again.
    QTest::newRow("real-name result, same user") << true << false << "agreement";
    QTest::newRow("real-name result, user changed") << true << true << "realname";
    QTest::newRow("signing result, same user") << false << false << "no_agreement";
    QTest::newRow("signing result, user changed") << false << true << "agreement";
}

void TestAiTips::resultsForTheUserTheyStartedFor()
{
    QFETCH(bool, realName);
    QFETCH(bool, userChanged);
    QFETCH(QString, next);
    load(*m_tips, {configWith({"realname!", "agreement", "no_agreement"})});
    m_gate->certified = !realName;
    m_dialogs.confirm = false;
    AnswerRecorder caller;
    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &caller, kSlot));
    QTRY_COMPARE(m_gate->protoIds.size(), 1);
    QTRY_VERIFY(realName ? m_gate->pageSources.size() == 1 : m_dialogs.titles.size() == 1);

    AnswerRecorder signer;
    QPointer<KAgreeProtocolAnswer> signing;
    if (!realName) {
        // The agreements' query answered, the signing itself never: the test answers it, as a kit naming no
        // user would.
        kit().setReplyMode(nimbekstub::ReplyHeld);
        m_tips->signPrivacyAgreement({"zel_ai_service", "zel_ai_service_privacy"}, &signer, kSlot);
        kit().setReplyMode(nimbekstub::ReplyDropped);
        QCOMPARE(kit().releaseHeld(), 1);
        QTRY_VERIFY(signing = m_tips->findChild<KAgreeProtocolAnswer *>());
        QCOMPARE(lastAgreedIds(), std::string(kBothSigned));
    }
    if (userChanged)
        hostsim::signIn(QStringLiteral("u-other"), QStringLiteral("sid-other"));
    if (realName)
        QMetaObject::invokeMethod(m_tips, "onCertificationFinish", Q_ARG(bool, true));
    else
        QMetaObject::invokeMethod(signing, "onAgreeProtocolRpcComplete", Q_ARG(int, 0), Q_ARG(bool, true),
                                  Q_ARG(QString, QString()), Q_ARG(QString, QStringLiteral("302,301")));
    // The page signer is answered either way: false once its user has gone.
    if (!realName) {
        QTRY_COMPARE(signer.answers.size(), 1);
        QCOMPARE(signer.answers.first().arguments, QVariantList{!userChanged});
    }
    // The flags decide the next window of the same answered queries.
    m_dialogs.titles.clear();
    const int pages = m_gate->pageSources.size();
    emit m_tips->sigHandleUserAitrigger();
    if (next == QLatin1String("realname"))
        QCOMPARE(m_gate->pageSources.size(), pages + 1);
    else
        QCOMPARE(m_dialogs.titles, QStringList{next});
}

void TestAiTips::signForPages_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("serviceFails");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("both agreements") << QStringList{"zel_ai_service", "zel_ai_service_privacy"} << false
                                     << true << QByteArray(kBothSigned);
    // The ids must be known before anything can be signed. When that query brings no readable
    // answer, no signing request is sent and the page is told false.
    QTest::newRow("the service's answer is unreadable")
        << QStringList{"zel_ai_service"} << true << false << QByteArray("<none>");
    QTest::newRow("no names: answered false") << QStringList() << false << false << QByteArray("<none>");
    // One unknown name stops the whole signing: the known agreement is not signed on its own.
    QTest::newRow("a name the service does not list")
        << QStringList{"zel_ai_service", "zel_unknown"} << false << false << QByteArray("<none>");
}

void TestAiTips::signForPages()
{
    QFETCH(QStringList, names);
    QFETCH(bool, serviceFails);
    QFETCH(bool, ok);
    QFETCH(QByteArray, sent);
    if (serviceFails)
        kit().setReplyMode(nimbekstub::ReplyBadResultData);
    AnswerRecorder signer;
    m_tips->signPrivacyAgreement(names, &signer, kSlot);
    // Marks the moment the call has returned. An answer recorded later has afterReturn set, which
    // must hold even for the empty list, where there is nothing to ask the service.
    signer.callReturned();
    QTRY_COMPARE(signer.answers.size(), 1);
    QVERIFY(signer.answers.first().afterReturn);
    QCOMPARE(signer.answers.first().arguments, QVariantList{ok});
    QCOMPARE(QByteArray::fromStdString(lastAgreedIds()), sent);
    QTRY_COMPARE(liveTasks(m_tips), 0);
    // Lets a second answer arrive, if there were one, before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(signer.answers.size(), 1);
}

void TestAiTips::overlappingSignings_data()
{
    QTest::addColumn<bool>("firstHeld"); // the first signing's query waits until the second is answered
    QTest::newRow("in order") << false;
    QTest::newRow("the second answered first") << true;
}

// Two pages sign at once: each is answered once, with its own signing's result.
void TestAiTips::overlappingSignings()
{
    QFETCH(bool, firstHeld);
    AnswerRecorder first;
    AnswerRecorder second;
    if (firstHeld)
        kit().setReplyMode(nimbekstub::ReplyHeld);
    m_tips->signPrivacyAgreement({"zel_unknown"}, &first, kSlot);
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    m_tips->signPrivacyAgreement({"zel_ai_service", "zel_ai_service_privacy"}, &second, kSlot);
    QTRY_COMPARE(second.answers.size(), 1);
    QCOMPARE(second.answers.first().arguments, QVariantList{true});
    if (firstHeld) {
        QCoreApplication::processEvents();
        QCOMPARE(first.answers.size(), 0);
        QCOMPARE(kit().releaseHeld(), 1);
    }
    QTRY_COMPARE(first.answers.size(), 1);
    QCOMPARE(first.answers.first().arguments, QVariantList{false});
    QTRY_COMPARE(liveTasks(m_tips), 0);
    QCoreApplication::processEvents();
    QCOMPARE(first.answers.size(), 1);
    QCOMPARE(second.answers.size(), 1);
}

void TestAiTips::signingAcrossASignInChange_data()
{
    QTest::addColumn<bool>("whileSigning"); // else while the names are looked up
    QTest::newRow("another user signs in while the names are looked up") << false;
    QTest::newRow("another user signs in while the kit signs") << true;
}

// A page's signing for one user ends after another has signed in: the page is answered false, and nothing
// is signed for the new user.
void TestAiTips::signingAcrossASignInChange()
{
    QFETCH(bool, whileSigning);
    AnswerRecorder signer;
    const int calls = kit().callCount();
    // Held, then answered naming no user, as a kit may: only the module can tell whose answer it is.
    if (!whileSigning)
        kit().setReplyMode(nimbekstub::ReplyHeldEmptyUser);
    m_tips->signPrivacyAgreement({"zel_ai_service", "zel_ai_service_privacy"}, &signer, kSlot);
    // The look-up has gone out; the signing that follows it is held.
    if (whileSigning)
        kit().setReplyMode(nimbekstub::ReplyHeldEmptyUser);
    QTRY_COMPARE(kit().callCount(), calls + (whileSigning ? 2 : 1));
    hostsim::signIn(QStringLiteral("u-other"), QStringLiteral("sid-other"));
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    QCOMPARE(kit().releaseHeld(), 1);
    QTRY_COMPARE(signer.answers.size(), 1);
    QCOMPARE(signer.answers.first().arguments, QVariantList{false});
    QTRY_COMPARE(liveTasks(m_tips), 0);
    QCOMPARE(kit().callCount(), calls + 2 - (whileSigning ? 0 : 1));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(signer.answers.size(), 1);
}

// The reminder's own signing ends while a page's waits in the kit: it answers nobody.
void TestAiTips::reminderSigningBesideAPageSigning()
{
    load(*m_tips, {configWith({"agreement"})});
    m_gate->accepted = false;
    AnswerRecorder signer;
    kit().setReplyMode(nimbekstub::ReplyHeld);
    m_tips->signPrivacyAgreement({"zel_ai_service", "zel_ai_service_privacy"}, &signer, kSlot);
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    AnswerRecorder caller;
    QVERIFY(!m_tips->handleUserAitrigger(runParams(), &caller, kSlot));
    QTRY_COMPARE(m_dialogs.titles, QStringList{"agreement"});
    QTRY_COMPARE(lastAgreedIds(), std::string(kBothSigned));
    QTRY_COMPARE(hostsim::countLogs("KSartoEntryAiTips::onAgreeProtocolRpcComplete err:0 isSuccess:1"), 1);
    QCoreApplication::processEvents();
    QCOMPARE(signer.answers.size(), 0);

    QCOMPARE(kit().releaseHeld(), 1);
    QTRY_COMPARE(signer.answers.size(), 1);
    QCOMPARE(signer.answers.first().arguments, QVariantList{true});
    QTRY_COMPARE(hostsim::countLogs("KSartoEntryAiTips::onAgreeProtocolRpcComplete err:0 isSuccess:1"), 2);
    QCoreApplication::processEvents();
    QCOMPARE(signer.answers.size(), 1);
    QVERIFY(caller.answers.isEmpty());
}

void TestAiTips::readForPages()
{
    AnswerRecorder reader;
    m_tips->getPrivacyAgreement({"zel_ai_service"}, &reader, kSlot);
    QTRY_COMPARE(reader.answers.size(), 1);
    // The answer is a single map keyed by agreement name.
    const QVariantMap infos = reader.answers.first().arguments.value(0).toMap();
    QVERIFY(infos.contains(QStringLiteral("zel_ai_service")));
    QTRY_COMPARE(liveTasks(m_tips), 0);

    // A receiver gone before the answer gets nothing; the task still goes.
    auto *gone = new AnswerRecorder;
    // The reply is kept in the kit until releaseHeld(), so the receiver can be deleted while the
    // task is still running.
    kit().setReplyMode(nimbekstub::ReplyHeld);
    m_tips->getPrivacyAgreement({"zel_ai_service"}, gone, kSlot);
    QCOMPARE(liveTasks(m_tips), 1);
    delete gone;
    QCOMPARE(kit().releaseHeld(), 1);
    QTRY_COMPARE(liveTasks(m_tips), 0);
}

void TestAiTips::frontsAtLoad_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::newRow("switch on") << true;
    QTest::newRow("switch off") << false;
}

// A manager made signed in asks once (its second ask finds the first running); the switch, read with the
// feature configuration after the login's ask, decides whether a login change asks again.
void TestAiTips::frontsAtLoad()
{
    QFETCH(bool, switchOn);
    // Removes the fixture's own reminder, so that the requests counted below are the manager's
    // alone.
    m_gate.reset();
    QJsonObject group{
        {"40956", QJsonObject{{"children", QJsonArray{QJsonObject{
                                               {"properties", QJsonObject{{"isMainSwitchOn", true}}}}}}}}};
    // Only this switch differs between the rows; the main switch above stays on in both.
    group.insert(
        "48148",
        QJsonObject{{"children",
                     QJsonArray{QJsonObject{{"properties", QJsonObject{{"isAiTipsSwitchOn", switchOn}}}}}}});
    // The configuration and its finished state are put in place before the manager is made, so the
    // switch is there to be read when the manager starts.
    QVERIFY(hostsim::loadDyxcombJson(QJsonObject{{"60", group}}));
    hostsim::setDyxcombInitFinished(60, true, false);
    hostsim::setPluginManagerLoadFinished(true, false);
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    hostsim::VesperScript script = answering({configWith({"agreement"})});
    // Keeps each request open until it is fired, so the one made for the new login is still
    // running when retriveAiTips() is called.
    script.delayMs = 60000;
    hostsim::setVesperScript(script);
    KSartoEntryMgr mgr;
    QCOMPARE(hostsim::vesperCalls().size(), 1);
    hostsim::fireVesperCalls();
    AnswerRecorder caller;
    // The trigger front goes on at once with the switch off, configuration or not.
    QCOMPARE(mgr.handleUserAitrigger(runParams(), &caller, kSlot), !switchOn);
    // With the switch on this makes a second request; with it off the count stays at the one made
    // at start.
    hostsim::signIn(QStringLiteral("u-next"), QStringLiteral("sid-next"));
    QCOMPARE(hostsim::vesperCalls().size(), switchOn ? 2 : 1);
    mgr.retriveAiTips(QStringLiteral("et"));
    QCOMPARE(hostsim::vesperCalls().size(), switchOn ? 2 : 1); // a request still runs, or the switch is off
}

void TestAiTips::frontsAnswerWithoutReminder()
{
    m_gate.reset();
    // Done before the manager is made, so its start finds no user and asks for nothing.
    hostsim::signOut();
    KSartoEntryMgr mgr;
    QVERIFY(hostsim::vesperCalls().isEmpty());
    AnswerRecorder caller;
    QVERIFY(mgr.handleUserAitrigger(runParams(), &caller, kSlot));
    // The trigger went on at once and left no caller waiting, so this result has nobody to go to.
    mgr.notifyAiTipsResult(true);
    QCoreApplication::processEvents();
    QVERIFY(caller.answers.isEmpty());
    // The reminder exists although nobody was signed in, which lets the signing and reading fronts
    // work after a later login.
    QCOMPARE(mgr.findChildren<KSartoEntryAiTips *>().size(), 1);

    // Signing and reading through the fronts.
    hostsim::signIn(QString::fromLatin1(gatetest::kUser), QString::fromLatin1(gatetest::kSession));
    AnswerRecorder signer;
    mgr.signPrivacyAgreement({"zel_ai_service", "zel_ai_service_privacy"}, &signer, kSlot);
    QTRY_COMPARE(signer.answers.size(), 1);
    QCOMPARE(signer.answers.first().arguments, QVariantList{true});
    AnswerRecorder reader;
    mgr.getPrivacyAgreement({"zel_ai_service_privacy"}, &reader, kSlot);
    QTRY_COMPARE(reader.answers.size(), 1);
}

// Through the real gate: a sign-in change between the query and its answer stops the reminder. A reply that
// names its user is refused for the new one by the kit's client already; one naming nobody only by the
// gate's own test of who asked.
void TestAiTips::gateAnswerAfterTheUserChanged_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("held, naming its user") << int(nimbekstub::ReplyHeld);
    QTest::newRow("naming no user") << int(nimbekstub::ReplyEmptyUser);
}

void TestAiTips::gateAnswerAfterTheUserChanged()
{
    QFETCH(int, mode);
    m_gate.reset();
    hostsim::setVesperScript(answering({configWith({"realname", "agreement", "no_agreement"})}));
    KSartoEntryMgr mgr;
    QTRY_COMPARE(hostsim::pendingVesperCalls(), 0);
    kit().setReplyMode(nimbekstub::ReplyMode(mode));
    AnswerRecorder caller;
    QVERIFY(!mgr.handleUserAitrigger(runParams(), &caller, kSlot));
    // Before the event loop can take the kit's reply in.
    hostsim::signIn(QStringLiteral("u-other"), QStringLiteral("sid-other"));
    if (mode == nimbekstub::ReplyHeld) {
        int released = 0;
        QTRY_VERIFY((released += kit().releaseHeld()) > 0);
    }
    QTRY_COMPARE(hostsim::countLogs("KSartoEntryAiTips::onQueryUserCertification: network error"), 1);
    QCoreApplication::processEvents();
    QVERIFY(m_dialogs.titles.isEmpty());
}

HOSTSIM_TEST_MAIN(TestAiTips)
#include "tst_aitips.moc"
