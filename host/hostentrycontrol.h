#pragma once
// The host's plug-in configuration table and its entry policy.
#include "hostglobal.h"
#include <QString>

namespace ambrel
{
namespace pluginconfig
{
// Whether the plug-in is configured for the named application of the suite.
HOST_API bool isPluginConfiged(const QString &plugin, const QString &hostApp);
} // namespace pluginconfig
} // namespace ambrel

namespace corvo
{
namespace entrycontrol
{
// Whether the host hides the entries named by a command path such as "cmd/zel/KSarto".
HOST_API bool isEntryNeedHide(const QString &command);
} // namespace entrycontrol
} // namespace corvo
