#pragma once
// Tests' look into the reasoning-display stores, and the clock they put in place of the wall clock.
#include "entry/kappcotstatusmanager.h"

struct KCotStatusTestAccess {
    using Clock = quint64 (*)();
    // Puts clock in place for its lifetime.
    class ClockScope
    {
    public:
        explicit ClockScope(Clock clock) : m_previous(KAppCotStatusManager::s_clock)
        {
            KAppCotStatusManager::s_clock = clock;
        }
        ~ClockScope() { KAppCotStatusManager::s_clock = m_previous; }

    private:
        Clock m_previous;
    };

    static int enabledCount(const KAppCotStatusManager &s) { return s.m_enabledCount; }
    static int allForced(const KAppCotStatusManager &s) { return s.m_allForced; }
    static QStringList registeredKeys(const KAppCotStatusManager &s) { return s.m_registeredKeys; }
    static QMap<QString, bool> keyStatus(const KAppCotStatusManager &s) { return s.m_keyStatus; }
    static QMap<QString, KCotModelFlags> modelFlags(const KAppCotStatusManager &s) { return s.m_modelFlags; }
    static QMap<QString, QString> keyIntentions(const KAppCotStatusManager &s) { return s.m_keyIntentions; }
    static int pendingRequests(const KAppCotStatusManager &s) { return s.m_pending.size(); }
    static bool hasRequestProxy(const KAppCotStatusManager &s) { return !s.m_requestProxy.isNull(); }
};
