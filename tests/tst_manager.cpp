/*
 * Builds the entry manager against a simulated host and checks how it follows the login state and
 * the plug-in registry. The host is prepared before the manager exists where a test asks what the
 * constructor makes of the services, network and account it finds. Other tests change the host
 * under a living manager, or destroy the manager and look at what is left. Results are read from
 * outside: a property fetched by name, the enabled signal, the number of login receivers and a
 * registry lookup. The simulated host is shared state, so it is reset before every run.
 */
#include "entry/ksartoentrymgr.h"
#include "host/hostpluginmanager.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/localmessages.h"
#include "hostsim/control/reset.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/rowbuilder.h"
#include <memory>

using hostsim::Service;
// A test column needs a type known to the metatype system. The macro must stand outside any
// namespace and before the first addColumn() or QFETCH that uses the list.
Q_DECLARE_METATYPE(QList<Service>)

namespace
{
// A row of construction(): the host, then what the new manager shows. A row names what differs from a plain
// host without the configuration centre, signed out, where the manager registers and watches the login.
class ConstructionRow : public RowBuilder<ConstructionRow>
{
public:
    using RowBuilder::RowBuilder;
    // The row is added when the temporary dies at the end of its statement, after the chained
    // setters have run. The values must be streamed in the order of addColumns(), because QTest
    // matches them to columns by position.
    ~ConstructionRow()
    {
        QTest::newRow(name()) << m_dyxcomb << m_intranet << m_signedIn << m_withheld << m_expectEnabled
                              << m_expectRegistered << m_expectLoginReceivers;
    }
    static void addColumns()
    {
        QTest::addColumn<bool>("dyxcomb");
        QTest::addColumn<bool>("intranet");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QList<Service>>("withheld");
        QTest::addColumn<bool>("expectEnabled");
        QTest::addColumn<bool>("expectRegistered");
        QTest::addColumn<int>("expectLoginReceivers");
    }

    ConstructionRow &intranet() { return set(m_intranet, true); }
    ConstructionRow &signedIn() { return set(m_signedIn, true); }
    ConstructionRow &withholding(const QList<Service> &services) { return set(m_withheld, services); }
    ConstructionRow &enabled() { return set(m_expectEnabled, true); }
    ConstructionRow &unregistered() { return set(m_expectRegistered, false); }
    ConstructionRow &loginReceivers(int count) { return set(m_expectLoginReceivers, count); }

private:
    bool m_dyxcomb = false;
    bool m_intranet = false;
    bool m_signedIn = false;
    QList<Service> m_withheld;
    bool m_expectEnabled = false;
    bool m_expectRegistered = true;
    int m_expectLoginReceivers = 1;
};
} // namespace

class TestManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void construction_data();
    void construction();
    void signOutThenIn();
    void intranetHostLoginNotification();
    void unregistersOnDestruction();
};

void TestManager::init()
{
    // QTest calls init() before each data row too. construction() never signs out or gives
    // AccountSdk back, so without the reset a later row would start with them changed.
    hostsim::reset();
}

void TestManager::construction_data()
{
    ConstructionRow::addColumns();

    ConstructionRow("plain host, signed out");
    ConstructionRow("plain host, signed in").signedIn().enabled();
    ConstructionRow("intranet, signed in").intranet().signedIn().enabled();
    ConstructionRow("no account SDK").signedIn().withholding({Service::AccountSdk}).loginReceivers(0);
    // Login and registration are independent: with no plug-in manager the entry is still enabled
    // and the login still watched; only the registration is missing.
    ConstructionRow("no plug-in manager")
        .signedIn()
        .withholding({Service::PluginMgrInstance})
        .enabled()
        .unregistered();
    ConstructionRow("intranet without message centre").intranet().withholding({Service::LocalMessageCenter});
    ConstructionRow("everything missing")
        .signedIn()
        .withholding({Service::AccountSdk, Service::PluginMgrInstance, Service::AppPluginMgr,
                      Service::DomainMgr, Service::DataCollector, Service::Translator})
        .unregistered()
        .loginReceivers(0);
}

void TestManager::construction()
{
    QFETCH(bool, dyxcomb);
    QFETCH(bool, intranet);
    QFETCH(bool, signedIn);
    QFETCH(QList<Service>, withheld);
    QFETCH(bool, expectEnabled);
    QFETCH(bool, expectRegistered);
    QFETCH(int, expectLoginReceivers);

    hostsim::setFeature(QStringLiteral("Dyxcomb"), dyxcomb);
    hostsim::setIntranet(intranet);
    if (signedIn) {
        hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, QStringLiteral("u1"),
                            QStringLiteral("sid-1"));
        hostsim::setAccount(QString(), true, QStringLiteral("u1"), QStringLiteral("sid-1"));
    }
    for (Service s : withheld)
        hostsim::setServiceAvailable(s, false);
    // Taken before the manager exists, so that the difference counts only the connections its
    // constructor adds.
    const int receiversBefore = hostsim::loginChangeReceiverCount();

    auto mgr = std::make_unique<KSartoEntryMgr>();
    QCOMPARE(mgr->property("isEntryEnabled").toBool(), expectEnabled);
    QCOMPARE(hostsim::loginChangeReceiverCount() - receiversBefore, expectLoginReceivers);

    // The lookup itself needs the plug-in manager, so it is made available again. A manager built
    // while it was withheld must still not be found there.
    hostsim::setServiceAvailable(Service::PluginMgrInstance, true);
    QObject *registered = HostPluginManager::getInstance()->getPluginInstanceObject("ksartoentrylite");
    QCOMPARE(registered == mgr.get(), expectRegistered);

    if (!dyxcomb && !intranet) {
        QVERIFY(mgr->getEntryVisible(QStringLiteral("zel_instructionOptimizationAIEntry_visible")));
        QVERIFY(!mgr->getEntryVisible(QStringLiteral("zel_tabbarAIEntry_visible")));
    }
}

void TestManager::signOutThenIn()
{
    hostsim::signIn(QStringLiteral("u1"), QStringLiteral("sid-1"));
    KSartoEntryMgr mgr;
    QVERIFY(mgr.property("isEntryEnabled").toBool());
    // The spy is attached after construction, so it counts only changes from the enabled starting
    // state.
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryEnabledChanged);

    hostsim::signOut();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QVERIFY(!mgr.property("isEntryEnabled").toBool());

    hostsim::notifyLoginChanged(); // no change: nothing
    QCOMPARE(spy.size(), 1);

    hostsim::signIn(QStringLiteral("u1"), QStringLiteral("sid-1"));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    QVERIFY(mgr.property("isEntryEnabled").toBool());

    // The host may call the slot directly too.
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), false);
    // invokeMethod() returns false if no such slot is known to the meta-object. On the same thread
    // the call is direct, so the signal is already recorded when the next line counts it.
    QVERIFY(QMetaObject::invokeMethod(&mgr, "onLoginStatusChanged"));
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(2).at(0).toBool(), false);
}

void TestManager::intranetHostLoginNotification()
{
    hostsim::setIntranet(true);
    KSartoEntryMgr mgr;
    QSignalSpy spy(&mgr, &KSartoEntryMgr::sigEntryEnabledChanged);
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, QStringLiteral("u2"),
                        QStringLiteral("sid-2"));
    // On an intranet host the change must also arrive through the local notification: one emission
    // in total, from disabled to enabled.
    hostsim::notifyLocalLoginChanged();
    QCOMPARE(spy.size(), 1);
    QVERIFY(mgr.property("isEntryEnabled").toBool());
}

void TestManager::unregistersOnDestruction()
{
    auto mgr = std::make_unique<KSartoEntryMgr>();
    QCOMPARE(HostPluginManager::getInstance()->getPluginInstanceObject("ksartoentrylite"), mgr.get());
    // Destroying the manager must also clear its registry entry, or the host would keep a dangling
    // pointer.
    mgr.reset();
    QCOMPARE(HostPluginManager::getInstance()->getPluginInstanceObject("ksartoentrylite"), nullptr);
}

HOSTSIM_TEST_MAIN(TestManager)
#include "tst_manager.moc"
