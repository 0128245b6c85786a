/*
 * Keeps settings in one map shared by all settings objects, with the store name and the open
 * groups built into each key. Objects on the same store therefore see each other's writes at once,
 * while the group stack belongs to each object. Every write or removal also saves the whole map.
 */
#include "host/hostsettings.h"
#include "hostsimstate.h"

HostSettingsBase::HostSettingsBase(const QString &store, bool autoSync) : m_store(store), m_autoSync(autoSync) {}
HostSettingsBase::~HostSettingsBase() = default;

HostPluginsSettings::HostPluginsSettings(bool autoSync) : HostSettingsBase(QStringLiteral("plugins"), autoSync) {}
HostCommonSettings::HostCommonSettings(bool autoSync) : HostSettingsBase(QStringLiteral("common"), autoSync) {}

void HostSettingsBase::beginGroup(const QString &group)
{
    m_groups.append(group);
}

void HostSettingsBase::endGroup()
{
    // An endGroup without a matching beginGroup is ignored.
    if (!m_groups.isEmpty())
        m_groups.removeLast();
}

QString HostSettingsBase::group() const
{
    return m_groups.join(QLatin1Char('/'));
}

// Store "plugins" with groups "a" and "b" and key "k" gives "plugins/a/b/k". group() leaves the
// store out and would give "a/b".
QString HostSettingsBase::fullKey(const QString &key) const
{
    QStringList parts{m_store};
    parts += m_groups;
    parts.append(key);
    return parts.join(QLatin1Char('/'));
}

QVariant HostSettingsBase::value(const QString &key, const QVariant &defaultValue, bool flag) const
{
    Q_UNUSED(flag)
    return HostSimState::instance().settings.value(fullKey(key), defaultValue);
}

void HostSettingsBase::setValue(const QString &key, const QVariant &value, bool flag)
{
    Q_UNUSED(flag)
    auto &st = HostSimState::instance();
    st.settings.insert(fullKey(key), value);
    st.saveSettings();
}

void HostSettingsBase::remove(const QString &key)
{
    auto &st = HostSimState::instance();
    st.settings.remove(fullKey(key));
    st.saveSettings();
}

bool HostSettingsBase::contains(const QString &key) const
{
    return HostSimState::instance().settings.contains(fullKey(key));
}
