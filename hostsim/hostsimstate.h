/*
 * Declares the single state object behind the host's functions, settings and services. The public
 * fields are plain data that the sources read and write directly, while the service objects are
 * private and reached through accessors that create them. Access is not locked, so callers must
 * keep to one thread.
 */
#pragma once
// Internal state of the simulated host; reached only from hostsim's own sources.
#include "hostsim/control/host.h"
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

class SimAccountSdk;
class SimPluginManager;
class SimDomainMgr;
class SimDataCollector;
class SimTranslators;
class SimCloudSvrProxy;
class SimLocalMessageCenter;
class SimAppObject;
class HostAppMgr;
class QWidget;

// A non-empty sessionId makes HostSimState::log treat any text containing it as a leak.
struct SimAccountRecord {
    bool loggedIn = false;
    QString userId;
    QString sessionId;
};

class HostSimState
{
public:
    static HostSimState &instance();

    void resetValues();
    // Services are listed by exception: an empty withheld set means that all are available.
    bool available(hostsim::Service service) const { return !withheld.contains(int(service)); }
    void ensureLayout();
    void log(const QString &level, const QString &tag, const QString &text);
    void saveSettings();
    void loadSettings();

    QSet<int> withheld;
    // A bit mask; ambrel::isSupported wants every requested bit set in it.
    unsigned int capabilities = 0;
    QSet<QString> features;
    QString appId = QStringLiteral("zel");
    QMap<QString, SimAccountRecord> accounts;
    QMap<QString, QString> domains;
    QString accountUrl;
    QMap<QString, QString> pluginPaths;
    QMap<QString, QString> pluginConfigPaths;
    QMap<QString, QVariant> settings; // "<store>/<group>/<key>"
    QString settingsFile;
    QList<hostsim::LogLine> logs;
    QList<hostsim::ReportEvent> reports;
    QStringList translationInstalls;
    // Counts calls to HostSkin::addSubPackage, repeats included.
    int skinSubPackages = 0;
    // Called in place of aborting when a log line carries a session id; while it is empty, such a
    // line ends the process.
    std::function<void(const hostsim::LogLine &)> secretHandler;

    // Owns the temporary directory, which QTemporaryDir by default removes on destruction.
    std::unique_ptr<QTemporaryDir> root;
    bool laidOut = false;

    SimAccountSdk *accountSdk();
    SimPluginManager *pluginManager();
    SimDomainMgr *domainMgr();
    SimDataCollector *dataCollector();
    SimTranslators *translators();
    SimCloudSvrProxy *cloudSvrProxy();
    SimLocalMessageCenter *localMessageCenter();
    SimAppObject *appObject();
    HostAppMgr *appMgr();
    QWidget *mainWindow();

private:
    HostSimState();
    SimAccountSdk *m_accountSdk = nullptr;
    SimPluginManager *m_pluginManager = nullptr;
    SimDomainMgr *m_domainMgr = nullptr;
    SimDataCollector *m_dataCollector = nullptr;
    SimTranslators *m_translators = nullptr;
    SimCloudSvrProxy *m_cloudSvrProxy = nullptr;
    SimLocalMessageCenter *m_localMessageCenter = nullptr;
    SimAppObject *m_appObject = nullptr;
    HostAppMgr *m_appMgr = nullptr;
    // Clears itself when the widget is deleted, unlike the raw pointers above.
    QPointer<QWidget> m_mainWindow;
};
