/*
 * Registers the vaneui Qt resources on the first ensureRes() call; later calls do nothing.
 */
#include "host/uikit/vaneuires.h"
#include <QDir>
#include <QtGlobal>

static void initVaneUiResources()
{
    Q_INIT_RESOURCE(vaneui);
}

void VaneUiRes::ensureRes()
{
    static const bool once = (initVaneUiResources(), true);
    Q_UNUSED(once)
}
