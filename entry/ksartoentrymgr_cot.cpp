// The manager's side of the reasoning-display status: the store's relays and the fronts.
#include "ksartoentrymgr.h"
#include "kcotstatusmanager.h"
#include "ksartoentrymgr_p.h"
#include <utility>

void KSartoEntryMgr::relayCotStatusSignals()
{
    KCotStatusManager *store = m_cot->store;
    connect(store, &KCotStatusManager::sigHasCotFunction, this, &KSartoEntryMgr::sigHasCotFunction);
    // Its flags travel by reference: every connection of it is direct.
    connect(store, &KCotStatusManager::sigCotVisible, this, &KSartoEntryMgr::sigCotVisible,
            Qt::DirectConnection);
    connect(store, &KCotStatusManager::sigCotStatusChanged, this, &KSartoEntryMgr::sigCotStatusChanged);
}

void KSartoEntryMgr::releaseCotStatus()
{
    // Its destructor lets go of the host's broadcast and ends every store's assistant-client channel.
    delete std::exchange(m_cot->store, nullptr);
}

bool KSartoEntryMgr::getCotStatus(const QString &app, const QString &key)
{
    return m_cot->store->getCotStatus(app, key);
}

void KSartoEntryMgr::setCotStatus(const QString &app, const QString &key, bool on)
{
    m_cot->store->setCotStatus(app, key, on);
}

void KSartoEntryMgr::insertCotStatusMgrKeys(const QString &app, const QString &key,
                                            const QString &intentionCode)
{
    m_cot->store->insertCotStatusMgrKeys(app, key, intentionCode);
}

void KSartoEntryMgr::getCotVisible(const QString &app, const QString &productName,
                                   const QString &intentionCode)
{
    std::pair<bool, bool> flags(false, false);
    if (m_cot->store->getCotVisible(app, productName, intentionCode, flags))
        emit sigCotVisible(true, intentionCode, flags);
}

void KSartoEntryMgr::getGlobalCotSwitchVisibleAsync()
{
    m_cot->store->getGlobalCotSwitchVisibleAsync();
}
