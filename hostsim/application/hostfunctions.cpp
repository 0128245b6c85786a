/*
 * Answers the host's free functions from the simulated state: capabilities, name and features come
 * from SimApplication, directories from the temporary tree. Asking for a directory lays that tree
 * out if it does not exist yet.
 */
#include "host/hostfunctions.h"
#include "hostsim/control/folders.h"
#include "simapplication.h"

bool ambrel::isSupported(unsigned int capability)
{
    return SimApplication::instance().supports(capability);
}

QString corvo::appName()
{
    return SimApplication::instance().appId();
}

QString corvo::getLibFileName(const QString &baseName)
{
    // For example, "nimbekapi" gives "libnimbekapi.so".
    return QStringLiteral("lib%1.so").arg(baseName);
}

bool corvo::features::support(const QString &feature)
{
    return SimApplication::instance().hasFeature(feature);
}

QString corvo::dirs::resources(const QString &moduleName, const void *addressInModule)
{
    Q_UNUSED(addressInModule)
    return hostsim::resourcesRoot() + QLatin1Char('/') + moduleName;
}

QString corvo::dirs::frameworks()
{
    return hostsim::frameworksDir();
}

QString corvo::dirs::officeInstallRoot()
{
    return hostsim::installRootDir();
}
