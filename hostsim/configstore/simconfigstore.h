#pragma once
// The simulated per-user configuration store: values by user and key, optionally kept in a file.
#include "hostsim/simmapfile.h"

class SimConfigStore
{
public:
    static SimConfigStore &instance();

    QVariant value(const QString &userId, const QString &key,
                   const QVariant &defaultValue = QVariant()) const;
    void setValue(const QString &userId, const QString &key, const QVariant &value);
    void setFile(const QString &path);
    void reset();

    int writes = 0; // flushWrite calls

private:
    static QString storeKey(const QString &userId, const QString &key);

    SimMapFile m_values; // by storeKey(user, key)
};
