// The suite's bus across two real processes, each loading the built add-in: a switch made in one reaches
// the other's manager, and the other's answer comes back the same way.
#include "hostsim/control/application.h"
#include "hostsim/control/bus.h"
#include "hostsim/control/reset.h"
#include "tests/support/hostsimtest.h"
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

class TestBusLink : public QObject
{
    Q_OBJECT
private slots:
    void switchCrossesTwoProcesses_data();
    void switchCrossesTwoProcesses();
};

namespace
{
// The helper process, ended by the test whatever the outcome.
struct Peer {
    QProcess process;
    ~Peer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
};

// Runs the event loop until done() holds or the peer has ended and the link has taken in all it sent,
// however long this machine takes; CTest's time-out is what bounds a peer that hangs.
bool waitOnPeer(const Peer &peer, const std::function<bool()> &done)
{
    while (!done()) {
        if (peer.process.state() == QProcess::NotRunning && hostsim::busLinkPeerCount() == 0)
            return done();
        QTest::qWait(10);
    }
    return true;
}

QStringList changesOf(const QSignalSpy &spy)
{
    QStringList changes;
    for (const QList<QVariant> &args : spy)
        changes << QStringLiteral("%1:%2=%3")
                       .arg(args.at(0).toString(), args.at(1).toString(),
                            QString::number(args.at(2).toBool()));
    return changes;
}
} // namespace

void TestBusLink::switchCrossesTwoProcesses_data()
{
    // Each edition's manager hears one road only: a broadcast that crossed in the other form is never heard.
    QTest::addColumn<bool>("intranet");
    QTest::newRow("map") << false;
    QTest::newRow("intranet text") << true;
}

void TestBusLink::switchCrossesTwoProcesses()
{
    QFETCH(bool, intranet);
    hostsim::reset();
    hostsim::setIntranet(intranet);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("bus"));
    QVERIFY(hostsim::listenBusLink(name));

    Peer peer;
    peer.process.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.process.start(SARTO_BUSLINKPEER_PATH, {name, intranet ? "intranet" : "map"});
    QVERIFY(peer.process.waitForStarted(-1));

    QLibrary library(SARTO_LIBRARY_PATH);
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    auto get = reinterpret_cast<QObject *(*)()>(library.resolve("getSartoEntryObject"));
    QObject *manager = get ? get() : nullptr;
    QVERIFY(manager);
    for (const char *key : {"deep", "summary"})
        QVERIFY(QMetaObject::invokeMethod(manager, "insertCotStatusMgrKeys", Q_ARG(QString, "zel"),
                                          Q_ARG(QString, key),
                                          Q_ARG(QString, QString::fromLatin1(key) + QLatin1String("-code"))));
    QSignalSpy changes(manager, SIGNAL(sigCotStatusChanged(QString, QString, bool)));
    // The peer's store must exist before the switch: a broadcast for an application without one is ignored.
    QVERIFY(waitOnPeer(peer, [] { return !hostsim::busLinkNotes().isEmpty(); }));
    QCOMPARE(hostsim::busLinkNotes(), QStringList{"ready"});

    QVERIFY(QMetaObject::invokeMethod(manager, "setCotStatus", Q_ARG(QString, "zel"), Q_ARG(QString, "deep"),
                                      Q_ARG(bool, true)));
    QVERIFY(waitOnPeer(peer, [] { return hostsim::busLinkNotes().size() >= 2; }));
    QCOMPARE(hostsim::busLinkNotes(), (QStringList{"ready", "zel:deep=1 getCotStatus=1"}));
    // The peer's own switch crossed back: with both keys on, "all" follows here as it did there.
    const QStringList crossed{"zel:deep=1", "zel:summary=1", "zel:all=1"};
    QVERIFY(waitOnPeer(peer, [&changes, &crossed] { return changesOf(changes).size() >= crossed.size(); }));
    QCOMPARE(changesOf(changes), crossed);
    bool summary = false;
    QVERIFY(QMetaObject::invokeMethod(manager, "getCotStatus", Q_RETURN_ARG(bool, summary),
                                      Q_ARG(QString, "zel"), Q_ARG(QString, "summary")));
    QVERIFY(summary);

    waitOnPeer(peer, [] { return false; });
    QCOMPARE(peer.process.state(), QProcess::NotRunning);
    QCOMPARE(peer.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer.process.exitCode(), 0);
    QCOMPARE(hostsim::busLinkPeerCount(), 0);
    hostsim::closeBusLink();
    QVERIFY(library.unload());
}

HOSTSIM_TEST_MAIN(TestBusLink)
#include "tst_buslink.moc"
