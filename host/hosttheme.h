#pragma once
// A theme of the UI kit's skin: named properties by palette.
#include "hostglobal.h"
#include <QHash>
#include <QString>
#include <QVariant>

class HOST_API HostTheme
{
public:
    HostTheme();
    ~HostTheme();

    // An invalid value for a property the palette does not have.
    QVariant getProperty(const QString &palette, const QString &name, int state, int role) const;
    void setProperty(const QString &palette, const QString &name, const QVariant &value);

private:
    QHash<QString, QVariant> m_properties; // "<palette>/<name>"
};
