#pragma once
#include "hostglobal.h"
#include <QObject>
#include <QString>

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
};
