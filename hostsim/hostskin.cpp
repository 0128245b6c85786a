/*
 * Tracks sub-packages by name. Adding one name twice keeps a single entry but raises the shared
 * count by 2.
 */
#include "host/hostskin.h"
#include "hostsimstate.h"

HostSkin::HostSkin(QObject *parent) : VaneSkin(parent) {}
HostSkin::~HostSkin() = default;

bool HostSkin::hasSubPackage(const QString &name) const
{
    return m_subPackages.contains(name);
}

void HostSkin::addSubPackage(const QString &name, const QString &folder, const QString &extra)
{
    Q_UNUSED(folder)
    Q_UNUSED(extra)
    if (!m_subPackages.contains(name))
        m_subPackages.append(name);
    ++HostSimState::instance().skinSubPackages;
}
