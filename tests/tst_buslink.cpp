// The suite's bus across two real processes, each loading the built add-in: a switch made in one reaches
// the other's manager, and the other's answer comes back the same way.
#include "hostsim/control/application.h"
#include "hostsim/control/bus.h"
#include "hostsim/control/reset.h"
#include "tests/support/hostsimtest.h"
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>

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
            process.waitForFinished(5000);
        }
    }
};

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
    QVERIFY(peer.process.waitForStarted(10000));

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
    QTRY_COMPARE_WITH_TIMEOUT(hostsim::busLinkNotes(), QStringList{"ready"}, 10000);

    QVERIFY(QMetaObject::invokeMethod(manager, "setCotStatus", Q_ARG(QString, "zel"), Q_ARG(QString, "deep"),
                                      Q_ARG(bool, true)));
    QTRY_COMPARE_WITH_TIMEOUT(hostsim::busLinkNotes(), (QStringList{"ready", "zel:deep=1 getCotStatus=1"}),
                              10000);
    // The peer's own switch crossed back: with both keys on, "all" follows here as it did there.
    QTRY_COMPARE_WITH_TIMEOUT(changesOf(changes), (QStringList{"zel:deep=1", "zel:summary=1", "zel:all=1"}),
                              10000);
    bool summary = false;
    QVERIFY(QMetaObject::invokeMethod(manager, "getCotStatus", Q_RETURN_ARG(bool, summary),
                                      Q_ARG(QString, "zel"), Q_ARG(QString, "summary")));
    QVERIFY(summary);

    QTRY_COMPARE_WITH_TIMEOUT(peer.process.state(), QProcess::NotRunning, 10000);
    QCOMPARE(peer.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer.process.exitCode(), 0);
    QTRY_COMPARE(hostsim::busLinkPeerCount(), 0);
    hostsim::closeBusLink();
    QVERIFY(library.unload());
}

HOSTSIM_TEST_MAIN(TestBusLink)
#include "tst_buslink.moc"
