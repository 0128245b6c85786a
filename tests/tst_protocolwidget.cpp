// The agreement dialog on offscreen widgets against the stand-in kit: how it ends and what it reports, the
// two answers in either order and stale ones, the ids it signs, the box, tooltip, links and skin.
#include "gate/dialogs/kcertificationtoastwidget.h"
#include "gate/dialogs/kprotocolwidget.h"
#include "gate/kaiprotocoltask.h"
#include "gate/kusercertificationmanager.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vaneclickablelabel.h"
#include "host/uikit/vaneclosebutton.h"
#include "host/uikit/vanetooltip.h"
#include "hostsim/control/application.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/skin.h"
#include "hostsim/control/uikit.h"
#include "ipc/knimbekagreeprotocolhandler.h"
#include "module/ksartoentrycontext.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

using gatetest::kit;

namespace
{

// Drives the agreement dialog from both sides: a Dialog opens the widget wired to the manager, the
// test clicks its controls or calls its two completion slots, and spies, reports, logs and toasts
// show the outcome. An accepting end needs a successful agree answer and a successful
// certification answer, in either order. With the kit set to drop replies, the test decides which
// answer arrives and when; otherwise replies come from a worker and the test waits with the QTRY
// macros. The manager, kit and simulated host outlive a single test, so init() resets the host and
// kit, and cleanup() removes leftover windows and requests. Tests that need known agreement ids
// call learnIds() before they make the kit drop its replies.
const QString kSource = QStringLiteral("test_panel");

// Collects the URLs the dialog opens, so that a test can compare them and no browser starts.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must stay a slot with this name: initTestCase() registers it with QDesktopServices by the
    // string "open", which is looked up at run time, not by the compiler.
    void open(const QUrl &url) { urls.append(url); }
};

int reportCount(const QString &name)
{
    // The comparison below adds 1 for a match and 0 otherwise; events with other names do not
    // disturb the count.
    int count = 0;
    for (const hostsim::ReportEvent &event : hostsim::reports())
        count += event.name == name;
    return count;
}

// The loop runs on after a match, so the latest event of that name wins. With no match the result
// is a default-constructed event, which is why tests check reportCount() as well where the number
// of events matters.
hostsim::ReportEvent lastReport(const QString &name)
{
    hostsim::ReportEvent found;
    for (const hostsim::ReportEvent &event : hostsim::reports()) {
        if (event.name == name)
            found = event;
    }
    return found;
}

// Searches the whole subtree for an exact text match and returns the first hit, or nullptr if the
// text is not there. Labels such as the confirm button's change at run time, so this suits widgets
// whose text is fixed.
template <typename T> T *childWithText(QWidget *parent, const QString &text)
{
    for (T *child : parent->findChildren<T *>()) {
        if (child->text() == text)
            return child;
    }
    return nullptr;
}

// Toasts are looked up among the top-level windows, not below the dialog, because a toast stays
// open after its dialog is gone.
QList<KCertificationToastWidget *> toasts()
{
    return topLevels<KCertificationToastWidget>();
}

// Builds the payload of a certification answer; the tests pass 1 for a certified user.
Json::Value record(int certification)
{
    Json::Value value(Json::objectValue);
    value["certification"] = certification;
    return value;
}

// One dialog as the gate opens it, with spies on its two ends.
struct Dialog {
    // The spies are attached in the initialiser list, before the manager is connected and the
    // widget shown, so an end signalled that early would still be counted.
    Dialog()
        : widget(new KProtocolWidget(kSource)), finish(widget, &KProtocolWidget::sigCertificationFinish),
          handOver(widget, &KProtocolWidget::sigShowUserCertificationWidget)
    {
        KUserCertificationManager::instance()->serveProtocolWidget(widget);
        widget->show();
    }
    // A dialog that ended by closing has already deleted itself; the QPointer is then null and the
    // delete does nothing. A dialog still open or merely hidden is deleted here.
    ~Dialog() { delete widget.data(); }
    VaneCheckBox *box() const { return widget->findChild<VaneCheckBox *>(); }
    VaneButton *confirm() const
    {
        // Found by theme class because its text changes to "Checking" during a wait, and because
        // Quit is a VaneButton too.
        for (VaneButton *button : widget->findChildren<VaneButton *>()) {
            if (hostsim::themeClass(button) == QLatin1String("KProtocolWidget_ConfirmBtn"))
                return button;
        }
        return nullptr;
    }
    // Sets the box instead of toggling it, so a call with the box already ticked leaves it ticked.
    // The box stays ticked after a failure, so later rounds in the tests click confirm alone.
    void tickAndConfirm() const
    {
        box()->setChecked(true);
        confirm()->click();
    }
    bool waiting() const { return confirm()->text() == QLatin1String("Checking"); }

    // Declared before the spies because members are initialised in declaration order and both
    // spies are built from this pointer. It turns null when the dialog deletes itself, while the
    // spies keep their recorded signals and can still be read.
    QPointer<KProtocolWidget> widget;
    QSignalSpy finish;
    QSignalSpy handOver;
};

// Counts the agree requests still open: a handler is a direct child of the manager for as long as
// its request runs.
int agreeHandlers()
{
    return KUserCertificationManager::instance()
        ->findChildren<KSartoNimbek::KNimbekAgreeProtocolHandler *>(QString(), Qt::FindDirectChildrenOnly)
        .size();
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each data
// row. A slot ending in _data fills the table for the test of the same name.
class TestProtocolWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ends_data();
    void ends();
    void answerOrders_data();
    void answerOrders();
    void staleAnswers_data();
    void staleAnswers();
    void confirmNeedsTheBoxAndNoWait();
    void failureThenConfirmSendsBothAgain_data();
    void failureThenConfirmSendsBothAgain();
    void unansweredHalfEndsByTheWatchdog_data();
    void unansweredHalfEndsByTheWatchdog();
    void certificationWhileHiddenIsIgnored();
    void latestQueryBelongsToTheDialog();
    void unknownIdsAreQueriedFirst();
    void latestAnswerMissingAnId();
    void readLabelAndTooltip();
    void links_data();
    void links();
    void darkSkinBoxIcons();

private:
    // The gate knows both ids once a query has answered.
    void learnIds();
    // Shared by the whole run, since the URL handlers are registered once; init() empties the list
    // so that links() sees its own clicks.
    UrlRecorder m_urls;
};

void TestProtocolWidget::initTestCase()
{
    // The module's icons, as the gate makes them ready before it opens the dialog.
    KSartoEntryContext::instance()->initResources();
    for (const char *scheme : {"https", "http", ""})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
}

void TestProtocolWidget::init()
{
    gatetest::resetHostAndKit();
    m_urls.urls.clear();
}

// Runs after failed tests too, which return early from a failing check. The windows go first, then
// the reply mode is restored for the next test, and last the request objects left below the
// manager are deleted, so that none of them can report into a later test.
void TestProtocolWidget::cleanup()
{
    deleteTopLevels<KProtocolWidget, KCertificationToastWidget>();
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    // Requests and queries the kit left unanswered would end by their watchdogs only.
    qDeleteAll(KUserCertificationManager::instance()->findChildren<QObject *>(QString(),
                                                                              Qt::FindDirectChildrenOnly));
}

// Works only while the kit replies, hence the calls ahead of setReplyMode(ReplyDropped). Once the
// ids are known, a confirm sends the agree request at once instead of querying them first, which
// the tests that count calls or feed answers by hand rely on.
void TestProtocolWidget::learnIds()
{
    bool answered = false;
    KUserCertificationManager::instance()->queryProtocol({"zel_ai_service", "zel_ai_service_privacy"},
                                                         [&answered](int, bool, bool) { answered = true; });
    // The reply comes from a worker, so the event loop has to run until the callback sets the
    // flag.
    QTRY_VERIFY(answered);
    QCOMPARE(KUserCertificationManager::instance()->protocolNameToId().value("zel_ai_service_privacy"),
             QString("202"));
}

void TestProtocolWidget::ends_data()
{
    // The words in this column select the branch in ends(); a word without a branch of its own,
    // such as "confirm" or "confirm+close", ticks the box and confirms.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("certification"); // -1: the kit leaves the queries unanswered
    QTest::addColumn<QString>("signal");    // "finish(false)", "finish(true)", "handOver"
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("resultCode");
    QTest::newRow("close button before a confirm") << "close" << -1 << "finish(false)"
                                                   << "cancel"
                                                   << "accessfailed";
    QTest::newRow("quit before a confirm") << "quit" << -1 << "finish(false)"
                                           << "cancel"
                                           << "accessfailed";
    QTest::newRow("login change") << "login" << -1 << "finish(false)"
                                  << "cancel"
                                  << "accessfailed";
    QTest::newRow("host hides it") << "hide" << -1 << "finish(false)"
                                   << "cancel"
                                   << "accessfailed";
    QTest::newRow("escape") << "escape" << -1 << "finish(false)"
                            << "cancel"
                            << "accessfailed";
    // The confirm has been pressed, so the item reported is "agree", but no answer came in, so the
    // result code is still the failure one.
    QTest::newRow("closed while both wait") << "confirm+close" << -1 << "finish(false)"
                                            << "agree"
                                            << "accessfailed";
    QTest::newRow("both in, certified") << "confirm" << 1 << "finish(true)"
                                        << "agree"
                                        << "accesssuccess";
    // An empty item means that no click report is expected: handing over to the certification
    // dialog is not an end the user chose.
    QTest::newRow("both in, not certified") << "confirm" << 0 << "handOver"
                                            << ""
                                            << "";
}

void TestProtocolWidget::ends()
{
    QFETCH(QString, how);
    QFETCH(int, certification);
    QFETCH(QString, signal);
    QFETCH(QString, item);
    QFETCH(QString, resultCode);
    learnIds();
    // Dropped replies keep a confirmed dialog waiting, which the close during the wait needs. The
    // rows with 0 or 1 get real replies from the kit.
    if (certification < 0)
        kit().setReplyMode(nimbekstub::ReplyDropped);
    else
        kit().setCertification(gatetest::kUser,
                               certification ? R"({"certification":1})" : R"({"certification":0})");
    // Cleared before the dialog is built, because its constructor shows the widget and that
    // already produces the ai_access_show report checked below.
    hostsim::clearReports();
    Dialog d;
    QCOMPARE(reportCount("ai_access_show"), 1);
    QCOMPARE(lastReport("ai_access_show").fields.value("open_position"), kSource);

    if (how == QLatin1String("close"))
        d.widget->findChild<VaneCloseButton *>()->click();
    else if (how == QLatin1String("quit"))
        childWithText<VaneButton>(d.widget, "Quit")->click();
    else if (how == QLatin1String("login"))
        hostsim::signOut();
    else if (how == QLatin1String("hide"))
        d.widget->hide();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(d.widget, Qt::Key_Escape);
    else
        d.tickAndConfirm();
    // Checking the wait first proves that the close hits a dialog with both requests open, not one
    // that has already ended.
    if (how == QLatin1String("confirm+close")) {
        QVERIFY(d.waiting());
        d.widget->findChild<VaneCloseButton *>()->click();
    }

    const int ended = signal == QLatin1String("handOver") ? 0 : 1;
    // The sum covers both ways to end, so a wrong signal satisfies this wait and is then caught by
    // the checks below. Ends by click or key may be there at once; those by kit answers need the
    // event loop.
    QTRY_COMPARE(d.finish.count() + d.handOver.count(), 1);
    if (signal == QLatin1String("handOver")) {
        QCOMPARE(d.handOver.count(), 1);
    } else {
        QCOMPARE(d.finish.count(), ended);
        QCOMPARE(d.finish.at(0).at(0).toBool(), signal == QLatin1String("finish(true)"));
    }
    // Hiding ends the dialog without destroying it. The other ends close it, and it is deleted
    // from the event loop, hence the wait.
    if (how != QLatin1String("hide"))
        QTRY_VERIFY(d.widget.isNull());
    // Nothing more after the end, also not a finish(false) from the close after a hand-over.
    QCoreApplication::processEvents();
    QCOMPARE(d.finish.count() + d.handOver.count(), 1);
    if (item.isEmpty()) {
        QCOMPARE(reportCount("ai_access_click"), 0);
    } else {
        QCOMPARE(reportCount("ai_access_click"), 1);
        const hostsim::ReportEvent click = lastReport("ai_access_click");
        QCOMPARE(click.fields.value("item"), item);
        QCOMPARE(click.fields.value("resultcode"), resultCode);
        QCOMPARE(click.fields.value("open_position"), kSource);
    }
    QCOMPARE(reportCount("ai_access_show"), 1);
}

void TestProtocolWidget::answerOrders_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("agree first") << "agree,certification";
    QTest::newRow("certification first") << "certification,agree";
    // Here the certification half is answered during the confirm itself, before control returns to
    // the test.
    QTest::newRow("cached certified answer inside the confirm") << "cached,agree";
}

void TestProtocolWidget::answerOrders()
{
    QFETCH(QString, order);
    learnIds();
    kit().setReplyMode(nimbekstub::ReplyDropped);
    if (order.startsWith(QLatin1String("cached"))) {
        // A certified record cached by an earlier query answers the confirm at once.
        kit().setReplyMode(nimbekstub::ReplyFromWorker);
        kit().setCertification(gatetest::kUser, R"({"certification":1})");
        bool answered = false;
        KUserCertificationManager::instance()->queryUserCertification(
            [&answered](int, int, bool, const Json::Value &) { answered = true; });
        QTRY_VERIFY(answered);
        // Dropping replies again leaves the agree request of the coming confirm open, so that the
        // test supplies its answer.
        kit().setReplyMode(nimbekstub::ReplyDropped);
    }
    Dialog d;
    d.tickAndConfirm();
    // Each step first checks that nothing has ended yet. For "cached,agree" the first step matches
    // no branch, as that answer came inside tickAndConfirm(); the count is still 0 at the second
    // step, and the agree answer then makes it 1.
    for (const QString &step : order.split(',')) {
        QCOMPARE(d.finish.count(), 0);
        if (step == QLatin1String("agree"))
            d.widget->onAgreeProtocolRpcComplete(0, true, "ok", "201,202");
        else if (step == QLatin1String("certification"))
            d.widget->onUserCertificationInfoComplete(0, 0, true, record(1));
    }
    QCOMPARE(d.finish.count(), 1);
    QCOMPARE(d.finish.at(0).at(0).toBool(), true);
}

void TestProtocolWidget::staleAnswers_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<bool>("ended");
    // After a failure the user confirms again while the first round's other request is still open.
    QTest::newRow("two certification answers, no agree") << "fail-agree,confirm,cert,cert" << false;
    // Two successes of the same kind must not add up to a pair. The dialog has to know which half
    // each answer belongs to, not merely how many have arrived.
    QTest::newRow("two agree answers, no certification") << "fail-cert,confirm,agree,agree" << false;
    QTest::newRow("earlier round's certification counts") << "fail-agree,confirm,cert,agree" << true;
    // The first round's agree request was still open when the certification failed, so its late
    // success is valid for the second round and completes the pair with "cert".
    QTest::newRow("earlier round's agree counts") << "fail-cert,confirm,agree,cert" << true;
}

void TestProtocolWidget::staleAnswers()
{
    QFETCH(QString, sequence);
    QFETCH(bool, ended);
    learnIds();
    kit().setReplyMode(nimbekstub::ReplyDropped);
    Dialog d;
    d.tickAndConfirm();
    // The answers go straight into the dialog's completion slots, since the kit sends none. In
    // "fail-agree,confirm,cert,agree" the failure ends the first wait, confirm starts the second,
    // cert fills one half, and agree ends the dialog.
    for (const QString &step : sequence.split(',')) {
        if (step == QLatin1String("fail-agree"))
            d.widget->onAgreeProtocolRpcComplete(0, false, "", "201,202");
        else if (step == QLatin1String("fail-cert"))
            d.widget->onUserCertificationInfoComplete(0, 7, false, Json::Value());
        else if (step == QLatin1String("confirm"))
            d.confirm()->click();
        else if (step == QLatin1String("agree"))
            d.widget->onAgreeProtocolRpcComplete(0, true, "ok", "201,202");
        else if (step == QLatin1String("cert"))
            d.widget->onUserCertificationInfoComplete(0, 0, true, record(1));
    }
    // Either end counts: a stale pair must neither accept nor hand over.
    QCOMPARE(d.finish.count() + d.handOver.count(), int(ended));
    // value() yields an empty list and then an invalid QVariant if nothing was recorded, so a
    // missing signal reads as false instead of running past the end of the list.
    if (ended)
        QCOMPARE(d.finish.value(0).value(0).toBool(), true);
    else
        QVERIFY(d.waiting());
}

void TestProtocolWidget::confirmNeedsTheBoxAndNoWait()
{
    learnIds();
    kit().setReplyMode(nimbekstub::ReplyDropped);
    Dialog d;
    // Taken after the dialog is shown, so that calls made by opening it do not count.
    const int calls = kit().callCount();
    // The box is still unticked: this click must neither reach the kit nor start a wait.
    d.confirm()->click();
    QCOMPARE(kit().callCount(), calls);
    QVERIFY(!d.waiting());
    d.tickAndConfirm();
    QVERIFY(d.waiting());
    QCOMPARE(hostsim::isWaitingStyle(d.confirm()), true);
    // One agree request and one certification query; a second confirm while waiting sends nothing.
    QCOMPARE(kit().callCount(), calls + 2);
    QCOMPARE(agreeHandlers(), 1);
    d.confirm()->click();
    QCOMPARE(kit().callCount(), calls + 2);
    QCOMPARE(agreeHandlers(), 1);
}

void TestProtocolWidget::failureThenConfirmSendsBothAgain_data()
{
    QTest::addColumn<bool>("agreeFails");
    QTest::newRow("agree failed") << true;
    QTest::newRow("certification failed") << false;
}

void TestProtocolWidget::failureThenConfirmSendsBothAgain()
{
    QFETCH(bool, agreeFails);
    learnIds();
    kit().setReplyMode(nimbekstub::ReplyDropped);
    hostsim::clearReports();
    Dialog d;
    d.tickAndConfirm();
    // Counted after the first confirm. The second confirm must add two calls although only one
    // half failed, because both requests are sent again.
    const int calls = kit().callCount();
    if (agreeFails)
        d.widget->onAgreeProtocolRpcComplete(3, false, "", "201,202");
    else
        d.widget->onUserCertificationInfoComplete(0, 7, false, Json::Value());
    // One failed half is enough to end the wait; the other request is still open at this point.
    QVERIFY(!d.waiting());
    QCOMPARE(hostsim::isWaitingStyle(d.confirm()), false);
    QCOMPARE(toasts().size(), 1);
    const QPointer<KCertificationToastWidget> toast = toasts().first();
    // Its two seconds are the test's to end: the toast stays open however slowly the rest runs.
    auto *closeTimer = toast->findChild<QTimer *>();
    QVERIFY(closeTimer && closeTimer->isActive());
    closeTimer->stop();
    // Placed on the cursor's screen: centred across, a fifth of the free height down.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // For example, a 200 by 50 toast on an 800 by 600 screen at the origin belongs at x = (800 -
    // 200) / 2 = 300 and y = (600 - 50) / 5 = 110.
    QCOMPARE(toast->pos(), QPoint(screen.left() + (screen.width() - toast->width()) / 2,
                                  screen.top() + (screen.height() - toast->height()) / 5));
    d.confirm()->click();
    QVERIFY(d.waiting());
    QCOMPARE(kit().callCount(), calls + 2);
    // A second failure shows the same toast again.
    d.widget->onAgreeProtocolRpcComplete(3, false, "", "201,202");
    // Comparing with the saved pointer, not only the size, shows that the toast was reused and not
    // replaced by a second one.
    QCOMPARE(toasts(), QList<KCertificationToastWidget *>{toast.data()});
    // The toast outlives the dialog; closing the dialog now reports the last result code written.
    d.widget->close();
    QTRY_VERIFY(d.widget.isNull());
    QCOMPARE(toasts(), QList<KCertificationToastWidget *>{toast.data()});
    QCOMPARE(lastReport("ai_access_click").fields.value("resultcode"), QString("accessfailed"));
    // Emits the stopped timer's signal by name, in place of waiting for it to expire.
    QVERIFY(QMetaObject::invokeMethod(closeTimer, "timeout"));
    QTRY_VERIFY(toast.isNull());
}

void TestProtocolWidget::unansweredHalfEndsByTheWatchdog_data()
{
    QTest::addColumn<bool>("agreeUnanswered");
    QTest::newRow("agree request") << true;
    QTest::newRow("certification query") << false;
}

// Answers one half by hand and lets the other run into its timeout, which must count as a failure:
// the wait ends, one toast appears, and the dialog stays open for another try.
void TestProtocolWidget::unansweredHalfEndsByTheWatchdog()
{
    QFETCH(bool, agreeUnanswered);
    learnIds();
    kit().setReplyMode(nimbekstub::ReplyDropped);
    Dialog d;
    d.tickAndConfirm();
    // The other half answers; the kit never answers this one.
    if (agreeUnanswered)
        d.widget->onUserCertificationInfoComplete(0, 0, true, record(1));
    else
        d.widget->onAgreeProtocolRpcComplete(0, true, "ok", "201,202");
    QList<QTimer *> watchdogs;
    // The handlers are told apart by their class name with its namespace, as inherits() compares
    // full meta-object names. The search finds the request object whose answer is missing; the
    // other one is open as well, because its answer was passed to the dialog directly.
    for (QObject *handler : KUserCertificationManager::instance()->findChildren<QObject *>()) {
        const bool wanted = agreeUnanswered
                                ? handler->inherits("KSartoNimbek::KNimbekAgreeProtocolHandler")
                                : handler->inherits("KSartoNimbek::KNimbekGetUserCertificationInfoHandler");
        if (!wanted)
            continue;
        watchdogs += handler->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    }
    QCOMPARE(watchdogs.size(), 1);
    // The interval is in milliseconds, thus 20 seconds. The test checks the number and then emits
    // the timeout itself instead of waiting that long.
    QCOMPARE(watchdogs.first()->interval(), 20000);
    QVERIFY(watchdogs.first()->isActive());
    QVERIFY(QMetaObject::invokeMethod(watchdogs.first(), "timeout"));
    QTRY_VERIFY(!d.waiting());
    QCOMPARE(toasts().size(), 1);
    QCOMPARE(d.finish.count() + d.handOver.count(), 0);
    QVERIFY(d.widget->isVisible());
}

// Hiding already reports finish(false). The certified answer after it would complete the pair with
// the agree answer received earlier, and the failed one would raise a toast; both have to be
// dropped.
void TestProtocolWidget::certificationWhileHiddenIsIgnored()
{
    learnIds();
    kit().setReplyMode(nimbekstub::ReplyDropped);
    Dialog d;
    d.tickAndConfirm();
    d.widget->onAgreeProtocolRpcComplete(0, true, "ok", "201,202");
    d.widget->hide();
    QCOMPARE(d.finish.count(), 1);
    d.widget->onUserCertificationInfoComplete(0, 0, true, record(1));
    d.widget->onUserCertificationInfoComplete(0, 7, false, Json::Value());
    QCOMPARE(d.finish.count(), 1);
    QCOMPARE(d.finish.at(0).at(0).toBool(), false);
    QVERIFY(toasts().isEmpty());
    // Shown again by the host: each show is reported.
    hostsim::clearReports();
    d.widget->show();
    QCOMPARE(reportCount("ai_access_show"), 1);
}

void TestProtocolWidget::latestQueryBelongsToTheDialog()
{
    // A fresh process: the ids are unknown, and the kit leaves the latest query unanswered.
    kit().setReplyMode(nimbekstub::ReplyDropped);
    Dialog d;
    d.tickAndConfirm();
    // With unknown ids the confirm starts this task first. It is a child of the dialog and is
    // deleted with it, so an open query cannot outlive the dialog it was meant for.
    const QPointer<KAIProtocolTask> task = d.widget->findChild<KAIProtocolTask *>();
    QVERIFY(task);
    d.widget->close();
    QTRY_VERIFY(d.widget.isNull());
    QVERIFY(task.isNull());
}

void TestProtocolWidget::unknownIdsAreQueriedFirst()
{
    // A fresh process: the gate has seen no ids yet.
    QVERIFY(KUserCertificationManager::instance()->protocolNameToId().isEmpty());
    kit().setCertification(gatetest::kUser, R"({"certification":1})");
    Dialog d;
    d.tickAndConfirm();
    QTRY_COMPARE(d.finish.count(), 1);
    QCOMPARE(d.finish.at(0).at(0).toBool(), true);
    // The logged ids show that the confirm took both from the query's answer and sent them joined
    // by a comma, with the service agreement's id first.
    QCOMPARE(
        hostsim::countLogs("KProtocolWidget::onAgreeProtocolRpcComplete err:0 isSuccess:1 errorReuslt:ok "
                           "protoIDs:201,202"),
        1);
}

void TestProtocolWidget::latestAnswerMissingAnId()
{
    // A fresh process, and the service publishes only one of the two agreements.
    kit().reset();
    kit().setAgreement("zel_ai_service", nimbekkit::kServiceId);
    kit().setCertification(gatetest::kUser, R"({"certification":1})");
    Dialog d;
    d.tickAndConfirm();
    // The missing id has to fail the confirm like a refused request does: a toast, no more waiting
    // and no end. The two log checks show that nothing was sent and that the failure came through
    // the agree completion.
    QTRY_COMPARE(toasts().size(), 1);
    QVERIFY(!d.waiting());
    QCOMPARE(d.finish.count(), 0);
    QCOMPARE(hostsim::countLogs("empty agreement id, not sent"), 1);
    QCOMPARE(hostsim::countLogs("isSuccess:0"), 1);
}

void TestProtocolWidget::readLabelAndTooltip()
{
    Dialog d;
    auto *read = childWithText<VaneClickableLabel>(d.widget, "I have read");
    QVERIFY(read);
    // The label acts as part of the box: each click on it flips the tick, first on, then off.
    QTest::mouseClick(read, Qt::LeftButton);
    QVERIFY(d.box()->isChecked());
    QTest::mouseClick(read, Qt::LeftButton);
    QVERIFY(!d.box()->isChecked());

    // The tip is created on the first hover over the confirm button, so none exists yet.
    QVERIFY(!d.widget->findChild<VaneToolTip *>());
    QEvent enter(QEvent::Enter);
    // Enter and Leave are sent directly, so the test does not depend on where the real cursor is.
    QCoreApplication::sendEvent(d.confirm(), &enter);
    auto *tip = d.widget->findChild<VaneToolTip *>();
    QVERIFY(tip);
    QCOMPARE(tip->defaultText(),
             QString("Please confirm to read and agree to relevant agreements and policies"));
    QCOMPARE(hostsim::toolTipPopupCount(tip), 1);
    QCOMPARE(hostsim::toolTipAnchor(tip), d.confirm());
    QVERIFY(tip->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(d.confirm(), &leave);
    QVERIFY(!tip->isVisible());

    // Ticking through the label empties the tip: a ticked box shows none.
    QTest::mouseClick(read, Qt::LeftButton);
    QVERIFY(tip->defaultText().isEmpty());
    QCoreApplication::sendEvent(d.confirm(), &enter);
    // Still 1 from the first hover: with an empty text the second Enter must not pop the tip up
    // again.
    QCOMPARE(hostsim::toolTipPopupCount(tip), 1);
    QVERIFY(!tip->isVisible());
}

void TestProtocolWidget::links_data()
{
    QTest::addColumn<bool>("domainTable");
    QTest::addColumn<QString>("origin");
    QTest::newRow("privacy origin") << true << "https://privacy.zel.example";
    QTest::newRow("no domain table") << false << "";
}

void TestProtocolWidget::links()
{
    QFETCH(bool, domainTable);
    QFETCH(QString, origin);
    // Both rows expect the same paths behind the origin. Either setting has to be in place before
    // the dialog is opened and its links clicked.
    if (domainTable)
        hostsim::setDomainUrl("privacy", origin);
    else
        hostsim::setServiceAvailable(hostsim::Service::DomainMgr, false);
    Dialog d;
    QTest::mouseClick(childWithText<VaneClickableLabel>(d.widget, "ZEL AI Service Agreement"),
                      Qt::LeftButton);
    QTest::mouseClick(childWithText<VaneClickableLabel>(d.widget, "ZEL AI Privacy Policy"), Qt::LeftButton);
    // The list is compared in click order, so swapped targets fail as well as wrong ones.
    QCOMPARE(m_urls.urls, (QList<QUrl>{QUrl(origin + "/policies/agreements/ZEL-AI"),
                                       QUrl(origin + "/policies/privacy/ZEL-AI")}));
}

void TestProtocolWidget::darkSkinBoxIcons()
{
    // QIcon has no equality operator, so icons are rendered at 16 by 16 and compared pixel by
    // pixel.
    auto image = [](const QIcon &icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    // The argument is the state's suffix: "_hover" gives protocoldlg_checkbox_dark_hover.svg, and
    // an empty one names the normal icon.
    auto resource = [&image](const char *name) {
        return image(QIcon(QStringLiteral(":/icons_svg/other/protocoldlg_checkbox_dark%1.svg").arg(name)));
    };
    Dialog d;
    // In the light skin the box carries no icon of its own, and hovering must not give it one.
    QVERIFY(hostsim::checkStateIcon(d.box()).isNull());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(d.box(), &enter);
    QVERIFY(hostsim::checkStateIcon(d.box()).isNull());

    hostsim::setDarkSkin(true);
    // Guards the comparisons below: two null images are equal, so a missing resource could
    // otherwise pass unnoticed.
    QVERIFY(!resource("").isNull());
    QCOMPARE(image(hostsim::checkStateIcon(d.box())), resource(""));
    QCoreApplication::sendEvent(d.box(), &enter);
    QCOMPARE(image(hostsim::checkStateIcon(d.box())), resource("_hover"));
    QTest::mousePress(d.box(), Qt::LeftButton);
    QCOMPARE(image(hostsim::checkStateIcon(d.box())), resource("_click"));
    QTest::mouseRelease(d.box(), Qt::LeftButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(d.box(), &leave);
    QCOMPARE(image(hostsim::checkStateIcon(d.box())), resource(""));
    // The open dialog has to follow the change back too and drop its icon, not keep the last dark
    // one.
    hostsim::setDarkSkin(false);
    QVERIFY(hostsim::checkStateIcon(d.box()).isNull());
}

// The .moc include after this line is needed because classes with Q_OBJECT are defined in a source
// file; without it their meta-object code would be missing at link time.
HOSTSIM_TEST_MAIN(TestProtocolWidget)
#include "tst_protocolwidget.moc"
