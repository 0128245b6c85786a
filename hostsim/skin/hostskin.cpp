/*
 * Keeps the sub-package names of one skin in a private list that hasSubPackage() searches, and
 * adds to the shared count in SimSkin.
 */
#include "host/hostskin.h"
#include "simskin.h"
#include <QStringList>

struct HostSkinPrivate {
    QStringList subPackages;
};

HostSkin::HostSkin(QObject *parent) : VaneSkin(parent), d(new HostSkinPrivate) {}

HostSkin::~HostSkin()
{
    delete d;
}

bool HostSkin::hasSubPackage(const QString &name) const
{
    return d->subPackages.contains(name);
}

void HostSkin::addSubPackage(const QString &name, const QString &folder, const QString &extra)
{
    Q_UNUSED(folder)
    Q_UNUSED(extra)
    if (!d->subPackages.contains(name))
        d->subPackages.append(name);
    // The count rises for a repeated name too: adding one name twice leaves one list entry and a
    // count of 2.
    ++SimSkin::instance().subPackages;
}

// Out-of-line destructor: it anchors the interface's vtable and type information in the host.
HostCloudSkinProxy::~HostCloudSkinProxy() = default;

VaneSkin *HostCloudSkinProxy::skinManager()
{
    return nullptr;
}
