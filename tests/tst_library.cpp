// The shared library as a host loads it: after the host is up, by QLibrary. One load and one unload.
#include "../host/hostpluginmanager.h"
#include "../host/vanebutton.h"
#include "../host/vanecontentdlg.h"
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
    void unloadAfterASecondTriggerReplacedTheDialog();
    void unloadWithTheRetryDialogOpen();

private:
    QObject *loadManager(QLibrary &lib);
};

namespace
{
QList<QPointer<QWidget>> windowsOf(const char *className)
{
    QList<QPointer<QWidget>> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits(className))
            out << w;
    }
    return out;
}

void triggerFor(QObject *mgr, const QString &plugin)
{
    QVERIFY(QMetaObject::invokeMethod(
        mgr, "triggerSarto", Q_ARG(QWidget *, nullptr), Q_ARG(QString, "zel_tabbarAIEntry_visible"),
        Q_ARG(QVariantMap, (QVariantMap{{"plugin_name", plugin}, {"ai_func_key", "summarise"}}))));
}
} // namespace

// The manager of a fresh load, with the assistant configured and its loaders ending only when told.
QObject *TestLibrary::loadManager(QLibrary &lib)
{
    hostsim::setPluginState("kzelsarto", 0);
    hostsim::LoaderScript manual;
    manual.stepMs = -1;
    for (const char *plugin : {"kwebzelsarto", "kfoosarto"})
        hostsim::setLoaderScript(plugin, manual);
    if (!lib.load())
        return nullptr;
    auto get = reinterpret_cast<QObject *(*)()>(lib.resolve("getSartoEntryObject"));
    return get ? get() : nullptr;
}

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

// The replaced dialog waits for its deferred delete: it must not run after the unmap.
void TestLibrary::unloadAfterASecondTriggerReplacedTheDialog()
{
    QLibrary lib(SARTO_LIBRARY_PATH);
    QObject *mgr = loadManager(lib);
    QVERIFY2(mgr, qPrintable(lib.errorString()));
    triggerFor(mgr, "kwebzelsarto");
    triggerFor(mgr, "kfoosarto");
    const QList<QPointer<QWidget>> dialogs = windowsOf("KPlugnLoadWidget");
    QCOMPARE(dialogs.size(), 2);

    QVERIFY(lib.unload());
    for (const QPointer<QWidget> &dialog : dialogs)
        QVERIFY(dialog.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The retry dialog hangs on the host's main window: it must go with the module, and no frame of the
// module may wait for it.
void TestLibrary::unloadWithTheRetryDialogOpen()
{
    QLibrary lib(SARTO_LIBRARY_PATH);
    QObject *mgr = loadManager(lib);
    QVERIFY2(mgr, qPrintable(lib.errorString()));
    triggerFor(mgr, "kwebzelsarto");

    bool retryWasOpen = false;
    bool retryGone = false;
    bool unloaded = false;
    QTimer::singleShot(0, this, [&] {
        const QList<QPointer<QWidget>> retry = windowsOf("VaneContentDlg");
        retryWasOpen = retry.size() == 1 && retry.first()->isVisible();
        unloaded = lib.unload();
        retryGone = !retry.isEmpty() && retry.first().isNull();
        // The host closes what stayed on screen.
        for (const QPointer<QWidget> &w : retry) {
            if (w)
                QTest::mouseClick(static_cast<VaneContentDlg *>(w.data())->button(0), Qt::LeftButton);
        }
    });
    hostsim::emitLoaderFailed("kwebzelsarto");
    QTRY_VERIFY(unloaded);
    QVERIFY(retryWasOpen);
    QVERIFY(retryGone);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

HOSTSIM_TEST_MAIN(TestLibrary)
#include "tst_library.moc"
