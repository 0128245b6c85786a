/*
 * Holds what the simulated host knows and builds its service objects on demand. The values can be
 * put back to defaults with resetValues, while the temporary directory tree and the service
 * objects outlive a reset, so pointers already handed out stay the current ones. Logging passes
 * through here as well, which lets each line be checked against the session ids of the known
 * accounts.
 */
#include "hostsimstate.h"
#include "simmapfile.h"
#include "simaccountsdk.h"
#include "simcloudsvrproxy.h"
#include "simdatacollector.h"
#include "simdomainmgr.h"
#include "simlocalmessagecenter.h"
#include "simpluginmanager.h"
#include "simappobject.h"
#include "simtranslators.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <cstdio>

namespace {

// Copies a directory recursively and goes on after a failure, so the result tells whether
// everything arrived. A missing source gives false. QFile::copy does not overwrite, so an existing
// target file also counts as a failure.
bool copyTree(const QString &from, const QString &to)
{
    QDir src(from);
    if (!src.exists())
        return false;
    QDir().mkpath(to);
    bool ok = true;
    for (const QFileInfo &fi : src.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        // The copy stands left of "&& ok"; the other way round, one failure would short-circuit
        // all later copies.
        if (fi.isDir())
            ok = copyTree(fi.absoluteFilePath(), target) && ok;
        else
            ok = QFile::copy(fi.absoluteFilePath(), target) && ok;
    }
    return ok;
}

} // namespace

HostSimState &HostSimState::instance()
{
    static HostSimState state;
    return state;
}

HostSimState::HostSimState()
{
    resetValues();
}

// Also run by the constructor, so it must not call instance(). Settings are cleared in memory
// without saving, and the file path is dropped with them.
void HostSimState::resetValues()
{
    withheld.clear();
    capabilities = 0;
    features.clear();
    appId = QStringLiteral("zel");
    accounts.clear();
    accounts.insert(QStringLiteral("ktaskpanelsarto"), {});
    accounts.insert(QString(), {});
    domains.clear();
    accountUrl.clear();
    pluginPaths.clear();
    pluginConfigPaths.clear();
    settings.clear();
    settingsFile.clear();
    logs.clear();
    reports.clear();
    translationInstalls.clear();
    skinSubPackages = 0;
    secretHandler = nullptr;
}

// Builds the tree once per process; later calls return at once, and resetValues does not undo it.
// Until the first call root is null.
void HostSimState::ensureLayout()
{
    if (laidOut)
        return;
    laidOut = true;
    root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/hostsim-XXXXXX"));
    const QString base = root->path();
    QDir().mkpath(base + QStringLiteral("/office/frameworks/addons"));
    QDir().mkpath(base + QStringLiteral("/office/plugins"));
    QDir().mkpath(base + QStringLiteral("/office/resources"));
    // The module's built resources, where the host would install them.
    copyTree(QStringLiteral(SARTO_BUILD_RESOURCES_DIR), base + QStringLiteral("/office/resources/ksartoentrylite"));
    // Stand-in libraries under the folders the host would hand out for them.
    copyTree(QStringLiteral(SARTO_BUILD_STUBS_DIR) + QStringLiteral("/kzelcloudskin"),
             base + QStringLiteral("/office/frameworks/addons/kzelcloudskin"));
    copyTree(QStringLiteral(SARTO_BUILD_STUBS_DIR) + QStringLiteral("/nimbekapi"),
             base + QStringLiteral("/office/plugins/nimbekapi"));
}

void HostSimState::log(const QString &level, const QString &tag, const QString &text)
{
    hostsim::LogLine line{tag, level, text};
    // Stored before the check, so the secret handler already finds the line in logs.
    logs.append(line);
    for (const SimAccountRecord &rec : qAsConst(accounts)) {
        // Accounts without a session id are skipped, because every text contains the empty string.
        if (!rec.sessionId.isEmpty() && text.contains(rec.sessionId)) {
            if (secretHandler) {
                secretHandler(line);
            } else {
                // Names level and tag but leaves the text out, so the session id is not repeated
                // on stderr.
                std::fprintf(stderr, "hostsim: a %s log line of tag %s carries a session id\n",
                             qPrintable(level), qPrintable(tag));
                std::abort();
            }
            // One report per line is enough, even if several accounts match.
            break;
        }
    }
}

void HostSimState::saveSettings()
{
    SimMapFile::save(settingsFile, settings);
}

// Replaces the whole map; values not yet saved are lost.
void HostSimState::loadSettings()
{
    settings = SimMapFile::load(settingsFile);
}

// Built on the first call and then kept, as are the other services below. Availability is not
// checked here; that is left to the callers.
SimAccountSdk *HostSimState::accountSdk()
{
    if (!m_accountSdk)
        m_accountSdk = new SimAccountSdk;
    return m_accountSdk;
}

SimPluginManager *HostSimState::pluginManager()
{
    if (!m_pluginManager)
        m_pluginManager = new SimPluginManager;
    return m_pluginManager;
}

SimDomainMgr *HostSimState::domainMgr()
{
    if (!m_domainMgr)
        m_domainMgr = new SimDomainMgr;
    return m_domainMgr;
}

SimDataCollector *HostSimState::dataCollector()
{
    if (!m_dataCollector)
        m_dataCollector = new SimDataCollector;
    return m_dataCollector;
}

SimTranslators *HostSimState::translators()
{
    if (!m_translators)
        m_translators = new SimTranslators;
    return m_translators;
}

SimCloudSvrProxy *HostSimState::cloudSvrProxy()
{
    if (!m_cloudSvrProxy)
        m_cloudSvrProxy = new SimCloudSvrProxy;
    return m_cloudSvrProxy;
}

SimLocalMessageCenter *HostSimState::localMessageCenter()
{
    if (!m_localMessageCenter)
        m_localMessageCenter = new SimLocalMessageCenter;
    return m_localMessageCenter;
}

SimAppObject *HostSimState::appObject()
{
    if (!m_appObject)
        m_appObject = new SimAppObject;
    return m_appObject;
}

HostAppMgr *HostSimState::appMgr()
{
    if (!m_appMgr)
        m_appMgr = new HostAppMgr;
    return m_appMgr;
}

QWidget *HostSimState::mainWindow()
{
    // A QWidget cannot be created without an application object, so the result is null before
    // there is one. The pointer is a QPointer: if the window has been destroyed, the next call
    // builds a new one.
    if (!m_mainWindow && QCoreApplication::instance()) {
        m_mainWindow = new QWidget;
        m_mainWindow->setObjectName(QStringLiteral("hostsimMainWindow"));
        m_mainWindow->resize(1024, 720);
    }
    return m_mainWindow;
}
