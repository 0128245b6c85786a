#pragma once
// State of the simulated configuration store and skin, cleared by hostsim::reset().
#include <QMap>
#include <QString>
#include <QVariant>

class SimGateState
{
public:
    static SimGateState &instance();
    void resetValues();
    static QString storeKey(const QString &userId, const QString &key);
    void save();
    void load();

    QMap<QString, QVariant> store; // storeKey(user, key)
    QString storeFile;
    int writes = 0;
    bool skinManagerAvailable = true;
    bool themeAvailable = true;
    bool jsonHelperPassesExceptions = false;
};
