/*
 * Drives the simulated UI kit from outside it. Each function goes to the one SimVaneTheme
 * instance, which the kit's widgets read when they paint and the content dialog reads when it
 * runs.
 */
#include "hostsim/control/uikit.h"
#include "host/uikit/vaneskin.h"
#include "hostsim/control/configstore.h"
#include "simvanetheme.h"
#include <QCoreApplication>

void hostsim::setDarkSkin(bool dark)
{
    SimVaneTheme::instance().setDark(dark);
    // The application's skins and the cloud-skin module's skin manager all follow the switch.
    QList<VaneSkin *> skins;
    if (QCoreApplication *app = QCoreApplication::instance())
        skins = app->findChildren<VaneSkin *>();
    // The manager may live outside the application's object tree. The contains() check keeps one
    // found there already from signalling twice.
    if (VaneSkin *manager = hostsim::skinManager(); manager && !skins.contains(manager))
        skins.append(manager);
    for (VaneSkin *skin : skins)
        emit skin->skinChanged();
}

void hostsim::setDpiScale(double scale)
{
    SimVaneTheme::instance().setDpiScale(scale);
}

void hostsim::setContentDlgExecHook(std::function<int(VaneContentDlg *)> hook)
{
    SimVaneTheme::instance().execHook = std::move(hook);
}

int hostsim::contentDlgExecCount()
{
    return SimVaneTheme::instance().execCount;
}

void hostsim::resetUiKit()
{
    SimVaneTheme::instance().reset();
}
