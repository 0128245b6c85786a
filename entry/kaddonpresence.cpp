/*
 * Answers from two tables while a Scope is alive and asks the source each time otherwise, so no
 * answer outlives its load. A Scope swaps the tables for empty ones and its end puts the old ones
 * back, which works for nested scopes as long as they end in reverse order.
 */
#include "kaddonpresence.h"
#include "host/hostentrycontrol.h"
#include "module/ksartoentryutil.h"
#include <utility>

namespace
{
bool lookAt(const QString &plugin)
{
    return !KSartoEntryUtil::addonLibraryPath(plugin, QString()).isEmpty();
}
} // namespace

KAddonPresence::Scope::Scope(KAddonPresence &presence)
    : m_presence(presence), m_outerSeen(std::exchange(presence.m_seen, {})),
      m_outerConfigured(std::exchange(presence.m_configured, {})),
      m_outerActive(std::exchange(presence.m_active, true))
{
}

KAddonPresence::Scope::~Scope()
{
    m_presence.m_seen = std::move(m_outerSeen);
    m_presence.m_configured = std::move(m_outerConfigured);
    m_presence.m_active = m_outerActive;
}

bool KAddonPresence::isPresent(const QString &plugin)
{
    if (!m_active)
        return lookAt(plugin);
    auto it = m_seen.find(plugin);
    // A "no" is kept as well, so a library that turns up during the scope is not noticed until it
    // ends.
    if (it == m_seen.end())
        it = m_seen.insert(plugin, lookAt(plugin));
    return it.value();
}

bool KAddonPresence::isConfiguredFor(const QString &plugin, const QString &app)
{
    if (!m_active)
        return ambrel::pluginconfig::isPluginConfiged(plugin, app);
    // Creates an empty list on the first question about a plug-in; the few applications are then
    // searched in order.
    std::vector<std::pair<QString, bool>> &answers = m_configured[plugin];
    for (const auto &answer : answers) {
        if (answer.first == app)
            return answer.second;
    }
    const bool configured = ambrel::pluginconfig::isPluginConfiged(plugin, app);
    answers.emplace_back(app, configured);
    return configured;
}
