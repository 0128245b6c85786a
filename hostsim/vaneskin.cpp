/*
 * Answers skin queries with nothing: the current theme and the skin manager are null.
 */
#include "host/uikit/vaneskin.h"
#include "host/hostskin.h"

VaneSkin::VaneSkin(QObject *parent) : QObject(parent) {}
VaneSkin::~VaneSkin() = default;

HostTheme *VaneSkin::currentTheme() const
{
    return nullptr;
}

VaneSkin *HostCloudSkinProxy::skinManager()
{
    return nullptr;
}
