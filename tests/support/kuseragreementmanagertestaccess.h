#pragma once
// The one way tests shorten a revocation's time-out and look at the flag kept in the process: the agreement
// manager's only friend. Nothing in the module uses it.
#include "gate/kuseragreementmanager.h"

struct KUserAgreementManagerTestAccess {
    static void setTimeoutMs(KUserAgreementManager &mgr, int ms) { mgr.m_timeoutMs = ms; }
    static bool flag(const KUserAgreementManager &mgr) { return mgr.m_hasEverRevokedAgreement; }
};
