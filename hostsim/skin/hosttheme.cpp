/*
 * Looks properties up by palette and name, whatever the state and role; a key not set gives an
 * invalid QVariant.
 */
#include "host/hosttheme.h"
#include "hosttheme_p.h"

HostTheme::HostTheme() : d(new HostThemePrivate(this)) {}

HostTheme::~HostTheme()
{
    delete d;
}

QVariant HostTheme::getProperty(const QString &palette, const QString &name, int state, int role) const
{
    Q_UNUSED(state)
    Q_UNUSED(role)
    return d->properties.value(palette + QLatin1Char('/') + name);
}
