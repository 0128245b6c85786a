#pragma once
// Whether a plug-in's library is in the add-ons folder, looked at once per plug-in while a load runs: a load
// asks about the same few plug-ins for every entry that depends on them.
#include <QHash>
#include <QString>

class KAddonPresence
{
public:
    // While a scope lives the answers are kept. It starts from nothing and gives back what it found, so a
    // load run from inside another one looks again.
    class Scope
    {
    public:
        explicit Scope(KAddonPresence &presence);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        KAddonPresence &m_presence;
        QHash<QString, bool> m_outerSeen;
        bool m_outerActive;
    };

    bool isPresent(const QString &plugin);

private:
    QHash<QString, bool> m_seen;
    bool m_active = false;
};
