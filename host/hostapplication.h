/*
 * Single access point to the host's services: callers ask the application object for pointers to
 * types only forward-declared here, so using one needs that type's own header.
 */
#pragma once
#include "hostglobal.h"
#include "korvanapplication.h"

class HostAccountSdk;
class HostDomainMgr;
class HostDataCollector;
class HostPluginManager;
class HostAppMgr;
class HostTranslators;
class HostCloudSvrProxy;
class HostLocalMessageCenter;
class HostAppObject;

// The suite's application object; a plain QApplication means "no host application".
class HOST_API HostApplication : public KOrvanApplication
{
    Q_OBJECT
public:
    // Qt keeps referring to argc and argv, so both must outlive the application object.
    HostApplication(int &argc, char **argv);
    ~HostApplication() override;

    static HostApplication *instance();

    HostAccountSdk *getAccountSDK() const;
    HostDomainMgr *getDomainMgr() const;
    HostDataCollector *getDcInfo() const;
    HostPluginManager *getPluginMgr() const;
    HostAppMgr *getAppMgr() const;
    HostTranslators *translator() const;

    // Unlike the getters above, these four can be overridden and need a non-const application.
    virtual HostCloudSvrProxy *cloudSvrProxy();
    virtual HostLocalMessageCenter *localMessageCenter();
    virtual QWidget *mainWindow();
    virtual HostAppObject *appObject(const QString &appId);
};
