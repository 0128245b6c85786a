#include "simpluginmanager.h"
#include "hostsimstate.h"
#include <QDir>

bool SimPluginManager::registerPluginInstanceObject(const QString &name, QObject *object)
{
    if (name.isEmpty() || !object)
        return false;
    m_instances.insert(name, object);
    return true;
}

bool SimPluginManager::unRegisterPluginInstanceObject(const QString &name)
{
    return m_instances.remove(name) > 0;
}

QObject *SimPluginManager::getPluginInstanceObject(const QString &name) const
{
    return m_instances.value(name).data();
}

QString SimPluginManager::getPluginPath(const QString &moduleName, bool nativeSeparators) const
{
    auto &st = HostSimState::instance();
    QString folder = st.pluginPaths.value(moduleName);
    if (folder.isEmpty())
        folder = hostsim::pluginsDir() + QLatin1Char('/') + moduleName;
    return nativeSeparators ? QDir::toNativeSeparators(folder) : folder;
}
