/*
 * Holds the switches that decide whether a skin manager and its theme can be had, and passes a
 * change between light and dark on to the skins. The control functions write to the SimSkin
 * singleton, and skinManager() and currentTheme() read it at each call, so a switch acts on the
 * next call. Darkness itself is kept in SimVaneTheme, which has its own reset.
 */
#include "simskin.h"
#include "host/hosttheme.h"
#include "host/uikit/vaneskin.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/skin.h"
#include "hostsim/simresetlist.h"
#include "hostsim/uikit/simvanetheme.h"
#include "hosttheme_p.h"
#include <QCoreApplication>
#include <QDir>

namespace
{

const SimResetList::Entry joined([] { SimSkin::instance().reset(); });

// The cloud-skin module's skin manager: its theme tells light from dark.
class SimSkinManager : public VaneSkin
{
public:
    HostTheme *currentTheme() const override
    {
        if (!SimSkin::instance().themeAvailable)
            return nullptr;
        // The value is refreshed here alone, so a theme pointer kept across a switch holds the old
        // 0 or 1 until currentTheme() is called again.
        HostThemePrivate::of(&m_theme)->properties.insert(QStringLiteral("CommonPalette/is-dark-skin"),
                                                          SimVaneTheme::instance().isDark() ? 1 : 0);
        return &m_theme;
    }

private:
    mutable HostTheme m_theme;
};

} // namespace

SimSkin &SimSkin::instance()
{
    static SimSkin skin;
    return skin;
}

VaneSkin *SimSkin::skinManager() const
{
    if (!skinManagerAvailable)
        return nullptr;
    // Made at the first request and kept for the rest of the process, so withholding the manager
    // and restoring it gives the same pointer.
    static auto *manager = new SimSkinManager;
    return manager;
}

void SimSkin::reset()
{
    skinManagerAvailable = true;
    themeAvailable = true;
    subPackages = 0;
}

namespace hostsim
{

void setDarkSkin(bool dark)
{
    // The switch comes before the signals, so a slot that asks for the theme finds the new value.
    SimVaneTheme::instance().setDark(dark);
    // The application's skins and the cloud-skin module's skin manager all follow the switch.
    QList<VaneSkin *> skins;
    if (QCoreApplication *app = QCoreApplication::instance())
        skins = app->findChildren<VaneSkin *>();
    // The manager has no parent, so the search below the application does not find it. The
    // contains() test keeps a skin from being signalled twice.
    if (VaneSkin *manager = skinManager(); manager && !skins.contains(manager))
        skins.append(manager);
    for (VaneSkin *skin : skins)
        emit skin->skinChanged();
}

void setSkinManagerAvailable(bool available)
{
    SimSkin::instance().skinManagerAvailable = available;
}

void setThemeAvailable(bool available)
{
    SimSkin::instance().themeAvailable = available;
}

int skinSubPackageCount()
{
    return SimSkin::instance().subPackages;
}

void setCloudSkinModuleLaidOut(bool laidOut)
{
    const QString folder = frameworksDir() + QStringLiteral("/addons/kzelcloudskin");
    const QString hidden = folder + QStringLiteral(".off");
    if (laidOut && QDir(hidden).exists())
        QDir().rename(hidden, folder);
    else if (!laidOut && QDir(folder).exists())
        QDir().rename(folder, hidden);
}

VaneSkin *skinManager()
{
    return SimSkin::instance().skinManager();
}

void recordSkinSubPackage(const QString &name)
{
    Q_UNUSED(name)
    ++SimSkin::instance().subPackages;
}

} // namespace hostsim
