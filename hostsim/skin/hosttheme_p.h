#pragma once
// What the simulation keeps for each HostTheme: its properties, set by the simulated skin manager.
#include "host/hosttheme.h"
#include "hostsim/simprivate.h"
#include <QHash>
#include <QVariant>

class HostThemePrivate : public SimPrivate<HostTheme, HostThemePrivate>
{
public:
    explicit HostThemePrivate(HostTheme *theme) : SimPrivate(theme) {}

    QHash<QString, QVariant> properties; // "<palette>/<name>"
};
