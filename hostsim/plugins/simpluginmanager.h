#pragma once
// The simulated plug-in manager: plug-in states, folders, and the registry of instance objects.
#include "host/hostpluginmanager.h"
#include <QMap>
#include <QPointer>
#include <map>
#include <memory>

class SimPlugin : public HostPlugin
{
public:
    int state() const override { return m_state; }
    void setState(int state) { m_state = state; }

private:
    int m_state = 0;
};

class SimPluginManager : public HostPluginManager
{
    Q_OBJECT
public:
    // Made on first use (hostsim::reset() uses it), on the calling thread.
    static SimPluginManager *instance();

    bool registerPluginInstanceObject(const QString &name, QObject *object) override;
    bool unRegisterPluginInstanceObject(const QString &name) override;
    QObject *getPluginInstanceObject(const QString &name) const override;
    QString getPluginPath(const QString &moduleName, bool nativeSeparators) const override;
    bool isLoadFinished() const override { return m_loadFinished; }
    HostPlugin *getPlugin(const QString &name) const override;

    void setLoadFinished(bool finished, bool notify);
    void setPluginState(const QString &name, int state);
    void removePlugin(const QString &name);
    // No plug-ins, loading finished, no folders; registered instance objects stay.
    void reset();

    QMap<QString, QString> pluginPaths;       // HostPluginManager::getPluginPath
    QMap<QString, QString> pluginConfigPaths; // ambrel::pluginconfig::getPluginPath

private:
    QMap<QString, QPointer<QObject>> m_instances;
    std::map<QString, std::unique_ptr<SimPlugin>> m_plugins;
    bool m_loadFinished = true;
};
