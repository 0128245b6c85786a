// Each case runs in its own process (see CMakeLists): resources are installed once per process.
#include "host/hostskin.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/skin.h"
#include "hostsim/control/translators.h"
#include "module/ksartoentrycontext.h"
#include "tests/support/hostsimtest.h"
#include <QFile>
#include <QTemporaryDir>

class TestContext : public QObject
{
    Q_OBJECT
private slots:
    void initResourcesOnceWithCloudSkin();
    void initResourcesOnceIntoApplicationSkins();
    void missingResourcesAreWarned();
};

void TestContext::initResourcesOnceWithCloudSkin()
{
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
    QCOMPARE(hostsim::countLogs("missing"), 0);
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

// An installation without its resources folder still runs, in source texts and without icons; the log says
// what is missing, once each.
void TestContext::missingResourcesAreWarned()
{
    QTemporaryDir installation;
    QVERIFY(installation.isValid());
    hostsim::setResourcesRoot(installation.filePath("resources"));
    KSartoEntryContext::instance()->initResources();
    KSartoEntryContext::instance()->initResources();
    QVERIFY(!QFile::exists(":/ksartoentrylite/icons/ai.svg"));
    QStringList warnings;
    for (const hostsim::LogLine &line : hostsim::logLines()) {
        if (line.level == "warning")
            warnings << line.text;
    }
    const QString folder = installation.filePath("resources/ksartoentrylite/mui/default");
    QCOMPARE(
        warnings,
        (QStringList{"func: KSartoEntryContext::installTranslation, warning: translations missing: no "
                     "ksartoentrylite.qm in " +
                         folder + ", texts stay untranslated",
                     "func: KSartoEntryContext::initResources, warning: icons missing: cannot register " +
                         folder + "/icons_svg.data, dialogs show no icons"}));
}

HOSTSIM_TEST_MAIN(TestContext)
#include "tst_context.moc"
