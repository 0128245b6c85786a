// Calls refused because the host lacks a part (no host application, no account SDK, nobody signed in): the
// add-in loaded as a host loads it answers as before, and its log says in one line what the host lacks.
// Each case runs in its own process (see CMakeLists): the first under a plain QApplication.
#include "host/hostapplication.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "tests/support/hostsimtest.h"
#include <QLibrary>
#include <QtTest>

namespace
{
// The common ending of the expected log lines in the rows without a host application. Those rows
// compare whole lines, so a change to this wording in the add-in's log must be made here too.
const char kNoHostApplication[] = "no host application (the application object is no HostApplication)";

// Receives every kind of answer the calls below give.
class Answers : public QObject
{
    Q_OBJECT
public:
    // Answers in the order they arrive. A call of onMap adds two entries and the other slots add
    // one, so the length of a row's expected list depends on the slot its method uses.
    QVariantList received;
public slots:
    // call() passes the slot names as strings, so renaming a slot here still compiles and shows
    // only when the test runs.
    void onQuery(const QString &, bool isSuccess, bool) { received << isSuccess; }
    void onCheck(bool ok, const QVariantMap &) { received << ok; }
    void onFlag(bool ok) { received << ok; }
    // A key missing from the map adds an invalid QVariant, so the list still grows by two and the
    // comparison shows which value was absent.
    void onMap(const QVariantMap &result) { received << result.value("isSuccess") << result.value("msg"); }
};

// The log lines that name a refusal and what the host lacks.
QStringList refusals()
{
    QStringList lines;
    for (const hostsim::LogLine &line : hostsim::logLines()) {
        // Two wordings count, because a missing cloud-service kit is logged without the word
        // "refused". Other log lines are left out, so the tests can demand exactly one line.
        if (line.text.contains("refused: ") || line.text.contains("no cloud-service kit: "))
            lines << line.text;
    }
    return lines;
}

// The call of a row, with the answer it is expected to give.
void call(QObject *manager, const QString &name, Answers *answers)
{
    const QVariantMap access{{"product_name", "zel"}, {"intention_code", "1001"}, {"comp", "zel"}};
    // These two take the direct return values and are not checked: a row is judged by what reaches
    // the receiver and the log.
    bool ok = false;
    QString requestId;
    // The methods differ in their arguments, so each name has its own invocation. A failing
    // QVERIFY or QFAIL leaves only this function: the calling test goes on to its comparisons,
    // already marked as failed.
    if (name == "queryUserCertification")
        QVERIFY(QMetaObject::invokeMethod(manager, "queryUserCertification", Q_RETURN_ARG(QString, requestId),
                                          Q_ARG(QObject *, answers), Q_ARG(QString, "onQuery"),
                                          Q_ARG(bool, false)));
    else if (name == "checkAIAccess")
        QVERIFY(QMetaObject::invokeMethod(manager, "checkAIAccess", Q_RETURN_ARG(bool, ok),
                                          Q_ARG(QVariantMap, access), Q_ARG(QObject *, answers),
                                          Q_ARG(QString, "onCheck")));
    else if (name == "checkAIServerAccess")
        QVERIFY(QMetaObject::invokeMethod(manager, "checkAIServerAccess", Q_ARG(QVariantMap, access),
                                          Q_ARG(QObject *, answers), Q_ARG(QString, "onCheck")));
    else if (name == "showProtocolWidget")
        QVERIFY(QMetaObject::invokeMethod(
            manager, "showProtocolWidget", Q_RETURN_ARG(QString, requestId), Q_ARG(QWidget *, nullptr),
            Q_ARG(QString, "test"), Q_ARG(QObject *, answers), Q_ARG(QString, "onFlag"), Q_ARG(bool, false)));
    else if (name == "revokeUserAgreements")
        QVERIFY(
            QMetaObject::invokeMethod(manager, "revokeUserAgreements", Q_RETURN_ARG(bool, ok),
                                      Q_ARG(QVariantMap, (QVariantMap{{"agreementIds", QStringList{"201"}}})),
                                      Q_ARG(QObject *, answers), Q_ARG(QString, "onMap")));
    else if (name == "handleUserAitrigger")
        QVERIFY(QMetaObject::invokeMethod(
            manager, "handleUserAitrigger", Q_RETURN_ARG(bool, ok),
            Q_ARG(QVariantMap, (QVariantMap{{"entryId", "zel_tabbarAIEntry_visible"},
                                            {"comp", "zel"},
                                            {"ai_app", "zel"},
                                            {"ai_type", "x"},
                                            {"open_position", "menu"}})),
            Q_ARG(QObject *, answers), Q_ARG(QString, "onFlag")));
    else
        QFAIL(qPrintable(name));
}
} // namespace

class TestHostLacks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void withoutHostApplication_data();
    void withoutHostApplication();
    void accountLacks_data();
    void accountLacks();

private:
    // The add-in stays loaded from the first row to the last; a QLibrary going out of scope does
    // not unload it.
    QLibrary m_library{QStringLiteral(SARTO_LIBRARY_PATH)};
    // Null until a load has succeeded, which is how init() knows whether its work is done. The
    // object comes from the library's entry function and is not deleted here.
    QObject *m_manager = nullptr;
};

// Qt Test runs this before every row, but one success is enough for the process. After a failed
// load the pointer is still null, so the next row tries again.
void TestHostLacks::init()
{
    if (m_manager)
        return;
    // Runs before the load and not again for later rows, so cleanup() has to put back whatever a
    // row changes.
    hostsim::reset();
    hostsim::setFeature("RevokeUserAIAgreements", true);
    // Under the plain QApplication there is no host application to sign in to, so that process
    // skips this step.
    if (HostApplication::instance())
        hostsim::signIn("lacks-user", "lacks-session");
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    auto get = reinterpret_cast<QObject *(*)()>(m_library.resolve("getSartoEntryObject"));
    QVERIFY(get);
    m_manager = get();
    QVERIFY(m_manager);
}

// Puts back both things accountLacks() can take away, whichever the row used. The account SDK
// returns before the sign-in, and each following row starts signed in as after init().
void TestHostLacks::cleanup()
{
    if (HostApplication::instance()) {
        hostsim::setServiceAvailable(hostsim::Service::AccountSdk, true);
        hostsim::signIn("lacks-user", "lacks-session");
    }
    // withoutHostApplication() does not clear the log before its call, so lines left by one row
    // would count against the next.
    hostsim::clearLogs();
}

void TestHostLacks::withoutHostApplication_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("answer");
    QTest::addColumn<QString>("refusal");

    // The one row here whose line says "no cloud-service kit" and not "refused"; refusals() looks
    // for both.
    QTest::newRow("query finds no cloud kit")
        << "queryUserCertification" << QVariantList{false}
        << QString("func: KSartoNimbek::KSartoNimbekApiProxy::libraryPath, warning: no cloud-service kit: ") +
               kNoHostApplication;
    QTest::newRow("access check without account SDK")
        << "checkAIAccess" << QVariantList{false}
        << QString("func: PrivilegeAuthRequest::sendPrivilegeRequest, warning: refused: ") +
               kNoHostApplication;
    QTest::newRow("server check without account SDK")
        << "checkAIServerAccess" << QVariantList{false}
        << QString("func: KCheckAIServerRequest::sendAIServerRequest, warning: refused: ") +
               kNoHostApplication;
    QTest::newRow("agreement dialog signed out")
        << "showProtocolWidget" << QVariantList{false}
        << QString("func: KUserCertificationManager::refuseSignedOut, warning: refused: ") +
               kNoHostApplication;
    // Answered through onMap, hence two expected entries: false for isSuccess and then the
    // message.
    QTest::newRow("revocation signed out")
        << "revokeUserAgreements"
        << QVariantList{false, "revokeUserAgreements failed, account is not logged in"}
        << QString("func: KUserAgreementManager::revokeUserAgreements, warning: refused: ") +
               kNoHostApplication;
}

void TestHostLacks::withoutHostApplication()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, answer);
    QFETCH(QString, refusal);
    // Guards the setup: in a process with a host application the rows below would test something
    // else.
    QVERIFY(!HostApplication::instance());
    Answers answers;
    call(m_manager, method, &answers);
    // Keeps the event loop running until the answer matches or the time runs out, so an answer
    // that comes later than the call is accepted too.
    QTRY_COMPARE(answers.received, answer);
    QCOMPARE(refusals(), QStringList{refusal});
}

void TestHostLacks::accountLacks_data()
{
    // False withholds the account SDK while the user stays signed in; true keeps the SDK and signs
    // the user out. The expected line must tell these two apart, although the caller gets the same
    // answer.
    QTest::addColumn<bool>("withSdk");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("answer");
    QTest::addColumn<QString>("refusal");

    const QString noSdk = "refused: the host application hands out no account SDK";
    const QString signedOut = "refused: nobody is signed in";
    QTest::newRow("access check, no account SDK")
        << false << "checkAIAccess" << QVariantList{false}
        << "func: PrivilegeAuthRequest::sendPrivilegeRequest, warning: " + noSdk;
    QTest::newRow("agreement dialog, no account SDK")
        << false << "showProtocolWidget" << QVariantList{false}
        << "func: KUserCertificationManager::refuseSignedOut, warning: " + noSdk;
    QTest::newRow("revocation, no account SDK")
        << false << "revokeUserAgreements"
        << QVariantList{false, "revokeUserAgreements failed, account is not logged in"}
        << "func: KUserAgreementManager::revokeUserAgreements, warning: " + noSdk;
    QTest::newRow("agreement dialog, signed out")
        << true << "showProtocolWidget" << QVariantList{false}
        << "func: KUserCertificationManager::refuseSignedOut, warning: " + signedOut;
    QTest::newRow("revocation, signed out")
        << true << "revokeUserAgreements"
        << QVariantList{false, "revokeUserAgreements failed, account is not logged in"}
        << "func: KUserAgreementManager::revokeUserAgreements, warning: " + signedOut;
    // An empty list means that no answer is awaited; accountLacks() then waits for the log line.
    QTest::newRow("AI-tips trigger, signed out")
        << true << "handleUserAitrigger" << QVariantList{}
        << "func: KSartoEntryAiTips::handleUserAitrigger, warning: " + signedOut;
}

void TestHostLacks::accountLacks()
{
    QFETCH(bool, withSdk);
    QFETCH(QString, method);
    QFETCH(QVariantList, answer);
    QFETCH(QString, refusal);
    QVERIFY(HostApplication::instance());
    if (withSdk)
        hostsim::signOut();
    else
        hostsim::setServiceAvailable(hostsim::Service::AccountSdk, false);
    // Drops whatever the change of state above has logged, so that refusals() shows only what the
    // call itself causes.
    hostsim::clearLogs();
    Answers answers;
    call(m_manager, method, &answers);
    if (answer.isEmpty())
        QTRY_VERIFY(!refusals().isEmpty()); // the trigger answers nothing while it has no configuration
    else
        QTRY_COMPARE(answers.received, answer);
    // Compares the whole list, so a refusal logged twice fails just as a missing one does.
    QCOMPARE(refusals(), QStringList{refusal});
}

// The case is named by a string: renaming the method means changing it here as well, or the plain
// case no longer matches.
HOSTSIM_TEST_MAIN_WITH_PLAIN_CASE(TestHostLacks, "withoutHostApplication")

#include "tst_hostlacks.moc"
