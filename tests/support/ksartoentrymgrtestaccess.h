#pragma once
// The one way tests (and the load benchmark) reach the manager's private operations: the manager's only
// friend. Nothing in the module uses it.
#include "entry/ksartoentrymgr.h"

struct KSartoEntryMgrTestAccess {
    static void loadDyxCfgData(KSartoEntryMgr &mgr) { mgr.loadDyxCfgData(); }
    static void updateEntryVisible(KSartoEntryMgr &mgr, const QString &entryId, bool visible,
                                   bool forceSendSig, bool needLogin)
    {
        mgr.updateEntryVisible(entryId, visible, forceSendSig, needLogin);
    }
    static void loadEntryVisibleFromCache(KSartoEntryMgr &mgr) { mgr.loadEntryVisibleFromCache(); }
    static bool getAiTipsSwitchOn(KSartoEntryMgr &mgr) { return mgr.getAiTipsSwitchOn(); }
    static void loadAiBrandConfig(KSartoEntryMgr &mgr) { mgr.loadAiBrandConfig(); }
};
