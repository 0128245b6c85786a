#pragma once
// The one way tests look at the flag kept in the process: the agreement manager's only friend. Nothing in the
// module uses it.
#include "gate/kuseragreementmanager.h"

struct KUserAgreementManagerTestAccess {
    static bool flag(const KUserAgreementManager &mgr) { return mgr.m_hasEverRevokedAgreement; }
};
