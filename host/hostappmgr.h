#pragma once
// The host's icon manager: icons registered by address under a cache name, downloaded on demand.
#include "hostglobal.h"
#include <QIcon>
#include <QObject>
#include <QString>

class HOST_API HostAppMgr : public QObject
{
    Q_OBJECT
public:
    explicit HostAppMgr(QObject *parent = nullptr);
    ~HostAppMgr() override;

    virtual void addIconUrl(const QString &cacheName, const QString &url) = 0;
    // The cached icon, or a null icon; with download set, a missing icon is fetched and announced by
    // loadIconFinished.
    virtual QIcon getIcon(const QString &cacheName, bool download) = 0;

signals:
    void loadIconFinished(const QString &cacheName);
};
