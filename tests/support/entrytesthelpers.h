#pragma once
// Shared by the entry visibility suites: a manager on a configuration centre that has not finished
// initialising (so nothing loads before the test looks), and the signals it sent, in order.
#include "entry/ksartoentrymgr.h"
#include "entryconfigfixture.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsimtest.h"
#include <memory>

inline std::unique_ptr<KSartoEntryMgr> newEntryManager()
{
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    hostsim::setDyxcombInitFinished(60, false);
    auto mgr = std::make_unique<KSartoEntryMgr>();
    hostsim::setDyxcombInitFinished(60, true, false);
    return mgr;
}

// "id:1" for every sigEntryVisibleChanged(id, true).
inline QStringList emittedEntries(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toString() +
                   (args.at(1).toBool() ? QStringLiteral(":1") : QStringLiteral(":0")));
    return out;
}

inline QString entryCacheKey(const QString &group)
{
    return QStringLiteral("ksartoentrylite/%1/entryInfoMap").arg(group);
}

inline void signInAssistant(const QString &userId)
{
    hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, userId);
    hostsim::setAccount(QString(), true, userId);
}
