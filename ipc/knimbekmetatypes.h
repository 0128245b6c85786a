#pragma once
// The module's meta-types of cloud-kit replies and certification records, registered once by name.
#include "nimbekmetatypes.h"
#include <QMetaType>
#include <json/value.h>

Q_DECLARE_METATYPE(Json::Value)

namespace KSartoNimbek
{
// Registers "nimbekapi::NimbekApiResult" and "Json::Value"; cheap after the first call.
void registerNimbekMetaTypes();
} // namespace KSartoNimbek
