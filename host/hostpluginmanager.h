#pragma once
#include "hostglobal.h"
#include <QObject>
#include <QString>

// A plug-in known to the host plug-in manager; state 3 means loaded.
class HOST_API HostPlugin
{
public:
    virtual ~HostPlugin();
    virtual int state() const = 0;
};
constexpr int kHostPluginLoaded = 3;

// The host plug-in manager: plug-in folders and a registry of instance objects by name.
class HOST_API HostPluginManager : public QObject
{
    Q_OBJECT
public:
    explicit HostPluginManager(QObject *parent = nullptr);
    ~HostPluginManager() override;

    static HostPluginManager *getInstance();

    virtual bool registerPluginInstanceObject(const QString &name, QObject *object) = 0;
    virtual bool unRegisterPluginInstanceObject(const QString &name) = 0;
    virtual QObject *getPluginInstanceObject(const QString &name) const = 0;
    virtual QString getPluginPath(const QString &moduleName, bool nativeSeparators) const = 0;
    virtual bool isLoadFinished() const = 0;
    // Null for a plug-in the host does not know.
    virtual HostPlugin *getPlugin(const QString &name) const = 0;

signals:
    void loadFinished();
};
