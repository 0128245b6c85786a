// A host that quits while the gate's error toast is still shown: the manager, and with it the gate proxy,
// goes at unload, after the application object. Nothing may touch the toast then.
#include "gate/kusercertificationproxy.h"
#include "host/hostapplication.h"
#include "host/uikit/vanetoastwidget.h"
#include "tests/support/toplevels.h"
#include <cstdio>

int main(int argc, char **argv)
{
    KUserCertificationProxy *proxy = nullptr;
    {
        HostApplication app(argc, argv);
        proxy = new KUserCertificationProxy;
        proxy->showToast(QStringLiteral("Network access is abnormal, please try again later"));
        // What QCoreApplication::exec does on its way out.
        QMetaObject::invokeMethod(&app, "aboutToQuit", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!topLevels<VaneToastWidget>().isEmpty()) {
            std::fprintf(stderr, "the toast outlived the application's quit\n");
            return 1;
        }
    }
    delete proxy;
    return 0;
}
