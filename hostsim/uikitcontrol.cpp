#include "uikitcontrol.h"
#include "../host/vaneskin.h"
#include "simvanetheme.h"
#include <QCoreApplication>

void hostsim::setDarkSkin(bool dark)
{
    SimVaneTheme::instance().setDark(dark);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        for (VaneSkin *skin : app->findChildren<VaneSkin *>())
            emit skin->skinChanged();
    }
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
