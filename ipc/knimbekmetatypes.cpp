/*
 * Runs the Qt registrations inside a function-local static's initializer, which C++11 executes
 * once even when threads race.
 */
#include "knimbekmetatypes.h"

namespace KSartoNimbek
{

void registerNimbekMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<nimbekapi::NimbekApiResult>("nimbekapi::NimbekApiResult");
        qRegisterMetaType<Json::Value>("Json::Value");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace KSartoNimbek
