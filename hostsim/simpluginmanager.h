/*
 * Declares a manager that finds registered objects by name and plug-in folders by module.
 */
#pragma once
#include "../host/hostpluginmanager.h"
#include <QMap>
#include <QPointer>

class SimPluginManager : public HostPluginManager
{
    Q_OBJECT
public:
    bool registerPluginInstanceObject(const QString &name, QObject *object) override;
    bool unRegisterPluginInstanceObject(const QString &name) override;
    QObject *getPluginInstanceObject(const QString &name) const override;
    QString getPluginPath(const QString &moduleName, bool nativeSeparators) const override;

private:
    /* Weak pointers: the manager does not own the objects, and a destroyed one reads as null. */
    QMap<QString, QPointer<QObject>> m_instances;
};
