// Each case runs in its own process (see CMakeLists): resources are installed once per process.
#include "host/hostskin.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/skin.h"
#include "hostsim/control/translators.h"
#include "module/ksartoentrycontext.h"
#include "tests/support/hostsimtest.h"
#include <QFile>

// Checks that initialising the resources twice has the effect of doing it once, in two host
// layouts. Each case calls initResources twice on the shared instance, then compares counters kept
// by the simulated host.
class TestContext : public QObject
{
    Q_OBJECT
private slots:
    void initResourcesOnceWithCloudSkin();
    void initResourcesOnceIntoApplicationSkins();
};

void TestContext::initResourcesOnceWithCloudSkin()
{
    // The icon must be missing at first, or finding it after initResources would prove nothing.
    QVERIFY(!QFile::exists(":/ksartoentrylite/icons/ai.svg"));
    KSartoEntryContext *ctx = KSartoEntryContext::instance();
    QCOMPARE(KSartoEntryContext::instance(), ctx);
    ctx->initResources();
    ctx->initResources();
    QVERIFY(ctx->resourcesInstalled());
    QCOMPARE(hostsim::translationInstalls(), QStringList{"ksartoentrylite"});
    QCOMPARE(hostsim::skinSubPackageCount(), 1);
    QVERIFY(QFile::exists(":/ksartoentrylite/icons/ai.svg"));
    QCOMPARE(KSartoEntryContext::pluginResourcesDir(), hostsim::resourcesRoot() + "/ksartoentrylite");
}

void TestContext::initResourcesOnceIntoApplicationSkins()
{
    // Set before initResources, so the call sees this layout when it picks where to register.
    hostsim::setCloudSkinModuleLaidOut(false);
    auto *light = new HostSkin(qApp);
    auto *dark = new HostSkin(qApp);
    dark->addSubPackage("ksartoentrylite", "elsewhere", QString());
    // Counted after dark got its own entry under another path, so the difference covers
    // initResources alone: two skins, one still lacking the sub-package, gives 1.
    const int before = hostsim::skinSubPackageCount();
    KSartoEntryContext::instance()->initResources();
    KSartoEntryContext::instance()->initResources();
    QVERIFY(light->hasSubPackage("ksartoentrylite"));
    QCOMPARE(hostsim::skinSubPackageCount() - before, 1); // only the skin that lacked it
    QCOMPARE(hostsim::translationInstallCount(), 1);
}

HOSTSIM_TEST_MAIN(TestContext)
#include "tst_context.moc"
