#include "host/hostpluginmanager.h"
#include "hostsim/application/simapplication.h"
#include "simpluginmanager.h"

// Out-of-line destructor: it anchors the interface's vtable and type information in the host.
HostPlugin::~HostPlugin() = default;

HostPluginManager::HostPluginManager(QObject *parent) : QObject(parent) {}
HostPluginManager::~HostPluginManager() = default;

HostPluginManager *HostPluginManager::getInstance()
{
    return SimApplication::instance().available(hostsim::Service::PluginMgrInstance)
               ? SimPluginManager::instance()
               : nullptr;
}
