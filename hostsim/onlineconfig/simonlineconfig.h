/*
 * Keeps the simulated configuration as plain public members that callers can fill directly and the
 * overridden getters read. Writing to values announces nothing by itself; emitUpdate() does that.
 */
#pragma once
// The simulated online configuration manager and business configuration centre, with their state.
#include "host/hostbizconfig.h"
#include "host/korvanonlinecfgmgr.h"
#include "simonlinecfgnotifier.h"
#include <QList>
#include <QMap>

class SimOnlineCfgMgr : public KOrvanOnlineCfgMgr
{
public:
    static SimOnlineCfgMgr &instance();

    // An unknown key gives an empty QString, the same as a key stored empty.
    QString configValue(const QString &key) const override { return values.value(key); }
    QObject *notifier() override { return &m_notifier; }
    void emitUpdate() { m_notifier.emitUpdate(); }
    void reset();

    bool available = true;
    QMap<QString, QString> values;

private:
    SimOnlineCfgNotifier m_notifier;
};

struct SimBizConfig {
    static SimBizConfig &instance();
    void reset();

    QMap<QString, QString> sections;
    QList<corvo::cloudconfig::WatchInfo> watches;
};
