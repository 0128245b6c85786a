#pragma once
// The simulated icon manager: addresses registered by cache name, an icon only once a test delivers it.
#include "host/hostappmgr.h"
#include <QHash>
#include <QList>
#include <QPair>

class SimAppMgr : public HostAppMgr
{
public:
    static SimAppMgr &instance();

    void addIconUrl(const QString &cacheName, const QString &url) override;
    QIcon getIcon(const QString &cacheName, bool download) override;

    void deliver(const QString &cacheName, const QIcon &icon);
    void reset();

    QHash<QString, QString> urls;
    QHash<QString, QIcon> icons;
    QList<QPair<QString, bool>> requests;
};
