// The agreement dialog's chain as the host drives it: the manager's showProtocolWidget by name, one dialog
// for every waiting caller, the answers at the chain's end, refusals and late requests.
#include "entry/ksartoentrymgr.h"
#include "gate/dialogs/kcertificationtoastwidget.h"
#include "gate/dialogs/kprotocolwidget.h"
#include "gate/kusercertificationmanager.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vaneclosebutton.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/uikit.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QPointer>

using gatetest::kit;

namespace
{

// Records "name:result" into a list shared by several receivers, to see their order.
class Receiver : public QObject
{
    Q_OBJECT
public:
    Receiver(const QString &name, QStringList *log) : m_name(name), m_log(log) {}
public slots:
    void onResult(bool result) { m_log->append(QStringLiteral("%1:%2").arg(m_name).arg(int(result))); }

private:
    const QString m_name;
    QStringList *const m_log;
};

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
    void nobodySignedIn();
    void requestDuringTheBroadcastWaits();
    void queuedRequestBeforeTheClose();
    void parentOnlyWhenAsked_data();
    void parentOnlyWhenAsked();
    void goneReceiverAndMissingSlot();
    void uncertifiedUserIsHandedOver();
};

void TestProtocolChain::init()
{
    gatetest::resetHostAndKit();
}

void TestProtocolChain::cleanup()
{
    deleteTopLevels<KProtocolWidget, KCertificationToastWidget>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestProtocolChain::twiceWhileOpen()
{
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
    QVERIFY(!(dialog->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(hides.hides, 0);
    QVERIFY(log.isEmpty());

    confirm(dialog);
    QTRY_COMPARE(log, (QStringList{"a:1", "b:1"}));
    QCOMPARE(finish.count(), 2);
    QCOMPARE(finish.at(1).at(0).toBool(), true);
    QCOMPARE(hostsim::countLogs("isFinish: 1"), 1);
    QCOMPARE(hostsim::countLogs("KSartoEntryMgr::showProtocolWidget : source: chain_src, slotName: onResult"),
             2);
    QCOMPARE(hostsim::countLogs("callback, slotName: onResult"), 2);
}

void TestProtocolChain::nobodySignedIn()
{
    hostsim::signOut();
    KSartoEntryMgr mgr;
    QSignalSpy finish(&mgr, &KSartoEntryMgr::sigCertificationFinish);
    QStringList log;
    Receiver a("a", &log);
    QCOMPARE(showProtocol(&mgr, &a).size(), 32);
    QVERIFY(topLevels<KProtocolWidget>().isEmpty());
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
        if (!asked) {
            asked = true;
            showProtocol(&mgr, &b);
        }
    });
    KProtocolWidget *first = dialogs().first();
    closeDialog(first);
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
    QCOMPARE(finish.count(), 2);
    QCOMPARE(hostsim::countLogs("receiver is nullptr, slotName: onResult, source: chain_src"), 1);
    QCOMPARE(hostsim::countLogs("invokeMethod slotName: noSuchSlot error"), 1);
    QCoreApplication::processEvents();
    QVERIFY(log.isEmpty());
}

void TestProtocolChain::uncertifiedUserIsHandedOver()
{
    // Until the real-name dialog exists, the hand-over ends the chain with false.
    kit().setCertification(gatetest::kUser, R"({"certification":0})");
    KSartoEntryMgr mgr;
    QStringList log;
    Receiver a("a", &log);
    showProtocol(&mgr, &a);
    confirm(dialogs().first());
    QTRY_COMPARE(log, (QStringList{"a:0"}));
    QCOMPARE(hostsim::countLogs("showUserCertificationWidgetImpl"), 1);
    QTRY_VERIFY(topLevels<KProtocolWidget>().isEmpty());
}

HOSTSIM_TEST_MAIN(TestProtocolChain)
#include "tst_protocolchain.moc"
