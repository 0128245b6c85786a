#pragma once
// The login callback as the account SDK takes it: a variant of "pelisdk::AccountCallbackTask", registered by
// this library so that the type's copy and destroy functions, which are this library's code, are taken back
// when it is unloaded.
#include "host/hostaccountsdk.h"
#include "ipc/wire/nimbekwiretypes.h"
#include <QVariant>

NIMBEK_DECLARE_UNLOADABLE_METATYPE(pelisdk::AccountCallbackTask)

namespace KAccountCallbackTask
{
QVariant make(std::function<bool(const QVariantMap &)> callback);
} // namespace KAccountCallbackTask
