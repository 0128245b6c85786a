/*
 * Implements the host's free functions and its logger on top of HostSimState and the hostsim
 * directory helpers. Lookups read the current state at each call, so changes to it show at once.
 */
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "hostsimstate.h"
#include <QDir>

// Every requested bit must be present: with capabilities 6, asking for 2 succeeds and asking for 3
// fails. Asking for 0 is refused explicitly, as the mask test alone would accept it.
bool ambrel::isSupported(unsigned int capability)
{
    return (HostSimState::instance().capabilities & capability) == capability && capability != 0;
}

// A module without a configured path yields an empty string.
QString ambrel::pluginconfig::getPluginPath(const QString &moduleName, const QString &subPath)
{
    Q_UNUSED(subPath)
    return HostSimState::instance().pluginConfigPaths.value(moduleName);
}

QString corvo::appName()
{
    return HostSimState::instance().appId;
}

QString corvo::getLibFileName(const QString &baseName)
{
    return QStringLiteral("lib%1.so").arg(baseName);
}

bool corvo::features::support(const QString &feature)
{
    return HostSimState::instance().features.contains(feature);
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

// Logging can end the process, because HostSimState::log checks the text for session ids.
void HostLogger::writeInfo(const QString &tag, const QString &text)
{
    HostSimState::instance().log(QStringLiteral("info"), tag, text);
}

void HostLogger::writeWarning(const QString &tag, const QString &text)
{
    HostSimState::instance().log(QStringLiteral("warning"), tag, text);
}

void HostLogger::writeError(const QString &tag, const QString &text)
{
    HostSimState::instance().log(QStringLiteral("error"), tag, text);
}
