#include "simresetlist.h"
#include "hostsim/control/reset.h"
#include <QList>

namespace
{
QList<SimResetList::ResetFunction> &resets()
{
    // Filled during static initialisation, in whatever order the slices' files come: no slice's reset
    // depends on another's.
    static QList<SimResetList::ResetFunction> list;
    return list;
}
} // namespace

SimResetList::Entry::Entry(ResetFunction reset)
{
    resets().append(reset);
}

void SimResetList::runAll()
{
    for (ResetFunction reset : qAsConst(resets()))
        reset();
}

void hostsim::reset()
{
    SimResetList::runAll();
}
