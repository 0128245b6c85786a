#pragma once
#include "host/uikit/vaneskin.h"
#include "hostglobal.h"
#include <QObject>
#include <QString>

struct HostSkinPrivate;

// A skin of the application; the add-in adds its theme folder as a sub-package.
class HOST_API HostSkin : public VaneSkin
{
    Q_OBJECT
public:
    explicit HostSkin(QObject *parent = nullptr);
    ~HostSkin() override;

    bool hasSubPackage(const QString &name) const;
    void addSubPackage(const QString &name, const QString &folder, const QString &extra);

private:
    HostSkinPrivate *d;
};

// Handed out by the cloud-skin module's export "getZelCloudSkinProxy".
class HOST_API HostCloudSkinProxy
{
public:
    virtual ~HostCloudSkinProxy();
    virtual void addSkinSubPackage(const QString &name, const QString &folder, const QString &extra) = 0;
    // The skin manager, or null while the module has none.
    virtual VaneSkin *skinManager();
};
using GetZelCloudSkinProxyFn = HostCloudSkinProxy *(*)();
