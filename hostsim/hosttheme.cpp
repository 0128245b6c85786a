/*
 * Stores theme properties under "palette/name". State and role do not take part in the key, and an
 * unset property reads as an invalid QVariant.
 */
#include "host/hosttheme.h"

HostTheme::HostTheme() = default;
HostTheme::~HostTheme() = default;

QVariant HostTheme::getProperty(const QString &palette, const QString &name, int state, int role) const
{
    Q_UNUSED(state)
    Q_UNUSED(role)
    return m_properties.value(palette + QLatin1Char('/') + name);
}

void HostTheme::setProperty(const QString &palette, const QString &name, const QVariant &value)
{
    m_properties.insert(palette + QLatin1Char('/') + name, value);
}
