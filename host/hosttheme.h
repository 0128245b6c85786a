#pragma once
// A theme of the UI kit's skin: named properties by palette.
#include "hostglobal.h"
#include <QString>
#include <QVariant>

class HostThemePrivate;

class HOST_API HostTheme
{
public:
    HostTheme();
    ~HostTheme();

    // An invalid value for a property the palette does not have.
    QVariant getProperty(const QString &palette, const QString &name, int state, int role) const;

private:
    Q_DISABLE_COPY(HostTheme)
    HostThemePrivate *d;
};
