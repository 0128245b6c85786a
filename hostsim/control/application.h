#pragma once
// Control API of the simulated application: which services it hands out, its capabilities and features,
// its name and its main window.
#include "hostsimglobal.h"
#include <QString>
#include <QVariantMap>

class QWidget;

namespace hostsim
{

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

// A withheld service is handed out as null.
HOSTSIM_API void setServiceAvailable(Service service, bool available);
HOSTSIM_API void setCapability(unsigned int capability, bool on);
HOSTSIM_API void setIntranet(bool on);
HOSTSIM_API void setFeature(const QString &feature, bool on);
// corvo::features::value; an empty map removes it.
HOSTSIM_API void setFeatureValue(const QString &feature, const QVariantMap &value);
// Sets corvo::appName() and QCoreApplication::applicationName() together.
HOSTSIM_API void setAppId(const QString &appId);
HOSTSIM_API QWidget *mainWindowWidget();

} // namespace hostsim
