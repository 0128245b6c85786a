#pragma once
// The module's meta-types of cloud-kit replies and certification records, registered once by name and taken
// back when the module is unloaded.
#include "ipc/wire/nimbekwiretypes.h"
#include <QMetaType>
#include <json/value.h>

NIMBEK_DECLARE_UNLOADABLE_METATYPE(Json::Value)

namespace KSartoNimbek
{
// Registers "nimbekapi::NimbekApiResult" and "Json::Value"; cheap after the first call.
void registerNimbekMetaTypes();
} // namespace KSartoNimbek
