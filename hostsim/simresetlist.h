#pragma once
// The reset list of the simulated host: every slice joins it with its own reset, and hostsim::reset() runs
// them all, so a new slice cannot be left out of the reset by forgetting a line elsewhere.
#include <QtGlobal>

class SimResetList
{
public:
    using ResetFunction = void (*)();

    // A slice joins at static initialisation: static const SimResetList::Entry joined(&resetSlice);
    class Entry
    {
    public:
        explicit Entry(ResetFunction reset);
    };

    static void runAll();
};
