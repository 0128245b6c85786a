/*
 * Keeps the switches that decide what the simulated host offers, and forwards the hostsim control
 * functions to them. Services are stored as the withheld ones, so an empty set means all are
 * available, whereas capabilities and features start off and must be turned on. The registered
 * reset restores these defaults and the application name but leaves the main window alone.
 */
#include "simapplication.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "hostsim/simresetlist.h"
#include "simappmgr.h"
#include <QCoreApplication>
#include <QWidget>

namespace
{
void resetApplication()
{
    SimApplication::instance().reset();
    // A reset may come before any application exists; the HostApplication constructor then sets
    // the name.
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(SimApplication::instance().appId());
}
const SimResetList::Entry joined(&resetApplication);
} // namespace

SimApplication &SimApplication::instance()
{
    static SimApplication application;
    return application;
}

void SimApplication::setAvailable(hostsim::Service service, bool available)
{
    if (available)
        m_withheld.remove(int(service));
    else
        m_withheld.insert(int(service));
}

bool SimApplication::supports(unsigned int capability) const
{
    // All bits of the mask must be set: with capabilities 1, asking for 3 leaves 1 after the
    // masking, so the answer is false. Zero would pass that comparison and is refused.
    return (m_capabilities & capability) == capability && capability != 0;
}

void SimApplication::setCapability(unsigned int capability, bool on)
{
    m_capabilities = on ? (m_capabilities | capability) : (m_capabilities & ~capability);
}

void SimApplication::setFeature(const QString &feature, bool on)
{
    if (on)
        m_features.insert(feature);
    else
        m_features.remove(feature);
}

HostAppMgr *SimApplication::appMgr()
{
    return &SimAppMgr::instance();
}

QWidget *SimApplication::mainWindow()
{
    // A QWidget needs an existing application. The QPointer turns null if the widget is deleted,
    // so the next call makes a new one.
    if (!m_mainWindow && QCoreApplication::instance()) {
        m_mainWindow = new QWidget;
        m_mainWindow->setObjectName(QStringLiteral("hostsimMainWindow"));
        m_mainWindow->resize(1024, 720);
    }
    return m_mainWindow;
}

void SimApplication::reset()
{
    m_withheld.clear();
    m_capabilities = 0;
    m_features.clear();
    m_appId = QStringLiteral("zel");
}

namespace hostsim
{

void setServiceAvailable(Service service, bool available)
{
    SimApplication::instance().setAvailable(service, available);
}

void setCapability(unsigned int capability, bool on)
{
    SimApplication::instance().setCapability(capability, on);
}

void setIntranet(bool on)
{
    setCapability(kHostIntranetEdition, on);
}

void setFeature(const QString &feature, bool on)
{
    SimApplication::instance().setFeature(feature, on);
}

void setAppId(const QString &appId)
{
    SimApplication::instance().setAppId(appId);
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(appId);
}

QWidget *mainWindowWidget()
{
    return SimApplication::instance().mainWindow();
}

} // namespace hostsim
