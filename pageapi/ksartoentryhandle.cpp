// The page handle's life cycle: the one instance, what it keeps for later answers and when a page's share of
// that goes, and the manager it finds by name.
#include "ksartoentryhandle.h"
#include "host/hostpluginmanager.h"
#include "module/ksartoentrylog.h"

namespace
{
// Set while the handle lives: a page may close after the module's statics are gone.
KSartoEntryHandle *s_liveHandle = nullptr;
} // namespace

KSartoEntryHandle &KSartoEntryHandle::instance()
{
    static KSartoEntryHandle handle;
    return handle;
}

KSartoEntryHandle::KSartoEntryHandle()
{
    s_liveHandle = this;
}

KSartoEntryHandle::~KSartoEntryHandle()
{
    s_liveHandle = nullptr;
    releaseStored();
}

void KSartoEntryHandle::pageObjectGone(IJSExtentionObject *object)
{
    KSartoEntryHandle *h = s_liveHandle;
    if (!h || !object)
        return;
    for (auto it = h->m_revokeCallbacks.begin(); it != h->m_revokeCallbacks.end();)
        it = it->object == object ? h->m_revokeCallbacks.erase(it) : std::next(it);
    for (auto pair : {std::make_pair(&h->m_getPrivacyObject, &h->m_getPrivacyCallback),
                      std::make_pair(&h->m_signPrivacyObject, &h->m_signPrivacyCallback)}) {
        if (*pair.first == object) {
            *pair.first = nullptr;
            pair.second->clear();
        }
    }
    if (h->m_serverAccessObject == object)
        h->dropServerAccessCallback();
}

void KSartoEntryHandle::dropServerAccessCallback()
{
    m_serverAccessObject = nullptr;
    if (IJSCallback *callback = std::exchange(m_serverAccessCallback, nullptr))
        callback->Release();
}

void KSartoEntryHandle::releaseStored()
{
    m_cotContexts.clear();
    m_revokeCallbacks.clear();
    m_getPrivacyCallback.clear();
    m_signPrivacyCallback.clear();
    m_getPrivacyObject = m_signPrivacyObject = nullptr;
    dropServerAccessCallback();
}

void KSartoEntryHandle::connectManager(QObject *manager, const char *signal, const char *slot)
{
    // A string-based connect costs more than a page call's own work: a manager once connected is remembered.
    QPointer<QObject> &connected = m_connectedManagers[signal];
    if (connected == manager)
        return;
    connect(manager, signal, this, slot, Qt::UniqueConnection);
    connected = manager;
}

QObject *KSartoEntryHandle::entryManager()
{
    HostPluginManager *plugins = HostPluginManager::getInstance();
    return plugins ? plugins->getPluginInstanceObject(QString::fromLatin1(kModuleName)) : nullptr;
}
