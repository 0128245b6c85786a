// Out-of-line destructors: they anchor the interfaces' vtables and type information in the host.
#include "host/hostaccountsdk.h"
#include "host/hostpluginmanager.h"
#include "host/hostservices.h"
#include "host/hostskin.h"
#include "hostsimstate.h"
#include "simpluginmanager.h"

// Each destructor is defined once here, so a new interface that declares one needs its line in
// this list or the link fails.
HostAccount::~HostAccount() = default;
HostAuthProvider::~HostAuthProvider() = default;
HostAccountSdk::~HostAccountSdk() = default;
HostDomainMgr::~HostDomainMgr() = default;
HostDataCollector::~HostDataCollector() = default;
HostTranslators::~HostTranslators() = default;
HostAppMgr::~HostAppMgr() = default;
HostAppObject::~HostAppObject() = default;
HostCloudSvrProxy::~HostCloudSvrProxy() = default;
HostLocalMessageCenter::~HostLocalMessageCenter() = default;
HostCloudSkinProxy::~HostCloudSkinProxy() = default;
HostPlugin::~HostPlugin() = default;

HostPluginManager::HostPluginManager(QObject *parent) : QObject(parent) {}
HostPluginManager::~HostPluginManager() = default;

// Has its own availability switch, apart from the AppPluginMgr one that
// HostApplication::getPluginMgr checks. Either can be withheld alone, yet both hand out the same
// manager object.
HostPluginManager *HostPluginManager::getInstance()
{
    auto &st = HostSimState::instance();
    return st.available(hostsim::Service::PluginMgrInstance) ? st.pluginManager() : nullptr;
}
