#include "../host/vaneskin.h"
#include "../host/hostskin.h"

VaneSkin::VaneSkin(QObject *parent) : QObject(parent) {}
VaneSkin::~VaneSkin() = default;

VaneSkin *HostCloudSkinProxy::skinManager()
{
    return nullptr;
}
