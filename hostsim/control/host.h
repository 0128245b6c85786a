#pragma once
// Control API of the simulated host: tests and the demo set the host up and read what the module did.
#include "hostsimglobal.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QThread;
class QWidget;

namespace hostsim {

enum class Service {
    AccountSdk,
    DomainMgr,
    DataCollector,
    AppPluginMgr,      // HostApplication::getPluginMgr
    PluginMgrInstance, // HostPluginManager::getInstance
    AppMgr,
    Translator,
    CloudSvrProxy,
    LocalMessageCenter,
    LocalMessageEmitter,
    MainWindow,
    AppObject,
    AuthProvider,
};

struct LogLine {
    QString tag;
    QString level; // "info", "warning", "error"
    QString text;
};

struct ReportEvent {
    QString name;
    QHash<QString, QString> fields;
};

// Back to the default host: every service present, no capability, no feature, application "zel",
// both accounts present and signed out, no logs, no reports, empty settings.
HOSTSIM_API void reset();

HOSTSIM_API void setServiceAvailable(Service service, bool available);
HOSTSIM_API void setCapability(unsigned int capability, bool on);
HOSTSIM_API void setIntranet(bool on);
HOSTSIM_API void setFeature(const QString &feature, bool on);
// Sets corvo::appName() and QCoreApplication::applicationName() together.
HOSTSIM_API void setAppId(const QString &appId);

// Accounts by client id ("ktaskpanelsarto" for the assistant, "" for the suite's own).
HOSTSIM_API void setAccount(const QString &clientId, bool loggedIn, const QString &userId = QString(),
                            const QString &sessionId = QString());
HOSTSIM_API void removeAccount(const QString &clientId);
// Both accounts at once, then the login-change notification.
HOSTSIM_API void signIn(const QString &userId, const QString &sessionId);
HOSTSIM_API void signOut();
// The account SDK's login-change notification (a real signal: receivers see a sender).
HOSTSIM_API void notifyLoginChanged();
// The intranet host's own login notification.
HOSTSIM_API void notifyLocalLoginChanged();
HOSTSIM_API void notifyLocalMessage(const QString &message);
HOSTSIM_API int loginChangeReceiverCount();
// The threads the account SDK and its accounts were called on since the last reset or clear, each once.
HOSTSIM_API QList<QThread *> accountCallThreads();
HOSTSIM_API void clearAccountCallThreads();

// Plug-ins known to the host plug-in manager, and whether it has finished loading them.
HOSTSIM_API void setPluginManagerLoadFinished(bool finished, bool notify = true);
HOSTSIM_API void setPluginState(const QString &name, int state); // 3: loaded
HOSTSIM_API void removePlugin(const QString &name);

HOSTSIM_API void setDomainUrl(const QString &key, const QString &origin);
HOSTSIM_API void setAccountUrl(const QString &origin);
HOSTSIM_API void setPluginPath(const QString &moduleName, const QString &folder);
HOSTSIM_API void setPluginConfigPath(const QString &moduleName, const QString &folder);

// Folders of the simulated installation, made on first use below one temporary folder.
HOSTSIM_API QString rootDir();
HOSTSIM_API QString installRootDir();
HOSTSIM_API QString frameworksDir();
HOSTSIM_API QString resourcesRoot();
HOSTSIM_API QString pluginsDir();

// Settings stores ("plugins" and "common"); a file makes them persist across processes.
HOSTSIM_API void setSettingsFile(const QString &path);
HOSTSIM_API QVariant settingValue(const QString &store, const QString &key);
HOSTSIM_API void setSettingValue(const QString &store, const QString &key, const QVariant &value);

HOSTSIM_API QList<LogLine> logLines();
HOSTSIM_API int countLogs(const QString &containing);
HOSTSIM_API void clearLogs();
// Called when a log line carries a session id; the default aborts the process.
HOSTSIM_API void setSecretLoggedHandler(std::function<void(const LogLine &)> handler);

HOSTSIM_API QList<ReportEvent> reports();
HOSTSIM_API void clearReports();

HOSTSIM_API int translationInstallCount();
HOSTSIM_API QStringList translationInstalls();
HOSTSIM_API int skinSubPackageCount();
HOSTSIM_API void setCloudSkinModuleLaidOut(bool laidOut);
HOSTSIM_API QWidget *mainWindowWidget();

} // namespace hostsim

namespace hostsim {
// For stand-in libraries: a skin sub-package added through the cloud-skin proxy.
HOSTSIM_API void recordSkinSubPackage(const QString &name);
}
