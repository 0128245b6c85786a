/*
 * Asks the gate's two questions, whether the user has accepted the agreements and whether the user
 * is certified, and follows each one from the call to everything it leaves behind. A test first
 * puts the simulated host and the stubbed service into a state, then asks through the proxy or the
 * entry manager, with an AnswerRecorder as the receiver. The answer arrives from the event loop,
 * so the checks wait for it and then compare it with the report, the log and the toasts of the
 * same query. Host, service and toasts are shared by the whole program, so init() and cleanup()
 * put them back around each data row.
 */
#include "entry/ksartoentrymgr.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/kgatecache.h"
#include "gate/kusercertificationproxy.h"
#include "host/hostconfigstore.h"
#include "host/uikit/vanetoastwidget.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configstore.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/rowbuilder.h"
#include "tests/support/toplevels.h"
#include <QRegularExpression>

using gatetest::kit;

namespace
{
// answers() expects a failure toast to show exactly this text.
const QString kToastText = QStringLiteral("Network access is abnormal, please try again later");

// The list is built anew at each call, so it shows the toasts of that moment; a stored copy may
// hold pointers to toasts that have since been deleted.
QList<VaneToastWidget *> toasts()
{
    return topLevels<VaneToastWidget>();
}

// A row of answers(): the query, the host and the kit, then the answer and whether a toast shows. A row
// names what differs from an agreement query on the internet edition that asks for a toast.
class AnswerRow : public RowBuilder<AnswerRow>
{
public:
    using RowBuilder::RowBuilder;
    // The row is added when the temporary dies at the end of its statement, after the last chained
    // setter. The values must stand in the order of addColumns(): QTest compares only the type at
    // each position, so two swapped bools would go unnoticed.
    ~AnswerRow()
    {
        QTest::newRow(name()) << m_certification << m_intranet << m_receiverAlive << m_failing << m_showToast
                              << m_serviceState << m_isSuccess << m_value << m_toast;
    }
    // Has to run before the first row, since QTest takes rows only once the table has its columns.
    static void addColumns()
    {
        QTest::addColumn<bool>("certification");
        QTest::addColumn<bool>("intranet");
        QTest::addColumn<bool>("receiverAlive");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("showToast");
        QTest::addColumn<QByteArray>("serviceState"); // accepted ids, or the certification record
        QTest::addColumn<bool>("isSuccess");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("toast");
    }

    // Takes the ids as one comma-separated text. "201,202" makes the query answer true and "201"
    // alone makes it answer false.
    AnswerRow &accepted(const char *ids) { return set(m_serviceState, QByteArray(ids)); }
    // Also switches the row to the certification query, because both queries share the one
    // serviceState column. A later accepted() would replace the record but leave the query
    // switched.
    AnswerRow &certification(const char *record)
    {
        m_certification = true;
        return set(m_serviceState, QByteArray(record));
    }
    AnswerRow &intranet() { return set(m_intranet, true); }
    AnswerRow &receiverGone() { return set(m_receiverAlive, false); }
    AnswerRow &failing() { return set(m_failing, true); }
    AnswerRow &noToastAsked() { return set(m_showToast, false); }
    // The value is stated for a failing query too, since the receiver gets it along with isSuccess
    // and answers() compares both.
    AnswerRow &answers(bool isSuccess, bool value)
    {
        m_isSuccess = isSuccess;
        return set(m_value, value);
    }
    AnswerRow &toast() { return set(m_toast, true); }

private:
    bool m_certification = false;
    bool m_intranet = false;
    bool m_receiverAlive = true;
    bool m_failing = false;
    bool m_showToast = true;
    QByteArray m_serviceState;
    bool m_isSuccess = false;
    bool m_value = false;
    bool m_toast = false;
};
} // namespace

class TestGateProxy : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void cacheAnswers_data();
    void cacheAnswers();
    void invalidSlotIsLogged();
    void oneToastForTwoFailures();
    void managerFronts();
    void verificationFront_data();
    void verificationFront();
};

void TestGateProxy::init()
{
    gatetest::resetHostAndKit();
}

// QtTest calls this after each data row, also when a check in it failed half-way, so a toast still
// open can't be counted by the next row.
void TestGateProxy::cleanup()
{
    qDeleteAll(toasts());
}

// In the rows with receiverGone(), the two arguments of answers() are not compared, as nobody is
// left to hear them. What such a row proves is its report, its log line and its toast.
void TestGateProxy::answers_data()
{
    AnswerRow::addColumns();

    AnswerRow("agreements accepted").accepted("201,202").answers(true, true);
    AnswerRow("one agreement not accepted").accepted("201").answers(true, false);
    AnswerRow("agreement query failing, toast").failing().answers(false, false).toast();
    AnswerRow("agreement query failing, no toast asked").failing().noToastAsked().answers(false, false);
    AnswerRow("agreement query failing, receiver gone")
        .receiverGone()
        .failing()
        .answers(false, false)
        .toast();
    // The same failure as above, but the intranet edition answers success and true and shows no
    // toast. Only the report still tells of the error.
    AnswerRow("agreement query failing, intranet").intranet().failing().answers(true, true);
    AnswerRow("certified")
        .certification(R"({"certification":1,"realName":"Han Meimei"})")
        .answers(true, true);
    AnswerRow("not certified").certification(R"({"certification":0})").answers(true, false);
    // The failure reply leaves the record's 1 in force, so the receiver gets isSuccess false
    // together with value true. Compare the failing agreement query, which answers false for both.
    AnswerRow("certification failing keeps the record's value")
        .certification(R"({"certification":1})")
        .failing()
        .answers(false, true)
        .toast();
    AnswerRow("certification failing, receiver gone")
        .certification(R"({"certification":0})")
        .receiverGone()
        .failing()
        .noToastAsked()
        .answers(false, false);
    // The record says 0 and the answer is still true, so on the intranet edition the value of a
    // failed query doesn't come from the record.
    AnswerRow("certification failing, intranet")
        .certification(R"({"certification":0})")
        .intranet()
        .failing()
        .answers(true, true);
}

void TestGateProxy::answers()
{
    QFETCH(bool, certification);
    QFETCH(bool, intranet);
    QFETCH(bool, receiverAlive);
    QFETCH(bool, failing);
    QFETCH(bool, showToast);
    QFETCH(QByteArray, serviceState);
    QFETCH(bool, isSuccess);
    QFETCH(bool, value);
    QFETCH(bool, toast);

    hostsim::setIntranet(intranet);
    if (certification)
        kit().setCertification(gatetest::kUser, serviceState.constData());
    else
        kit().setAccepted(gatetest::kUser, serviceState.constData());
    if (failing) {
        // The accepted answer fails in any case; the certification answer keeps its record.
        kit().setReplyMode(certification ? nimbekstub::ReplyFailureState : nimbekstub::ReplyBadResultData);
        // Two different codes, so that swapped report fields would show: 5 has to come out as
        // knetworkerror and 6 as qnetworkerror.
        kit().setNetworkErrors(5, 6);
    }

    KUserCertificationProxy proxy;
    // On the heap, so that a row can delete it between the call and the answer.
    auto *receiver = new AnswerRecorder;
    const QString slot = QStringLiteral("onAnswer");
    const QString id = certification ? proxy.queryUserCertification(receiver, slot, showToast)
                                     : proxy.isAcceptedProtocol(receiver, slot, showToast);
    // Tells the recorder that the call is over. From here on it can mark an answer as afterReturn,
    // which is checked below.
    receiver->callReturned();
    // The caller holds the id before the answer comes, and the answer brings the same id along;
    // that is how the two are matched.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch());
    // Deleted after the query has started and before the event loop runs again, so the proxy has
    // to find out by itself that its receiver is gone.
    if (!receiverAlive)
        delete receiver;

    const QString report =
        certification ? QStringLiteral("UserCertification") : QStringLiteral("AcceptedProtocol");
    // One report is due whether or not the receiver lives. For a receiver that is gone this is the
    // only wait, so its log line and toast must be there by the time the report is.
    QTRY_COMPARE(hostsim::reports().size(), 1);
    const hostsim::ReportEvent event = hostsim::reports().first();
    QCOMPARE(event.name, QStringLiteral("ai_access_request"));
    QCOMPARE(event.fields.value("type"), report);
    QCOMPARE(event.fields.value("ipc"), QStringLiteral("1"));
    QCOMPARE(event.fields.value("state"), QStringLiteral("0"));
    // The report carries the real error codes, also on the intranet edition.
    QCOMPARE(event.fields.value("qnetworkerror"), failing ? QStringLiteral("6") : QStringLiteral("0"));
    // A failing agreement query reports 0 here; only the certification query passes on the 5.
    QCOMPARE(event.fields.value("knetworkerror"),
             failing && certification ? QStringLiteral("5") : QStringLiteral("0"));

    if (receiverAlive) {
        QTRY_COMPARE(receiver->answers.size(), 1);
        const AnswerRecorder::Answer answer = receiver->answers.first();
        QCOMPARE(answer.requestId(), id);
        QCOMPARE(answer.isSuccess(), isSuccess);
        QCOMPARE(answer.value(), value);
        QVERIFY(answer.afterReturn);
        delete receiver;
    } else {
        // The warning takes the place of the answer, so a lost receiver leaves a trace in the log.
        QCOMPARE(hostsim::countLogs(QStringLiteral("warning: receiver is nullptr")), 1);
    }
    // A failure is logged when there is a receiver to tell. With the receiver gone, the nullptr
    // warning stands alone.
    QCOMPARE(hostsim::countLogs(QStringLiteral("warning: isSuccess false")),
             receiverAlive && !isSuccess ? 1 : 0);
    // The real name in the certified row's record is personal data and must not reach the log.
    QCOMPARE(hostsim::countLogs(QStringLiteral("Han Meimei")), 0);

    const QList<VaneToastWidget *> shown = toasts();
    QCOMPARE(shown.size(), toast ? 1 : 0);
    if (toast) {
        VaneToastWidget *t = shown.first();
        QCOMPARE(hostsim::defaultText(t), kToastText);
        QVERIFY(t->isVisible());
        QCOMPARE(t->parentWidget(), nullptr);
        QCOMPARE(t->windowType(), Qt::Tool);
        // oneToastForTwoFailures() relies on this: it closes the toast and waits for the object to
        // be gone.
        QVERIFY(t->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(hostsim::toastMessageType(t), 2);
        QVERIFY(hostsim::toastAutoHide(t));
        QVERIFY(!hostsim::toastAutoVisible(t));
        // Compared with the toast's own duration rather than a number, so a changed default
        // doesn't break the row.
        QCOMPARE(hostsim::toastShowOffDuration(t), t->showUpDuration());
        QVERIFY(hostsim::isToastCloseButtonVisible(t));
        QCOMPARE(hostsim::toastAnchor(t), nullptr);
        QCOMPARE(hostsim::toastAlignment(t), Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

void TestGateProxy::cacheAnswers_data()
{
    QTest::addColumn<bool>("certification");
    QTest::newRow("agreements accepted in the cache") << false;
    QTest::newRow("certified in the cache") << true;
}

void TestGateProxy::cacheAnswers()
{
    QFETCH(bool, certification);
    // The cache says yes, the service no: the cache's answer is taken during the call, the fresh one reaches
    // nobody.
    if (certification) {
        // Stored under the user's id in the form the service's record has, so the proxy finds it
        // as if an earlier query had left it.
        hostsim::setConfigStoreValue(QString::fromLatin1(gatetest::kUser),
                                     corvo::configstore::commonPerfix() +
                                         QStringLiteral("certification/info"),
                                     QStringLiteral(R"({"certification":1})"));
    } else {
        // The latest ids and the accepted ids are two separate entries. Here 201 and 202 stand in
        // both, which makes the cached answer yes.
        Cache::setCachedAgreementLatest({{"zel_ai_service", "201"}, {"zel_ai_service_privacy", "202"}});
        Cache::setCachedAgreementAccepted({"201", "202"});
    }
    // Read after the cache has been filled, so that the test's own writes aren't taken for those
    // of the fresh query.
    const int writes = hostsim::configStoreWriteCount();

    KUserCertificationProxy proxy;
    AnswerRecorder receiver;
    const QString slot = QStringLiteral("onAnswer");
    const QString id = certification ? proxy.queryUserCertification(&receiver, slot, true)
                                     : proxy.isAcceptedProtocol(&receiver, slot, true);
    receiver.callReturned();
    // Even a cached answer must not come inside the call, because the caller doesn't have the
    // request id yet.
    QVERIFY(receiver.answers.isEmpty());
    QTRY_COMPARE(receiver.answers.size(), 1);
    const AnswerRecorder::Answer answer = receiver.answers.first();
    QCOMPARE(answer.requestId(), id);
    QVERIFY(answer.isSuccess() && answer.value());
    QVERIFY(answer.afterReturn);

    QCOMPARE(hostsim::reports().size(), 1);
    const hostsim::ReportEvent event = hostsim::reports().first();
    // An answer from the cache is reported with 1000, where a fresh one has 0 or the real error.
    // For the agreement query this goes for qnetworkerror alone.
    QCOMPARE(event.fields.value("qnetworkerror"), QStringLiteral("1000"));
    QCOMPARE(event.fields.value("knetworkerror"),
             certification ? QStringLiteral("1000") : QStringLiteral("0"));

    // The fresh query refreshes the cache without a second answer or report.
    QTRY_VERIFY(hostsim::configStoreWriteCount() > writes);
    // The write shows that the fresh reply has come in. One more pass of the event loop would
    // deliver an answer queued behind it, and the unchanged counts then rule that out.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 1);
    QCOMPARE(hostsim::reports().size(), 1);
    QVERIFY(toasts().isEmpty());
}

// The slot is named by a string, so the compiler can't catch a wrong name. The query has to get
// through it with one log line and no answer.
void TestGateProxy::invalidSlotIsLogged()
{
    kit().setAccepted(gatetest::kUser, "201,202");
    KUserCertificationProxy proxy;
    AnswerRecorder receiver;
    proxy.isAcceptedProtocol(&receiver, QStringLiteral("noSuchSlot"), true);
    QTRY_COMPARE(hostsim::countLogs(QStringLiteral("info: invokeMethod slotName: noSuchSlot error")), 1);
    QVERIFY(receiver.answers.isEmpty());
}

void TestGateProxy::oneToastForTwoFailures()
{
    kit().setReplyMode(nimbekstub::ReplyBadResultData);
    KUserCertificationProxy proxy;
    AnswerRecorder receiver;
    proxy.isAcceptedProtocol(&receiver, QStringLiteral("onAnswer"), true);
    // Both failures ask for a toast. The second finds the first one's still up and shows it again,
    // hence one toast with a show count of 2.
    proxy.queryUserCertification(&receiver, QStringLiteral("onAnswer"), true);
    QTRY_COMPARE(receiver.answers.size(), 2);
    const QList<VaneToastWidget *> shown = toasts();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(hostsim::toastShowCount(shown.first()), 2);
    // Once it has closed, the next failure makes a new one.
    QPointer<VaneToastWidget> first = shown.first();
    // With WA_DeleteOnClose, Qt deletes the widget from the event loop and not inside close(), so
    // the QPointer turns null only after a wait.
    first->close();
    QTRY_VERIFY(first.isNull());
    // An empty text makes no toast. The next call makes one with its own text, not that of the
    // closed toast.
    proxy.showToast(QString());
    QVERIFY(toasts().isEmpty());
    proxy.showToast(QStringLiteral("again"));
    QCOMPARE(toasts().size(), 1);
    QCOMPARE(hostsim::defaultText(toasts().first()), QStringLiteral("again"));
}

void TestGateProxy::managerFronts()
{
    kit().setAccepted(gatetest::kUser, "201,202");
    kit().setCertification(gatetest::kUser, R"({"certification":1})");
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    // On the heap, because the test deletes it while its toast is still showing.
    auto *manager = new KSartoEntryMgr;
    AnswerRecorder receiver;
    // Called by name, as the host does, leaving showToast to its default.
    QString acceptedId;
    // The method is looked up at run time by name and argument types. This shorter form exists
    // because moc also lists a method without its default arguments, so taking the default away
    // would break the call without a compile error.
    QVERIFY(QMetaObject::invokeMethod(manager, "queryIsAcceptedProtocol", Q_RETURN_ARG(QString, acceptedId),
                                      Q_ARG(QString, QStringLiteral("any_name")), Q_ARG(QObject *, &receiver),
                                      Q_ARG(QString, QStringLiteral("onAnswer"))));
    QString certifiedId;
    QVERIFY(QMetaObject::invokeMethod(manager, "queryUserCertification", Q_RETURN_ARG(QString, certifiedId),
                                      Q_ARG(QObject *, &receiver),
                                      Q_ARG(QString, QStringLiteral("onAnswer"))));
    // Both queries answer into one recorder and in either order, so only the ids tell the answers
    // apart.
    QVERIFY(acceptedId != certifiedId);
    QTRY_COMPARE(receiver.answers.size(), 2);
    for (const AnswerRecorder::Answer &answer : qAsConst(receiver.answers)) {
        QVERIFY(answer.requestId() == acceptedId || answer.requestId() == certifiedId);
        QVERIFY(answer.isSuccess() && answer.value());
    }
    QCOMPARE(hostsim::countLogs(QStringLiteral(
                 "KSartoEntryMgr::queryIsAcceptedProtocol : protocolName: any_name, slotName: onAnswer")),
             1);
    QCOMPARE(
        hostsim::countLogs(QStringLiteral("KSartoEntryMgr::queryUserCertification : slotName: onAnswer")), 1);

    // The gate proxy goes with the manager, and its toast with it. Another user has no cached answer.
    hostsim::signIn(QStringLiteral("u-other"), QStringLiteral("sid-other-secret"));
    kit().setReplyMode(nimbekstub::ReplyBadResultData);
    manager->queryUserCertification(&receiver, QStringLiteral("onAnswer"));
    QTRY_COMPARE(toasts().size(), 1);
    // No event loop runs between this and the next check, so the manager's destructor has to
    // destroy the toast itself; a deleteLater() would come too late.
    delete manager;
    QVERIFY(toasts().isEmpty());
}

void TestGateProxy::verificationFront_data()
{
    QTest::addColumn<bool>("modalOpen");
    QTest::newRow("on the main window") << false;
    QTest::newRow("on the open modal dialog") << true;
}

void TestGateProxy::verificationFront()
{
    QFETCH(bool, modalOpen);
    QDialog modal(hostsim::mainWindowWidget());
    if (modalOpen) {
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        // The expected parent depends on the active modal widget, so the call must wait until Qt
        // reports this dialog as such.
        QTRY_COMPARE(QApplication::activeModalWidget(), &modal);
    }
    KSartoEntryMgr manager;
    QSignalSpy finished(&manager, &KSartoEntryMgr::sigCertificationFinish);
    AnswerRecorder receiver;
    QString requestId;
    const QVariantMap params{{QStringLiteral("reason_code"), 2103}};
    QVERIFY(QMetaObject::invokeMethod(
        &manager, "showAuthPrivilegeWebWidget", Q_RETURN_ARG(QString, requestId),
        Q_ARG(QString, QStringLiteral("https://vas.zel.test/privilege")), Q_ARG(QVariantMap, params),
        Q_ARG(QObject *, &receiver), Q_ARG(QString, QStringLiteral("onAnswer"))));
    // The id comes back while the dialog is still open, so the call doesn't block until the user
    // is done.
    QCOMPARE(requestId.size(), 32);
    QCOMPARE(hostsim::countLogs(
                 QStringLiteral("showAuthPrivilegeWebWidget source: https://vas.zel.test/privilege, "
                                "slotName: onAnswer")),
             1);
    const QList<KAuthPrivilegeWebWidget *> dialogs = topLevels<KAuthPrivilegeWebWidget>();
    QCOMPARE(dialogs.size(), 1);
    // Under an application-modal dialog Qt gives input to that dialog and its child windows. As
    // its child, the page stays usable.
    QCOMPARE(dialogs.first()->parentWidget(),
             modalOpen ? static_cast<QWidget *>(&modal) : hostsim::mainWindowWidget());
    // The page closes the dialog: the caller hears false once it is gone.
    hostsim::cefViewClose(dialogs.first()->findChild<CefViewWidget *>());
    QTRY_COMPARE(receiver.answers.size(), 1);
    // The whole argument list is compared: this answer is a single bool, without the request id
    // and success flag that the two queries send.
    QCOMPARE(receiver.answers.first().arguments, QVariantList{false});
    // The manager's signal brings the same result to its listeners, once, besides the receiver's
    // own answer.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
}

// The moc output is included below because the test class is declared in this source file and not
// in a header.
HOSTSIM_TEST_MAIN(TestGateProxy)
#include "tst_gateproxy.moc"
