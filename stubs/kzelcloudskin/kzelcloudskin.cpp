// Stand-in for the suite's cloud-skin module: hands out a skin proxy that records sub-packages.
#include "host/hostskin.h"
#include "hostsim/control/skin.h"

namespace
{
class CloudSkinProxy : public HostCloudSkinProxy
{
public:
    void addSkinSubPackage(const QString &name, const QString &folder, const QString &extra) override
    {
        Q_UNUSED(folder)
        Q_UNUSED(extra)
        hostsim::recordSkinSubPackage(name);
    }
    VaneSkin *skinManager() override { return hostsim::skinManager(); }
};
} // namespace

extern "C" __attribute__((visibility("default"))) HostCloudSkinProxy *getZelCloudSkinProxy()
{
    static CloudSkinProxy proxy;
    return &proxy;
}
