/*
 * Sets up the simulated host and reads back what it recorded, mostly by editing or querying the
 * HostSimState singleton. Setters for single accounts, domains and paths only change state;
 * signIn, signOut and the notify functions are what tell receivers about a login change. The
 * folder functions all build on rootDir, which makes the layout first, so they can be called in
 * any order.
 */
#include "hostsim/control/host.h"
#include "hostsim/control/configcentre.h"
#include "hostsimstate.h"
#include "simgatestate.h"
#include "hostsim/control/pluginloader.h"
#include "hostsim/control/uikit.h"
#include "simaccountsdk.h"
#include "simlocalmessagecenter.h"
#include "simpluginmanager.h"
#include <QCoreApplication>
#include <QDir>

namespace hostsim {

void reset()
{
    HostSimState::instance().resetValues();
    clearAccountCallThreads();
    HostSimState::instance().pluginManager()->resetPlugins();
    SimGateState::instance().resetValues();
    resetPluginLoaders();
    resetUiKit();
    resetEntryConfig();
    // Comes after resetValues because it copies the appId which that call leaves behind. Without
    // an application object the name is not touched.
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(HostSimState::instance().appId);
}

void setServiceAvailable(Service service, bool available)
{
    auto &st = HostSimState::instance();
    // The set holds what is missing, so an empty set means every service is available.
    if (available)
        st.withheld.remove(int(service));
    else
        st.withheld.insert(int(service));
}

void setCapability(unsigned int capability, bool on)
{
    auto &st = HostSimState::instance();
    // The argument is a mask and may carry several bits. With capabilities 0x5, switching 0x2 on
    // gives 0x7, and switching 0x4 off gives 0x1; other bits keep their state.
    st.capabilities = on ? (st.capabilities | capability) : (st.capabilities & ~capability);
}

void setIntranet(bool on)
{
    setCapability(0x40000, on);
}

void setFeature(const QString &feature, bool on)
{
    auto &st = HostSimState::instance();
    if (on)
        st.features.insert(feature);
    else
        st.features.remove(feature);
}

void setAppId(const QString &appId)
{
    HostSimState::instance().appId = appId;
    // Keeps Qt's application name in step with appId once an application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(appId);
}

void setAccount(const QString &clientId, bool loggedIn, const QString &userId, const QString &sessionId)
{
    // Replaces the whole record: leaving out the user and session ids stores empty ones instead of
    // keeping the earlier values.
    HostSimState::instance().accounts.insert(clientId, {loggedIn, userId, sessionId});
}

void removeAccount(const QString &clientId)
{
    HostSimState::instance().accounts.remove(clientId);
}

void signIn(const QString &userId, const QString &sessionId)
{
    // Both records are stored before the single notification, so a receiver that reads either
    // account already finds the new user.
    setAccount(QStringLiteral("ktaskpanelsarto"), true, userId, sessionId);
    setAccount(QString(), true, userId, sessionId);
    notifyLoginChanged();
}

void signOut()
{
    auto &st = HostSimState::instance();
    // Blanks each record in place instead of clearing the map, so the client ids stay known,
    // unlike after removeAccount. This covers every account in the map, not just the two that
    // signIn sets.
    for (auto it = st.accounts.begin(); it != st.accounts.end(); ++it)
        it.value() = SimAccountRecord{};
    notifyLoginChanged();
}

void notifyLoginChanged()
{
    // Emits whether or not an account changed, so a test can also send a repeated notification.
    HostSimState::instance().accountSdk()->emitLoginChanged();
}

void notifyLocalLoginChanged()
{
    HostSimState::instance().localMessageCenter()->simEmitter()->emitLoginStatusChanged();
}

void notifyLocalMessage(const QString &message)
{
    HostSimState::instance().localMessageCenter()->simEmitter()->emitLocalMsg(message);
}

int loginChangeReceiverCount()
{
    return HostSimState::instance().accountSdk()->receiverCount();
}

void setPluginManagerLoadFinished(bool finished, bool notify)
{
    HostSimState::instance().pluginManager()->setLoadFinished(finished, notify);
}

void setPluginState(const QString &name, int state)
{
    HostSimState::instance().pluginManager()->setPluginState(name, state);
}

void removePlugin(const QString &name)
{
    HostSimState::instance().pluginManager()->removePlugin(name);
}

void setDomainUrl(const QString &key, const QString &origin)
{
    HostSimState::instance().domains.insert(key, origin);
}

void setAccountUrl(const QString &origin)
{
    HostSimState::instance().accountUrl = origin;
}

void setPluginPath(const QString &moduleName, const QString &folder)
{
    HostSimState::instance().pluginPaths.insert(moduleName, folder);
}

void setPluginConfigPath(const QString &moduleName, const QString &folder)
{
    HostSimState::instance().pluginConfigPaths.insert(moduleName, folder);
}

QString rootDir()
{
    auto &st = HostSimState::instance();
    // Must come before the next line, which dereferences root.
    st.ensureLayout();
    return st.root->path();
}

QString installRootDir()
{
    return rootDir() + QStringLiteral("/office");
}

QString frameworksDir()
{
    return installRootDir() + QStringLiteral("/frameworks");
}

QString resourcesRoot()
{
    return installRootDir() + QStringLiteral("/resources");
}

QString pluginsDir()
{
    return installRootDir() + QStringLiteral("/plugins");
}

void setSettingsFile(const QString &path)
{
    auto &st = HostSimState::instance();
    // The path is stored first because loadSettings takes no argument and works from the state.
    st.settingsFile = path;
    st.loadSettings();
}

QVariant settingValue(const QString &store, const QString &key)
{
    // Both stores share one map, told apart by prefix: store "common" with key "x" is read as
    // "common/x". setSettingValue must build the key the same way.
    return HostSimState::instance().settings.value(store + QLatin1Char('/') + key);
}

void setSettingValue(const QString &store, const QString &key, const QVariant &value)
{
    auto &st = HostSimState::instance();
    st.settings.insert(store + QLatin1Char('/') + key, value);
    st.saveSettings();
}

QList<LogLine> logLines()
{
    // Returns a copy, so a list taken earlier stays intact after clearLogs.
    return HostSimState::instance().logs;
}

int countLogs(const QString &containing)
{
    int n = 0;
    for (const LogLine &line : HostSimState::instance().logs)
        n += line.text.contains(containing) ? 1 : 0;
    return n;
}

void clearLogs()
{
    HostSimState::instance().logs.clear();
}

void setSecretLoggedHandler(std::function<void(const LogLine &)> handler)
{
    HostSimState::instance().secretHandler = std::move(handler);
}

QList<ReportEvent> reports()
{
    return HostSimState::instance().reports;
}

void clearReports()
{
    HostSimState::instance().reports.clear();
}

int translationInstallCount()
{
    return HostSimState::instance().translationInstalls.size();
}

QStringList translationInstalls()
{
    return HostSimState::instance().translationInstalls;
}

int skinSubPackageCount()
{
    return HostSimState::instance().skinSubPackages;
}

void setCloudSkinModuleLaidOut(bool laidOut)
{
    // frameworksDir makes the layout if needed, so the folder can be hidden even as a test's first
    // step.
    const QString folder = frameworksDir() + QStringLiteral("/addons/kzelcloudskin");
    const QString hidden = folder + QStringLiteral(".off");
    // The module is hidden by renaming its folder to "kzelcloudskin.off" and shown by renaming it
    // back, which keeps its contents. Repeating a call finds no folder under the source name and
    // does nothing.
    if (laidOut && QDir(hidden).exists())
        QDir().rename(hidden, folder);
    else if (!laidOut && QDir(folder).exists())
        QDir().rename(folder, hidden);
}

QWidget *mainWindowWidget()
{
    return HostSimState::instance().mainWindow();
}

} // namespace hostsim

void hostsim::recordSkinSubPackage(const QString &name)
{
    // Only the number of calls is kept, so adding the same name twice counts as two in
    // skinSubPackageCount.
    Q_UNUSED(name)
    ++HostSimState::instance().skinSubPackages;
}
