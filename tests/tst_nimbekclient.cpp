// Loading the cloud-service kit library. Each case runs in its own process (see CMakeLists): the library,
// once loaded, stays loaded.
#include "host/hostfunctions.h"
#include "hostsim/control/application.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/nimbekstub.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reset.h"
#include "ipc/knimbekgetlatestprotocolhandler.h"
#include "ipc/ksartonimbekapiproxy.h"
#include "ipc/ksartonimbekcallbackwrapper.h"
#include "module/ksartoentrycontext.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/nimbekkit.h"
#include <QTemporaryDir>
#include <thread>

using KSartoNimbek::KSartoNimbekApiProxy;

namespace
{
// Together with a method name this gives the start of a proxy log line, for example "func:
// KSartoNimbek::KSartoNimbekApiProxy::init, info: loadLib failed".
const char kProxy[] = "func: KSartoNimbek::KSartoNimbekApiProxy::";

// The text may be just the start of the message: "path: " also counts a line that goes on with the
// library's path.
int countProxyLogs(const char *method, const QString &text)
{
    return hostsim::countLogs(QString(kProxy) + method + ", info: " + text);
}
} // namespace

// The cases go from a library that can't be found, through one that lacks an export, to a working
// one, and end with who owns the proxy and its wrappers. Outcomes are read from return values,
// proxy log lines and the stub kit's call counters.
class TestNimbekClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void missingFolder();
    void missingFile();
    void noPluginManager();
    void missingExport();
    void goodLibrary();
    void initTwice();
    void contextOwnsOneProxyUntilQuit();
    void proxyTakesWrappersWithIt();
};

// Qt Test runs this slot before every test function, so each case sets its plugin path or services
// after the reset.
void TestNimbekClient::init()
{
    hostsim::reset();
}

void TestNimbekClient::missingFolder()
{
    hostsim::setPluginPath("nimbekapi", hostsim::rootDir() + "/nowhere");
    KSartoNimbekApiProxy proxy;
    QVERIFY(proxy.libraryPath().isEmpty());
    QVERIFY(!proxy.init());
    QCOMPARE(countProxyLogs("loadLib", "path: "), 1);
    QCOMPARE(countProxyLogs("init", "loadLib failed"), 1);
    // With no library loaded, call() and unInit() must still return normally: each logs its
    // reason, and call() reports false.
    QVERIFY(!proxy.call("account.getLatestProtocolAgreement", QByteArray(), {}));
    QCOMPARE(countProxyLogs("call", "m_funcNimbekApiCall is nullptr"), 1);
    proxy.unInit();
    QCOMPARE(countProxyLogs("unInit", "lib not loaded"), 1);
}

// Here the folder exists but is empty, so a valid plugin folder alone must not yield a library
// path.
void TestNimbekClient::missingFile()
{
    QTemporaryDir empty;
    hostsim::setPluginPath("nimbekapi", empty.path());
    KSartoNimbekApiProxy proxy;
    QVERIFY(proxy.libraryPath().isEmpty());
    QVERIFY(!proxy.loadLib());
    QVERIFY(!proxy.init());
    QCOMPARE(countProxyLogs("init", "loadLib failed"), 1);
}

void TestNimbekClient::noPluginManager()
{
    hostsim::setServiceAvailable(hostsim::Service::AppPluginMgr, false);
    KSartoNimbekApiProxy proxy;
    QVERIFY(proxy.libraryPath().isEmpty());
    QVERIFY(!proxy.init());
}

void TestNimbekClient::missingExport()
{
    hostsim::setPluginPath("nimbekapi", SARTO_NIMBEK_NOCALL_DIR);
    // apiProxy() has already run init() by the time it returns, hence the counts of 1 below. A
    // failed init still gives a non-null proxy.
    KSartoNimbekApiProxy *proxy = KSartoEntryContext::instance()->apiProxy();
    QVERIFY(proxy);
    QCOMPARE(countProxyLogs("loadLib", "resolve failed."), 1);
    QCOMPARE(countProxyLogs("init", "loadLib failed"), 1);
    QVERIFY(!proxy->loadLib()); // loaded, yet still unusable

    // The request cannot be sent: the handler still answers once, after start, and goes.
    auto *handler = new KSartoNimbek::KNimbekGetLatestProtocolHandler;
    // The handler deletes itself after answering, so the test only watches it and must not delete
    // it.
    QPointer<QObject> guard(handler);
    QSignalSpy spy(handler, &KSartoNimbek::KNimbekGetLatestProtocolHandler::rpcComplete);
    QVERIFY(handler->start("zelaiagreement"));
    // No answer may arrive inside start(), even though sending has failed; it comes through the
    // event loop that wait() runs.
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(1).toBool(), false);
    QTRY_VERIFY(guard.isNull());
}

void TestNimbekClient::goodLibrary()
{
    nimbekstub::Control &kit = nimbekkit::kit();
    KSartoNimbekApiProxy proxy;
    QCOMPARE(proxy.libraryPath(), QDir::toNativeSeparators(nimbekkit::libraryPath()));
    QVERIFY(proxy.init());
    QCOMPARE(countProxyLogs("loadLib", "path: " + nimbekkit::libraryPath()), 1);
    QCOMPARE(countProxyLogs("init", "QLMNimbekApiProxy init successed"), 1);
    QCOMPARE(kit.initCount(), 1);
    // True means only that the request reached the kit, not that the kit knows the method.
    QVERIFY(proxy.call("no.such.method", QByteArray(), {}));
    QCOMPARE(kit.callCount(), 1);
    proxy.unInit();
    QCOMPARE(kit.freeCount(), 1);
    QCOMPARE(countProxyLogs("unInit", "QLMNimbekApiProxy unInit successed"), 1);
}

void TestNimbekClient::initTwice()
{
    nimbekstub::Control &kit = nimbekkit::kit();
    KSartoNimbekApiProxy proxy;
    QVERIFY(proxy.init());
    QVERIFY(proxy.init());
    QCOMPARE(countProxyLogs("loadLib", "path: "), 1); // loaded once
    // A second init() reuses the loaded library but calls the kit's own init again.
    QCOMPARE(kit.initCount(), 2);
}

void TestNimbekClient::contextOwnsOneProxyUntilQuit()
{
    nimbekstub::Control &kit = nimbekkit::kit();
    KSartoEntryContext *context = KSartoEntryContext::instance();
    QPointer<KSartoNimbekApiProxy> first = context->apiProxy();
    QVERIFY(first);
    QCOMPARE(context->apiProxy(), first.data());
    QCOMPARE(kit.initCount(), 1);

    // Emits the signal by name without ending the application; the direct connection runs the
    // connected slots before the next check.
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    QVERIFY(first.isNull());
    QCOMPARE(kit.freeCount(), 1);

    // After the quit cleanup the context builds and initialises a new proxy on request, so init
    // and free counts rise in pairs.
    KSartoNimbekApiProxy *second = context->apiProxy();
    QVERIFY(second);
    QCOMPARE(kit.initCount(), 2);
    context->releaseApiProxy();
    QCOMPARE(kit.freeCount(), 2);
}

// A request's wrapper is a child of the proxy. One the kit let go of last, from its own thread, waits for a
// deferred delete that an unload would leave behind: the proxy's end takes it. One still held stays.
void TestNimbekClient::proxyTakesWrappersWithIt()
{
    nimbekstub::Control &kit = nimbekkit::kit();
    QObject handler;
    QPointer<KSartoNimbekApiProxy> proxy = KSartoEntryContext::instance()->apiProxy();
    QVERIFY(proxy);
    KSartoNimbek::KNimbekGetLatestProtocolHandler request;
    // Holding the reply keeps the request's wrapper alive long enough to be counted among the
    // proxy's children.
    kit.setReplyMode(nimbekstub::ReplyHeld);
    request.start("zel_ai_service");
    QCOMPARE(proxy->findChildren<KSartoNimbek::KSartoNimbekCallbackWrapper *>().size(), 1);

    auto releasedByKit = KSartoNimbek::KSartoNimbekCallbackWrapper::create(&handler, "onCallbackResult");
    auto held = KSartoNimbek::KSartoNimbekCallbackWrapper::create(&handler, "onCallbackResult");
    releasedByKit->setParent(proxy);
    held->setParent(proxy);
    const QPointer<QObject> released(releasedByKit.get());
    const QPointer<QObject> stays(held.get());
    // The last reference goes on a foreign thread, and join() makes sure that has happened. No
    // event loop runs before the release below, so the deferred delete is still pending.
    std::thread([&releasedByKit] { releasedByKit.reset(); }).join();
    QVERIFY(released);

    KSartoEntryContext::instance()->releaseApiProxy();
    QVERIFY(proxy.isNull());
    QVERIFY(released.isNull());
    QVERIFY(stays);
    // A wrapper that is still referenced is detached from the proxy, otherwise QObject's child
    // cleanup would destroy it under its shared owner.
    QCOMPARE(stays->parent(), nullptr);
    // Released on its own thread, a wrapper goes at once: no deferred delete is left for an unload.
    held.reset();
    QVERIFY(stays.isNull());
}

HOSTSIM_TEST_MAIN(TestNimbekClient)
#include "tst_nimbekclient.moc"
