#include "host/hostapplication.h"
#include "hostsim/account/simaccountsdk.h"
#include "hostsim/bus/simbus.h"
#include "hostsim/plugins/simappobject.h"
#include "hostsim/plugins/simpluginmanager.h"
#include "hostsim/uikit/simkitfonts.h"
#include "ipc/wire/nimbekwiretypes.h"
#include "simapplication.h"
#include "simcloudsvrproxy.h"
#include "simdatacollector.h"
#include "simdomainmgr.h"
#include "simlocalmessagecenter.h"
#include "simtranslators.h"
#include <QNetworkProxy>

using hostsim::Service;

namespace
{
// The service, or null while the control API withholds it.
template <typename T> T *handedOut(Service service, T *(*make)())
{
    // make runs only when the service is available, so asking for a withheld one does not create
    // it.
    return SimApplication::instance().available(service) ? make() : nullptr;
}
} // namespace

HostApplication::HostApplication(int &argc, char **argv) : KOrvanApplication(argc, argv)
{
    setApplicationName(SimApplication::instance().appId());
    // The cloud-service proxy takes its argument as this meta-type.
    qRegisterMetaType<zel::tarn::TarnIpcArg>("TarnIpcArg");
    // The simulated platform is on 127.0.0.1: no proxy of the machine's environment stands between.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Before any widget lays out text.
    SimKitFonts::install();
}

HostApplication::~HostApplication() = default;

HostApplication *HostApplication::instance()
{
    // Null when no application exists, or when the running one is of another class.
    return qobject_cast<HostApplication *>(QCoreApplication::instance());
}

HostAccountSdk *HostApplication::getAccountSDK() const
{
    return handedOut<SimAccountSdk>(Service::AccountSdk, &SimAccountSdk::instance);
}

HostDomainMgr *HostApplication::getDomainMgr() const
{
    return handedOut<SimDomainMgr>(Service::DomainMgr, &SimDomainMgr::instance);
}

HostDataCollector *HostApplication::getDcInfo() const
{
    return handedOut<SimDataCollector>(Service::DataCollector, &SimDataCollector::instance);
}

HostPluginManager *HostApplication::getPluginMgr() const
{
    return handedOut<SimPluginManager>(Service::AppPluginMgr, &SimPluginManager::instance);
}

HostAppMgr *HostApplication::getAppMgr() const
{
    return SimApplication::instance().available(Service::AppMgr) ? SimApplication::instance().appMgr()
                                                                 : nullptr;
}

HostTranslators *HostApplication::translator() const
{
    return handedOut<SimTranslators>(Service::Translator, &SimTranslators::instance);
}

HostCloudSvrProxy *HostApplication::cloudSvrProxy()
{
    SimBus &bus = SimBus::instance();
    return SimApplication::instance().available(Service::CloudSvrProxy) ? bus.proxy(bus.current()) : nullptr;
}

HostLocalMessageCenter *HostApplication::localMessageCenter()
{
    SimBus &bus = SimBus::instance();
    return SimApplication::instance().available(Service::LocalMessageCenter)
               ? bus.messageCenter(bus.current())
               : nullptr;
}

QWidget *HostApplication::mainWindow()
{
    return SimApplication::instance().available(Service::MainWindow) ? SimApplication::instance().mainWindow()
                                                                     : nullptr;
}

// The id is ignored: the same instance function answers for every application.
HostAppObject *HostApplication::appObject(const QString &appId)
{
    Q_UNUSED(appId)
    return handedOut<SimAppObject>(Service::AppObject, &SimAppObject::instance);
}
