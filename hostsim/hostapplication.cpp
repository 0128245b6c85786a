/*
 * Gives add-in code its entry points to the simulated host's services. Each getter first asks
 * HostSimState whether the service is withheld and returns null if so; otherwise it returns the
 * shared object, which HostSimState builds on first use. Because the check runs on every call, a
 * service can disappear and come back while the application runs, and callers must expect null
 * each time.
 */
#include "host/hostapplication.h"
#include "hostsimstate.h"
#include "simaccountsdk.h"
#include "simcloudsvrproxy.h"
#include "simdatacollector.h"
#include "simdomainmgr.h"
#include "simlocalmessagecenter.h"
#include "simpluginmanager.h"
#include "simappobject.h"
#include "simtranslators.h"
#include "ipc/wire/nimbekwiretypes.h"

using hostsim::Service;

HostApplication::HostApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Read once here, so a later change of appId does not alter the application name.
    setApplicationName(HostSimState::instance().appId);
    // The cloud-service proxy takes its argument as this meta-type.
    qRegisterMetaType<zel::tarn::TarnIpcArg>("TarnIpcArg");
}

HostApplication::~HostApplication() = default;

HostApplication *HostApplication::instance()
{
    // Gives null when there is no application object or when it is not a HostApplication.
    return qobject_cast<HostApplication *>(QCoreApplication::instance());
}

// The availability check comes first, so a withheld service is not even constructed.
HostAccountSdk *HostApplication::getAccountSDK() const
{
    auto &st = HostSimState::instance();
    return st.available(Service::AccountSdk) ? st.accountSdk() : nullptr;
}

HostDomainMgr *HostApplication::getDomainMgr() const
{
    auto &st = HostSimState::instance();
    return st.available(Service::DomainMgr) ? st.domainMgr() : nullptr;
}

HostDataCollector *HostApplication::getDcInfo() const
{
    auto &st = HostSimState::instance();
    return st.available(Service::DataCollector) ? st.dataCollector() : nullptr;
}

HostPluginManager *HostApplication::getPluginMgr() const
{
    auto &st = HostSimState::instance();
    return st.available(Service::AppPluginMgr) ? st.pluginManager() : nullptr;
}

HostAppMgr *HostApplication::getAppMgr() const
{
    auto &st = HostSimState::instance();
    return st.available(Service::AppMgr) ? st.appMgr() : nullptr;
}

HostTranslators *HostApplication::translator() const
{
    auto &st = HostSimState::instance();
    return st.available(Service::Translator) ? st.translators() : nullptr;
}

HostCloudSvrProxy *HostApplication::cloudSvrProxy()
{
    auto &st = HostSimState::instance();
    return st.available(Service::CloudSvrProxy) ? st.cloudSvrProxy() : nullptr;
}

HostLocalMessageCenter *HostApplication::localMessageCenter()
{
    auto &st = HostSimState::instance();
    return st.available(Service::LocalMessageCenter) ? st.localMessageCenter() : nullptr;
}

// Null has two causes here: the service is withheld, or HostSimState finds no application object
// to build the widget under.
QWidget *HostApplication::mainWindow()
{
    auto &st = HostSimState::instance();
    return st.available(Service::MainWindow) ? st.mainWindow() : nullptr;
}

// The same object is returned whatever id is asked for.
HostAppObject *HostApplication::appObject(const QString &appId)
{
    Q_UNUSED(appId)
    auto &st = HostSimState::instance();
    return st.available(Service::AppObject) ? st.appObject() : nullptr;
}
