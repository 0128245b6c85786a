// The gate's dialog chain as the host drives it: the manager's showProtocolWidget and
// showCertificationWidget by name, one dialog for every waiting caller, the hand-over to the real-name
// dialog, the answers at the chain's end, refusals and late requests.
#include "entry/ksartoentrymgr.h"
#include "gate/dialogs/kcertificationtoastwidget.h"
#include "gate/dialogs/kprotocolwidget.h"
#include "gate/dialogs/kusercertificationwidget.h"
#include "gate/kusercertificationmanager.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vaneclosebutton.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QDialog>
#include <QPointer>
#include <memory>

using gatetest::kit;

namespace
{

// Records "name:result" into a list shared by several receivers, to see their order.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // The list is borrowed and must outlive the receiver. Receivers sharing one list are told
    // apart by name: "a:1" means that a got true.
    Receiver(const QString &name, QStringList *log) : m_name(name), m_log(log) {}
public slots:
    void onResult(bool result) { m_log->append(QStringLiteral("%1:%2").arg(m_name).arg(int(result))); }

private:
    const QString m_name;
    QStringList *const m_log;
};

// The comparison adds 0 or 1 per event. The base call returns false, so the watched dialog still
// gets its events and behaves as without the filter.
struct HideCounter : QObject {
    int hides = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        hides += event->type() == QEvent::Hide;
        return QObject::eventFilter(watched, event);
    }
};

QString showProtocol(KSartoEntryMgr *mgr, QObject *receiver, const QString &slotName = "onResult",
                     QWidget *parent = nullptr, int useParent = -1)
{
    QString id;
    // A negative useParent leaves the last argument out, so the call has to match
    // showProtocolWidget with four arguments; 0 and 1 pass it as a bool. When no method matches,
    // invokeMethod returns false, and the text returned instead of an id is 13 characters long,
    // which fails a check for 32.
    const bool ok =
        useParent < 0
            ? QMetaObject::invokeMethod(mgr, "showProtocolWidget", Q_RETURN_ARG(QString, id),
                                        Q_ARG(QWidget *, parent), Q_ARG(QString, QStringLiteral("chain_src")),
                                        Q_ARG(QObject *, receiver), Q_ARG(QString, slotName))
            : QMetaObject::invokeMethod(mgr, "showProtocolWidget", Q_RETURN_ARG(QString, id),
                                        Q_ARG(QWidget *, parent), Q_ARG(QString, QStringLiteral("chain_src")),
                                        Q_ARG(QObject *, receiver), Q_ARG(QString, slotName),
                                        Q_ARG(bool, useParent != 0));
    return ok ? id : QStringLiteral("<not invoked>");
}

QString showCertification(KSartoEntryMgr *mgr, QObject *receiver)
{
    QString id;
    const bool ok = QMetaObject::invokeMethod(mgr, "showCertificationWidget", Q_RETURN_ARG(QString, id),
                                              Q_ARG(QString, QStringLiteral("chain_src")),
                                              Q_ARG(QObject *, receiver), Q_ARG(QString, "onResult"));
    return ok ? id : QStringLiteral("<not invoked>");
}

// Lists visible windows, so a closed dialog that waits for its deferred delete is left out; tests
// that want it counted as well use topLevels().
QList<KUserCertificationWidget *> realNameDialogs()
{
    return visibleTopLevels<KUserCertificationWidget>();
}

// The real-name page's container: the one the dialog made itself.
WebViewContainer *realNamePage(KUserCertificationWidget *dialog)
{
    for (WebViewContainer *container : hostsim::webContainers()) {
        if (container->parent() == dialog)
            return container;
    }
    return nullptr;
}

QList<KProtocolWidget *> dialogs()
{
    return visibleTopLevels<KProtocolWidget>();
}

void closeDialog(KProtocolWidget *dialog)
{
    dialog->findChild<VaneCloseButton *>()->click();
}

void confirm(KProtocolWidget *dialog)
{
    // Ticked first, because click() does nothing while a button is disabled. The confirm button is
    // then picked by its theme class, as the dialog may hold other VaneButton children.
    dialog->findChild<VaneCheckBox *>()->setChecked(true);
    for (VaneButton *button : dialog->findChildren<VaneButton *>()) {
        if (hostsim::themeClass(button) == QLatin1String("KProtocolWidget_ConfirmBtn"))
            button->click();
    }
}

} // namespace

class TestProtocolChain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void twiceWhileOpen();
    void nobodySignedIn_data();
    void nobodySignedIn();
    void requestDuringTheBroadcastWaits();
    void queuedRequestBeforeTheClose();
    void parentOnlyWhenAsked_data();
    void parentOnlyWhenAsked();
    void goneReceiverAndMissingSlot();
    void uncertifiedUserIsHandedOver_data();
    void uncertifiedUserIsHandedOver();
    void openRealNameDialogIsRaised();
    void certificationParent_data();
    void certificationParent();
    void parentTakesTheDialog_data();
    void parentTakesTheDialog();
    void callerOfAnotherUser_data();
    void callerOfAnotherUser();
};

void TestProtocolChain::init()
{
    gatetest::resetHostAndKit();
    hostsim::setDomainUrl(QStringLiteral("account"), QStringLiteral("https://account.zel.test"));
    hostsim::setAccountUrl(QStringLiteral("https://account.zel.test"));
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 200});
}

void TestProtocolChain::cleanup()
{
    deleteTopLevels<KProtocolWidget, KCertificationToastWidget, KUserCertificationWidget>();
    // Objects given to deleteLater() normally go when control returns to an event loop. Sending
    // the DeferredDelete events here removes closed dialogs now, so the counts in the next row
    // start from none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestProtocolChain::twiceWhileOpen()
{
    // For a certified user, confirming ends the chain with true instead of handing over to the
    // real-name dialog as in uncertifiedUserIsHandedOver().
    kit().setCertification(gatetest::kUser, R"({"certification":1})");
    KSartoEntryMgr mgr;
    QSignalSpy finish(&mgr, &KSartoEntryMgr::sigCertificationFinish);
    QStringList log;
    Receiver a("a", &log), b("b", &log);
    const QString first = showProtocol(&mgr, &a);
    QCOMPARE(dialogs().size(), 1);
    KProtocolWidget *dialog = dialogs().first();
    QWidget other;
    other.show();
    // Another window takes the activation away first; otherwise the dialog would be active already
    // and raising it would show nothing.
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    HideCounter hides;
    dialog->installEventFilter(&hides);

    const QString second = showProtocol(&mgr, &b);
    QCOMPARE(first.size(), 32);
    QVERIFY(first != second);
    // The open dialog is raised, not made again, and never hidden on the way.
    QCOMPARE(topLevels<KProtocolWidget>().size(), 1);
    QTRY_VERIFY(dialog->isActiveWindow());
    QVERIFY(dialog->isVisible());
    // Changing window flags hides a widget in Qt, so bringing the dialog up by switching
    // stay-on-top on and off would leave a hide event behind. The flag must be off and the count
    // zero.
    QVERIFY(!(dialog->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(hides.hides, 0);
    QVERIFY(log.isEmpty());

    confirm(dialog);
    QTRY_COMPARE(log, (QStringList{"a:1", "b:1"}));
    // The signal is emitted once per caller, but the chain ends once: two signals and two
    // callbacks stand against a single "isFinish: 1" line.
    QCOMPARE(finish.count(), 2);
    QCOMPARE(finish.at(1).at(0).toBool(), true);
    QCOMPARE(hostsim::countLogs("isFinish: 1"), 1);
    QCOMPARE(hostsim::countLogs("KSartoEntryMgr::showProtocolWidget : source: chain_src, slotName: onResult"),
             2);
    QCOMPARE(hostsim::countLogs("callback, slotName: onResult"), 2);
}

void TestProtocolChain::nobodySignedIn_data()
{
    QTest::addColumn<bool>("realName");
    QTest::newRow("agreement dialog") << false;
    QTest::newRow("real-name dialog") << true;
}

void TestProtocolChain::nobodySignedIn()
{
    QFETCH(bool, realName);
    hostsim::signOut();
    KSartoEntryMgr mgr;
    QSignalSpy finish(&mgr, &KSartoEntryMgr::sigCertificationFinish);
    QStringList log;
    Receiver a("a", &log);
    // A refused request still returns an id of the usual 32 characters, so the id does not tell
    // the caller whether a dialog opened.
    QCOMPARE((realName ? showCertification(&mgr, &a) : showProtocol(&mgr, &a)).size(), 32);
    QVERIFY(topLevels<KProtocolWidget>().isEmpty());
    QVERIFY(topLevels<KUserCertificationWidget>().isEmpty());
    // Refused, and answered false from the event loop after the call returned.
    QVERIFY(log.isEmpty());
    QTRY_COMPARE(log, (QStringList{"a:0"}));
    QCOMPARE(finish.count(), 1);
    QCOMPARE(finish.at(0).at(0).toBool(), false);
}

void TestProtocolChain::requestDuringTheBroadcastWaits()
{
    KSartoEntryMgr mgr;
    QStringList log;
    Receiver a("a", &log), b("b", &log);
    showProtocol(&mgr, &a);
    bool asked = false;
    connect(&mgr, &KSartoEntryMgr::sigCertificationFinish, this, [&] {
        // Closing the second dialog emits the signal again, for b. Without the flag that would
        // open a third dialog, and so on.
        if (!asked) {
            asked = true;
            showProtocol(&mgr, &b);
        }
    });
    KProtocolWidget *first = dialogs().first();
    closeDialog(first);
    // b must not get the answer of the chain that was just ending: "a:0" stands alone in the log
    // until the second dialog is closed too.
    QTRY_COMPARE(log, (QStringList{"a:0"}));
    // The request made while the chain's callbacks ran opened the next dialog and waits for its end.
    QCOMPARE(dialogs().size(), 1);
    QVERIFY(dialogs().first() != first);
    closeDialog(dialogs().first());
    QTRY_COMPARE(log, (QStringList{"a:0", "b:0"}));
}

void TestProtocolChain::queuedRequestBeforeTheClose()
{
    KSartoEntryMgr mgr;
    QStringList log;
    Receiver a("a", &log), b("b", &log);
    showProtocol(&mgr, &a);
    QPointer<KProtocolWidget> first = dialogs().first();
    // Posted before the close click, so it runs while the closed dialog waits for its deferred delete.
    QMetaObject::invokeMethod(&mgr, "showProtocolWidget", Qt::QueuedConnection, Q_ARG(QWidget *, nullptr),
                              Q_ARG(QString, QStringLiteral("chain_src")), Q_ARG(QObject *, &b),
                              Q_ARG(QString, QStringLiteral("onResult")));
    closeDialog(first);
    QTRY_COMPARE(log, (QStringList{"a:0"}));
    // Waits until the deferred delete is done, so the next check shows that the dialog made for b
    // outlived the old one.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(dialogs().size(), 1);
    closeDialog(dialogs().first());
    QTRY_COMPARE(log, (QStringList{"a:0", "b:0"}));
}

void TestProtocolChain::parentOnlyWhenAsked_data()
{
    QTest::addColumn<int>("useParent");
    QTest::addColumn<bool>("parented");
    QTest::newRow("useParent left out") << -1 << false;
    QTest::newRow("useParent false") << 0 << false;
    QTest::newRow("useParent true") << 1 << true;
}

void TestProtocolChain::parentOnlyWhenAsked()
{
    QFETCH(int, useParent);
    QFETCH(bool, parented);
    KSartoEntryMgr mgr;
    QWidget window;
    window.show();
    QStringList log;
    Receiver a("a", &log);
    // The window is passed in all three rows; the flag decides, not the pointer. With -1 or 0 the
    // dialog must stay without a parent.
    showProtocol(&mgr, &a, "onResult", &window, useParent);
    QCOMPARE(dialogs().size(), 1);
    QCOMPARE(dialogs().first()->parentWidget(), parented ? &window : nullptr);
    closeDialog(dialogs().first());
    QTRY_COMPARE(log, (QStringList{"a:0"}));
}

void TestProtocolChain::goneReceiverAndMissingSlot()
{
    KSartoEntryMgr mgr;
    QSignalSpy finish(&mgr, &KSartoEntryMgr::sigCertificationFinish);
    QStringList log;
    auto *gone = new Receiver("gone", &log);
    QObject plain;
    showProtocol(&mgr, gone);
    showProtocol(&mgr, &plain, "noSuchSlot");
    delete gone;
    closeDialog(dialogs().first());
    // Neither a deleted receiver nor a missing slot stops the broadcast: the signal is counted for
    // both, and each case leaves a log line. The count is read right after the click, so the
    // signal has to be emitted within it.
    QCOMPARE(finish.count(), 2);
    QCOMPARE(hostsim::countLogs("receiver is nullptr, slotName: onResult, source: chain_src"), 1);
    QCOMPARE(hostsim::countLogs("invokeMethod slotName: noSuchSlot error"), 1);
    // Gives a queued slot call the chance to run, so that the empty log really means nobody was
    // called.
    QCoreApplication::processEvents();
    QVERIFY(log.isEmpty());
}

void TestProtocolChain::uncertifiedUserIsHandedOver_data()
{
    QTest::addColumn<bool>("identified");
    QTest::newRow("the page reports the identity") << true;
    QTest::newRow("the real-name dialog is closed") << false;
}

void TestProtocolChain::uncertifiedUserIsHandedOver()
{
    QFETCH(bool, identified);
    kit().setCertification(gatetest::kUser, R"({"certification":0})");
    KSartoEntryMgr mgr;
    QSignalSpy finish(&mgr, &KSartoEntryMgr::sigCertificationFinish);
    QStringList log;
    Receiver a("a", &log), b("b", &log);
    showProtocol(&mgr, &a);
    KProtocolWidget *agreement = dialogs().first();
    // Asked for the real-name dialog while the agreement dialog is up: that one is raised and the caller
    // waits for the end of its chain.
    QCOMPARE(showCertification(&mgr, &b).size(), 32);
    QVERIFY(topLevels<KUserCertificationWidget>().isEmpty());
    QCOMPARE(dialogs(), QList<KProtocolWidget *>{agreement});

    confirm(agreement);
    QTRY_COMPARE(realNameDialogs().size(), 1);
    QTRY_VERIFY(topLevels<KProtocolWidget>().isEmpty());
    KUserCertificationWidget *realName = realNameDialogs().first();
    // Handed over from an agreement dialog without a parent, the real-name dialog has none either.
    // Opened through showCertificationWidget it does get one, see certificationParent().
    QCOMPARE(realName->parentWidget(), nullptr);
    // The hand-over itself answers nobody: both callers keep waiting until the real-name dialog
    // ends, and its one result goes to both.
    QVERIFY(log.isEmpty());
    QCOMPARE(finish.count(), 0);

    if (identified)
        QVERIFY(hostsim::webCallPageObject(realNamePage(realName), "clientAPI", "v1IdentityFinish", {}));
    else
        realName->findChild<VaneCloseButton *>()->click();
    const QString answer = QString::number(int(identified));
    QTRY_COMPARE(log, (QStringList{"a:" + answer, "b:" + answer}));
    QCOMPARE(finish.count(), 2);
    QCOMPARE(finish.at(1).at(0).toBool(), identified);
    QCOMPARE(hostsim::countLogs(QStringLiteral("isFinish: %1").arg(answer)), 1);
    QTRY_VERIFY(topLevels<KUserCertificationWidget>().isEmpty());
}

void TestProtocolChain::openRealNameDialogIsRaised()
{
    KSartoEntryMgr mgr;
    QStringList log;
    Receiver a("a", &log), b("b", &log), c("c", &log);
    showCertification(&mgr, &a);
    QCOMPARE(realNameDialogs().size(), 1);
    KUserCertificationWidget *realName = realNameDialogs().first();
    // Its shadow hands the activation on to it from the event loop.
    QTRY_VERIFY(realName->isActiveWindow());
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());

    // The agreement dialog is not made while the real-name dialog is up, whether its window is found or
    // the gate finds its own dialog.
    showProtocol(&mgr, &b);
    QTRY_VERIFY(realName->isActiveWindow());
    // The activation is taken away a second time, so the direct call to the gate below has to
    // raise the dialog itself. That call names no receiver and so adds no entry to the log.
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QVERIFY(QMetaObject::invokeMethod(KUserCertificationManager::instance(), "showProtocolWidgetImpl",
                                      Q_ARG(QWidget *, nullptr),
                                      Q_ARG(QString, QStringLiteral("chain_src"))));
    QTRY_VERIFY(realName->isActiveWindow());
    QVERIFY(topLevels<KProtocolWidget>().isEmpty());
    QCOMPARE(realNameDialogs().size(), 1);

    // A second request for the real-name dialog raises the same one.
    showCertification(&mgr, &c);
    QCOMPARE(topLevels<KUserCertificationWidget>().size(), 1);
    const QPointer<KUserCertificationWidget> first = realName;
    QVERIFY(hostsim::webCallPageObject(realNamePage(realName), "clientAPI", "v1IdentityFinish", {}));
    // Closed, it waits for its deferred delete and is nobody's dialog: the next request makes a new one
    // and waits for that one's end.
    Receiver d("d", &log);
    showCertification(&mgr, &d);
    // The deferred delete has not run yet, so the first dialog still exists, hidden, beside the
    // new one. Raising it again would tie d to a chain that has already ended.
    QVERIFY(!first.isNull());
    QVERIFY(!first->isVisible());
    QCOMPARE(realNameDialogs().size(), 1);
    QVERIFY(realNameDialogs().first() != first);
    // b asked after a but is answered first: here the showProtocolWidget caller comes before the
    // two showCertificationWidget callers, which keep their order. d is missing because its own
    // dialog is still open.
    QTRY_COMPARE(log, (QStringList{"b:1", "a:1", "c:1"}));
    realNameDialogs().first()->findChild<VaneCloseButton *>()->click();
    QTRY_COMPARE(log, (QStringList{"b:1", "a:1", "c:1", "d:0"}));
}

void TestProtocolChain::certificationParent_data()
{
    QTest::addColumn<bool>("modal");
    QTest::newRow("no modal host dialog: the main window") << false;
    QTest::newRow("a modal host dialog") << true;
}

void TestProtocolChain::certificationParent()
{
    QFETCH(bool, modal);
    KSartoEntryMgr mgr;
    QStringList log;
    Receiver a("a", &log);
    // Built in both rows but shown in one: a host dialog that is not shown must not be taken as
    // the parent.
    QDialog hostDialog(hostsim::mainWindowWidget());
    if (modal) {
        hostDialog.setModal(true);
        hostDialog.show();
        // The parent is settled once the request below returns, so the host dialog has to be the
        // active modal widget before it is made.
        QTRY_COMPARE(QApplication::activeModalWidget(), &hostDialog);
    }
    showCertification(&mgr, &a);
    QCOMPARE(realNameDialogs().size(), 1);
    QCOMPARE(realNameDialogs().first()->parentWidget(),
             modal ? static_cast<QWidget *>(&hostDialog) : hostsim::mainWindowWidget());
    QCOMPARE(hostsim::countLogs("source: chain_src, slotName: onResult"), 1);
    // Closed while hostDialog is still in scope: in the modal row that is the parent, and its
    // destruction would take the open real-name dialog with it.
    realNameDialogs().first()->findChild<VaneCloseButton *>()->click();
    QTRY_COMPARE(log, (QStringList{"a:0"}));
}

void TestProtocolChain::parentTakesTheDialog_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("agreement dialog on the caller's window") << "agreement";
    QTest::newRow("real-name dialog after the hand-over") << "hand-over";
    QTest::newRow("real-name dialog on a modal host dialog") << "real-name";
}

// The host's window goes and takes the gate's dialog with it, without a close: the chain ends all the same.
void TestProtocolChain::parentTakesTheDialog()
{
    QFETCH(QString, dialog);
    kit().setCertification(gatetest::kUser, R"({"certification":0})");
    KSartoEntryMgr mgr;
    QSignalSpy finish(&mgr, &KSartoEntryMgr::sigCertificationFinish);
    QStringList log;
    Receiver a("a", &log);
    auto *window = new QDialog(hostsim::mainWindowWidget());
    if (dialog == QLatin1String("real-name")) {
        window->setModal(true);
        window->show();
        QTRY_COMPARE(QApplication::activeModalWidget(), window);
        showCertification(&mgr, &a);
    } else {
        window->show();
        showProtocol(&mgr, &a, "onResult", window, 1);
        if (dialog == QLatin1String("hand-over")) {
            confirm(dialogs().first());
            QTRY_COMPARE(realNameDialogs().size(), 1);
            QTRY_VERIFY(topLevels<KProtocolWidget>().isEmpty());
        }
    }
    QList<QWidget *> open;
    for (QWidget *shown : visibleTopLevels())
        if (qobject_cast<KProtocolWidget *>(shown) || qobject_cast<KUserCertificationWidget *>(shown))
            open.append(shown);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first()->parentWidget(), window);
    const QPointer<QWidget> gone = open.first();
    QVERIFY(log.isEmpty());

    delete window;
    QVERIFY(gone.isNull());
    QTRY_COMPARE(log, (QStringList{"a:0"}));
    QCOMPARE(finish.count(), 1);
    QCOMPARE(finish.at(0).at(0).toBool(), false);
    // The gone dialog is nobody's: the next request opens its own, whose end answers its caller alone.
    Receiver b("b", &log);
    showProtocol(&mgr, &b);
    QCOMPARE(dialogs().size(), 1);
    closeDialog(dialogs().first());
    QTRY_COMPARE(log, (QStringList{"a:0", "b:0"}));
    QCOMPARE(finish.count(), 2);
}

void TestProtocolChain::callerOfAnotherUser_data()
{
    QTest::addColumn<bool>("notice");
    QTest::newRow("the sign-in's notice") << true;
    QTest::newRow("the notice comes late") << false;
}

// A caller waits behind another process's gate window, whose chain this process never sees end; another
// user signs in. The caller is answered false, and the new user's chain answers only its own caller.
void TestProtocolChain::callerOfAnotherUser()
{
    QFETCH(bool, notice);
    const char *const other = "u-5005";
    const QString otherSession = QStringLiteral("sid-other-secret");
    kit().setCertification(gatetest::kUser, R"({"certification":1})");
    kit().setCertification(other, R"({"certification":1})");
    KSartoEntryMgr mgr;
    QSignalSpy finish(&mgr, &KSartoEntryMgr::sigCertificationFinish);
    QStringList log;
    Receiver a("a", &log), b("b", &log);
    auto foreign = std::make_unique<QWidget>();
    foreign->setProperty("winClassName", QStringLiteral("__#_USER_PROTOCOL_CERTIFICATION_WND_#__"));
    foreign->winId();
    foreign->show();
    // The set-up's own sign-in notice is taken in first.
    QCoreApplication::processEvents();
    showProtocol(&mgr, &a);
    QVERIFY(topLevels<KProtocolWidget>().isEmpty());

    if (notice) {
        hostsim::signIn(QString::fromLatin1(other), otherSession);
        QTRY_COMPARE(log, (QStringList{"a:0"}));
        QCOMPARE(finish.count(), 1);
    } else {
        // The account has changed; its notice has not come yet.
        hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, QString::fromLatin1(other),
                            otherSession);
        hostsim::setAccount(QString(), true, QString::fromLatin1(other), otherSession);
    }
    foreign.reset();
    showProtocol(&mgr, &b);
    QCOMPARE(dialogs().size(), 1);
    confirm(dialogs().first());
    QTRY_COMPARE(log, (QStringList{"a:0", "b:1"}));
    QCOMPARE(finish.count(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(log.size(), 2);
}

HOSTSIM_TEST_MAIN(TestProtocolChain)
#include "tst_protocolchain.moc"
