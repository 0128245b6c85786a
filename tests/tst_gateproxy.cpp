#include "entry/ksartoentrymgr.h"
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
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include <QApplication>
#include <QRegularExpression>

using gatetest::kit;

namespace
{
const QString kToastText = QStringLiteral("Network access is abnormal, please try again later");

QList<VaneToastWidget *> toasts()
{
    QList<VaneToastWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *toast = qobject_cast<VaneToastWidget *>(widget))
            found.append(toast);
    }
    return found;
}
} // namespace

// A host object that answers are invoked on; notes whether the asking call had returned by then.
class Receiver : public QObject
{
    Q_OBJECT
public:
    struct Answer {
        QString requestId;
        bool isSuccess;
        bool value;
        bool afterReturn;
    };
    QList<Answer> answers;
    bool callReturned = false;

public slots:
    void onAnswer(const QString &requestId, bool isSuccess, bool value)
    {
        answers.append({requestId, isSuccess, value, callReturned});
    }
};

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
};

void TestGateProxy::init()
{
    gatetest::resetHostAndKit();
}

void TestGateProxy::cleanup()
{
    qDeleteAll(toasts());
}

void TestGateProxy::answers_data()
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

    QTest::newRow("agreements accepted")
        << false << false << true << false << true << QByteArray("201,202") << true << true << false;
    QTest::newRow("one agreement not accepted")
        << false << false << true << false << true << QByteArray("201") << true << false << false;
    QTest::newRow("agreement query failing, toast")
        << false << false << true << true << true << QByteArray() << false << false << true;
    QTest::newRow("agreement query failing, no toast asked")
        << false << false << true << true << false << QByteArray() << false << false << false;
    QTest::newRow("agreement query failing, receiver gone")
        << false << false << false << true << true << QByteArray() << false << false << true;
    QTest::newRow("agreement query failing, intranet")
        << false << true << true << true << true << QByteArray() << true << true << false;
    QTest::newRow("certified") << true << false << true << false << true
                               << QByteArray(R"({"certification":1,"realName":"Han Meimei"})") << true << true
                               << false;
    QTest::newRow("not certified") << true << false << true << false << true
                                   << QByteArray(R"({"certification":0})") << true << false << false;
    QTest::newRow("certification failing keeps the record's value")
        << true << false << true << true << true << QByteArray(R"({"certification":1})") << false << true
        << true;
    QTest::newRow("certification failing, receiver gone")
        << true << false << false << true << false << QByteArray(R"({"certification":0})") << false << false
        << false;
    QTest::newRow("certification failing, intranet")
        << true << true << true << true << true << QByteArray(R"({"certification":0})") << true << true
        << false;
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
        kit().setNetworkErrors(5, 6);
    }

    KUserCertificationProxy proxy;
    auto *receiver = new Receiver;
    const QString slot = QStringLiteral("onAnswer");
    const QString id = certification ? proxy.queryUserCertification(receiver, slot, showToast)
                                     : proxy.isAcceptedProtocol(receiver, slot, showToast);
    receiver->callReturned = true;
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch());
    if (!receiverAlive)
        delete receiver;

    const QString report =
        certification ? QStringLiteral("UserCertification") : QStringLiteral("AcceptedProtocol");
    QTRY_COMPARE(hostsim::reports().size(), 1);
    const hostsim::ReportEvent event = hostsim::reports().first();
    QCOMPARE(event.name, QStringLiteral("ai_access_request"));
    QCOMPARE(event.fields.value("type"), report);
    QCOMPARE(event.fields.value("ipc"), QStringLiteral("1"));
    QCOMPARE(event.fields.value("state"), QStringLiteral("0"));
    // The report carries the real error codes, also on the intranet edition.
    QCOMPARE(event.fields.value("qnetworkerror"), failing ? QStringLiteral("6") : QStringLiteral("0"));
    QCOMPARE(event.fields.value("knetworkerror"),
             failing && certification ? QStringLiteral("5") : QStringLiteral("0"));

    if (receiverAlive) {
        QTRY_COMPARE(receiver->answers.size(), 1);
        const Receiver::Answer answer = receiver->answers.first();
        QCOMPARE(answer.requestId, id);
        QCOMPARE(answer.isSuccess, isSuccess);
        QCOMPARE(answer.value, value);
        QVERIFY(answer.afterReturn);
        delete receiver;
    } else {
        QCOMPARE(hostsim::countLogs(QStringLiteral("warning: receiver is nullptr")), 1);
    }
    QCOMPARE(hostsim::countLogs(QStringLiteral("warning: isSuccess false")),
             receiverAlive && !isSuccess ? 1 : 0);
    QCOMPARE(hostsim::countLogs(QStringLiteral("Han Meimei")), 0);

    const QList<VaneToastWidget *> shown = toasts();
    QCOMPARE(shown.size(), toast ? 1 : 0);
    if (toast) {
        VaneToastWidget *t = shown.first();
        QCOMPARE(hostsim::defaultText(t), kToastText);
        QVERIFY(t->isVisible());
        QCOMPARE(t->parentWidget(), nullptr);
        QCOMPARE(t->windowType(), Qt::Tool);
        QVERIFY(t->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(hostsim::toastMessageType(t), 2);
        QVERIFY(hostsim::toastAutoHide(t));
        QVERIFY(!hostsim::toastAutoVisible(t));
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
        hostsim::setConfigStoreValue(QString::fromLatin1(gatetest::kUser),
                                     corvo::configstore::commonPerfix() +
                                         QStringLiteral("certification/info"),
                                     QStringLiteral(R"({"certification":1})"));
    } else {
        Cache::setCachedAgreementLatest({{"zel_ai_service", "201"}, {"zel_ai_service_privacy", "202"}});
        Cache::setCachedAgreementAccepted({"201", "202"});
    }
    const int writes = hostsim::configStoreWriteCount();

    KUserCertificationProxy proxy;
    Receiver receiver;
    const QString slot = QStringLiteral("onAnswer");
    const QString id = certification ? proxy.queryUserCertification(&receiver, slot, true)
                                     : proxy.isAcceptedProtocol(&receiver, slot, true);
    receiver.callReturned = true;
    QVERIFY(receiver.answers.isEmpty());
    QTRY_COMPARE(receiver.answers.size(), 1);
    const Receiver::Answer answer = receiver.answers.first();
    QCOMPARE(answer.requestId, id);
    QVERIFY(answer.isSuccess && answer.value);
    QVERIFY(answer.afterReturn);

    QCOMPARE(hostsim::reports().size(), 1);
    const hostsim::ReportEvent event = hostsim::reports().first();
    QCOMPARE(event.fields.value("qnetworkerror"), QStringLiteral("1000"));
    QCOMPARE(event.fields.value("knetworkerror"),
             certification ? QStringLiteral("1000") : QStringLiteral("0"));

    // The fresh query refreshes the cache without a second answer or report.
    QTRY_VERIFY(hostsim::configStoreWriteCount() > writes);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 1);
    QCOMPARE(hostsim::reports().size(), 1);
    QVERIFY(toasts().isEmpty());
}

void TestGateProxy::invalidSlotIsLogged()
{
    kit().setAccepted(gatetest::kUser, "201,202");
    KUserCertificationProxy proxy;
    Receiver receiver;
    proxy.isAcceptedProtocol(&receiver, QStringLiteral("noSuchSlot"), true);
    QTRY_COMPARE(hostsim::countLogs(QStringLiteral("info: invokeMethod slotName: noSuchSlot error")), 1);
    QVERIFY(receiver.answers.isEmpty());
}

void TestGateProxy::oneToastForTwoFailures()
{
    kit().setReplyMode(nimbekstub::ReplyBadResultData);
    KUserCertificationProxy proxy;
    Receiver receiver;
    proxy.isAcceptedProtocol(&receiver, QStringLiteral("onAnswer"), true);
    proxy.queryUserCertification(&receiver, QStringLiteral("onAnswer"), true);
    QTRY_COMPARE(receiver.answers.size(), 2);
    const QList<VaneToastWidget *> shown = toasts();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(hostsim::toastShowCount(shown.first()), 2);
    // Once it has closed, the next failure makes a new one.
    QPointer<VaneToastWidget> first = shown.first();
    first->close();
    QTRY_VERIFY(first.isNull());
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
    auto *manager = new KSartoEntryMgr;
    Receiver receiver;
    // Called by name, as the host does, leaving showToast to its default.
    QString acceptedId;
    QVERIFY(QMetaObject::invokeMethod(manager, "queryIsAcceptedProtocol", Q_RETURN_ARG(QString, acceptedId),
                                      Q_ARG(QString, QStringLiteral("any_name")), Q_ARG(QObject *, &receiver),
                                      Q_ARG(QString, QStringLiteral("onAnswer"))));
    QString certifiedId;
    QVERIFY(QMetaObject::invokeMethod(manager, "queryUserCertification", Q_RETURN_ARG(QString, certifiedId),
                                      Q_ARG(QObject *, &receiver),
                                      Q_ARG(QString, QStringLiteral("onAnswer"))));
    QVERIFY(acceptedId != certifiedId);
    QTRY_COMPARE(receiver.answers.size(), 2);
    for (const Receiver::Answer &answer : qAsConst(receiver.answers)) {
        QVERIFY(answer.requestId == acceptedId || answer.requestId == certifiedId);
        QVERIFY(answer.isSuccess && answer.value);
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
    delete manager;
    QVERIFY(toasts().isEmpty());
}

HOSTSIM_TEST_MAIN(TestGateProxy)
#include "tst_gateproxy.moc"
