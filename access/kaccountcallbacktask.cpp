/*
 * Moves a login callback into the SDK's task type and returns it as a QVariant.
 */
#include "kaccountcallbacktask.h"

namespace KAccountCallbackTask
{

QVariant make(std::function<bool(const QVariantMap &)> callback)
{
    return QVariant::fromValue(pelisdk::AccountCallbackTask{std::move(callback)});
}

} // namespace KAccountCallbackTask
