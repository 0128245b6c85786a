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

// The answer kept for the key while a scope is active, else looked at every time.
template <typename Key, typename Look>
bool remembered(bool active, QHash<Key, bool> &answers, const Key &key, Look look)
{
    if (!active)
        return look();
    auto it = answers.find(key);
    if (it == answers.end())
        it = answers.insert(key, look());
    return it.value();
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
    return remembered(m_active, m_seen, plugin, [&plugin] { return lookAt(plugin); });
}

bool KAddonPresence::isConfiguredFor(const QString &plugin, const QString &app)
{
    return remembered(m_active, m_configured, qMakePair(plugin, app),
                      [&] { return ambrel::pluginconfig::isPluginConfiged(plugin, app); });
}
