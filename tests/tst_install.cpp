// The installed add-in: `cmake --install` into the simulated host's installation folder, then loaded from
// there as the host loads it. The add-in's resources the host set up from the build tree are removed first,
// so everything it finds comes from the install.
#include "host/hostpluginmanager.h"
#include "hostsim/control/skin.h"
#include "hostsim/control/translators.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QTranslator>

namespace
{

// Paths come back relative to the root and sorted, so two listings of one folder can be compared
// and a difference checked against a fixed list. Hidden files count too.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Standard output of a tool, empty when it fails.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    // waitForFinished also returns false when the program could not be started, so a missing tool
    // ends here like a failing one.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Needs Q_OBJECT and a slot, because the manager is given the receiver as a plain QObject and the
// method as the string "onAnswer".
class GateReceiver : public QObject
{
    Q_OBJECT
public:
    int answers = 0;
public slots:
    void onAnswer(const QString &, bool, bool) { ++answers; }
};

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void installsTheAddinOnlyAndTheHostFindsIt();
};

void TestInstall::installsTheAddinOnlyAndTheHostFindsIt()
{
    const QString prefix = hostsim::installRootDir();
    QVERIFY(QDir(hostsim::resourcesRoot() + "/ksartoentrylite").removeRecursively());
    // Taken after the removal above, so resource files the install puts back count as added.
    const QStringList before = filesBelow(prefix);

    QVERIFY(!run(SARTO_CMAKE_COMMAND, {"--install", SARTO_BUILD_DIR, "--prefix", prefix}).isEmpty());
    QStringList added;
    for (const QString &file : filesBelow(prefix)) {
        if (!before.contains(file))
            added << file;
    }
    // An exact match in sorted order: one file too many in the install fails as surely as a
    // missing one.
    QCOMPARE(added, (QStringList{"plugins/ksartoentrylite/libksartoentrylite.so",
                                 "resources/ksartoentrylite/mui/default/icons_svg.data",
                                 "resources/ksartoentrylite/mui/default/ksartoentrylite.qm",
                                 "resources/ksartoentrylite/mui/default/theme/ksartoentrylite.qss"}));

    const QString library = prefix + "/plugins/ksartoentrylite/libksartoentrylite.so";
    const QString dynamic = run("readelf", {"-d", library});
    // Also guards the next check: a failed readelf yields an empty string, in which no RUNPATH
    // would be found either.
    QVERIFY(dynamic.contains("(SONAME)"));
    QVERIFY2(!dynamic.contains("(RUNPATH)") && !dynamic.contains("(RPATH)"), qPrintable(dynamic));
    QStringList symbols;
    // nm prints address, type and name, so the last field of "0000000000001139 T
    // getSartoEntryObject" is the name. Its output is sorted by name, which gives the order
    // expected below.
    for (const QString &line : run("nm", {"-D", "--defined-only", library}).split('\n', Qt::SkipEmptyParts))
        symbols << line.section(' ', -1);
    QCOMPARE(symbols, (QStringList{"GetExtensionJsApiObj", "getSartoEntryObject"}));

    gatetest::resetHostAndKit();
    // Counted before the load, so the later check can ask for exactly one more.
    const int translators = qApp->findChildren<QTranslator *>().size();
    QVERIFY(!QFile::exists(":/ksartoentrylite/icons/ai.svg"));
    QLibrary lib(library);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto get = reinterpret_cast<QObject *(*)()>(lib.resolve("getSartoEntryObject"));
    QVERIFY(get);
    QObject *mgr = get();
    QVERIFY(mgr);
    QCOMPARE(HostPluginManager::getInstance()->getPluginInstanceObject("ksartoentrylite"), mgr);

    // A failed gate answer installs the module's resources on its way.
    gatetest::kit().setReplyMode(nimbekstub::ReplyFailureState);
    GateReceiver receiver;
    QString requestId;
    // Called by name through the meta-object, as the test knows the manager only as a QObject; the
    // argument types must match the method's signature.
    QVERIFY(QMetaObject::invokeMethod(mgr, "queryUserCertification", Q_RETURN_ARG(QString, requestId),
                                      Q_ARG(QObject *, &receiver), Q_ARG(QString, "onAnswer"),
                                      Q_ARG(bool, false)));
    // Runs the event loop until the answer arrives; the checks below depend on what happened on
    // its way.
    QTRY_COMPARE(receiver.answers, 1);
    // The simulated host keeps only translators whose catalogue it could load.
    QCOMPARE(hostsim::translationInstalls(), QStringList{"ksartoentrylite"});
    QCOMPARE(qApp->findChildren<QTranslator *>().size(), translators + 1);
    QVERIFY(QFile::exists(":/ksartoentrylite/icons/ai.svg"));
    QCOMPARE(hostsim::skinSubPackageCount(), 1);
    // The folder was deleted at the start, so this file shows that the install wrote to where the
    // host looks for resources.
    QVERIFY(QFileInfo(hostsim::resourcesRoot() + "/ksartoentrylite/mui/default/theme/ksartoentrylite.qss")
                .isFile());

    QVERIFY(lib.unload());
    // The icons must leave Qt's resource system with the library, since the path resolved just
    // before the unload.
    QVERIFY(!QFile::exists(":/ksartoentrylite/icons/ai.svg"));
}

HOSTSIM_TEST_MAIN(TestInstall)
#include "tst_install.moc"
