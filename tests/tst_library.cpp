// The shared library as a host loads it: after the host is up, by QLibrary. One load and one unload.
#include "../host/hostpluginmanager.h"
#include "../hostsim/pluginloadercontrol.h"
#include "hostsimtest.h"
#include <QLibrary>
#include <QProcess>

class TestLibrary : public QObject
{
    Q_OBJECT
private slots:
    void exportsOnlyEntryPoints();
    void loadsFindsAndUnloads();
    void unloadTakesLoadingDialogs();
};

void TestLibrary::exportsOnlyEntryPoints()
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", SARTO_LIBRARY_PATH});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList symbols;
    for (const QString &line :
         QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        symbols << line.section(' ', -1);
    QCOMPARE(symbols, QStringList{"getSartoEntryObject"});
}

void TestLibrary::loadsFindsAndUnloads()
{
    hostsim::signIn("u-lib", "sid-lib");
    QLibrary lib(SARTO_LIBRARY_PATH);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    using GetObject = QObject *(*)();
    auto get = reinterpret_cast<GetObject>(lib.resolve("getSartoEntryObject"));
    QVERIFY(get);
    QObject *mgr = get();
    QVERIFY(mgr);
    QCOMPARE(get(), mgr);
    QCOMPARE(HostPluginManager::getInstance()->getPluginInstanceObject("ksartoentrylite"), mgr);
    // The module reached the host application through qobject_cast: it read the login state.
    QVERIFY(mgr->property("isEntryEnabled").toBool());
    QSignalSpy spy(mgr, SIGNAL(sigEntryEnabledChanged(bool)));
    hostsim::signOut();
    QCOMPARE(spy.size(), 1);
    bool visible = false;
    QVERIFY(QMetaObject::invokeMethod(mgr, "getEntryVisible", Q_RETURN_ARG(bool, visible),
                                      Q_ARG(QString, "zel_instructionOptimizationAIEntry_visible")));
    QVERIFY(visible);
    QVERIFY(lib.unload());
    QCOMPARE(HostPluginManager::getInstance()->getPluginInstanceObject("ksartoentrylite"), nullptr);
}

// The dialogs' code goes with the library: none may stay on screen after the unload.
void TestLibrary::unloadTakesLoadingDialogs()
{
    hostsim::setPluginState("kzelsarto", 0);
    hostsim::LoaderScript manual;
    manual.stepMs = -1;
    hostsim::setLoaderScript("kwebzelsarto", manual);
    QLibrary lib(SARTO_LIBRARY_PATH);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto get = reinterpret_cast<QObject *(*)()>(lib.resolve("getSartoEntryObject"));
    QVERIFY(get);
    QObject *mgr = get();
    QVERIFY(QMetaObject::invokeMethod(mgr, "triggerSarto", Q_ARG(QWidget *, nullptr),
                                      Q_ARG(QString, "zel_tabbarAIEntry_visible"), Q_ARG(QVariantMap, {})));
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("KPlugnLoadWidget"))
            dialogs << w;
    }
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());

    QVERIFY(lib.unload());
    QVERIFY(dialogs.first().isNull());
}

HOSTSIM_TEST_MAIN(TestLibrary)
#include "tst_library.moc"
