#pragma once
// The simulated skin's state: whether the cloud-skin module has a skin manager and it a theme, and the
// sub-packages added. Light or dark is the UI kit's theme (SimVaneTheme), which every kit widget follows.
class VaneSkin;

class SimSkin
{
public:
    static SimSkin &instance();

    // The cloud-skin module's skin manager, or null while withheld.
    VaneSkin *skinManager() const;
    void reset();

    bool skinManagerAvailable = true;
    bool themeAvailable = true;
    int subPackages = 0; // through HostSkin and the cloud-skin proxy
};
