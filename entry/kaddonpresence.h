#pragma once
// Whether a plug-in is there for an entry, looked at once per plug-in while a load runs: its library in the
// add-ons folder, or the host's word that it is configured for another application. A load asks about the
// same few plug-ins for every entry that depends on them.
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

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
        QHash<QString, std::vector<std::pair<QString, bool>>> m_outerConfigured;
        bool m_outerActive;
    };

    bool isPresent(const QString &plugin);
    // The host's plug-in configuration for the application (lower-case id).
    bool isConfiguredFor(const QString &plugin, const QString &app);

private:
    QHash<QString, bool> m_seen;
    // plug-in → (application, answer): a plug-in is asked about for a few applications at most
    QHash<QString, std::vector<std::pair<QString, bool>>> m_configured;
    bool m_active = false;
};
