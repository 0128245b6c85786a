// The page handle's life cycle: the one instance, the receivers of the calls answered later and when a page's
// receivers go, and the manager it finds by name.
#include "ksartoentryhandle.h"
#include "host/hostpluginmanager.h"
#include "kpageargs.h"
#include "kpagecallreceiver.h"
#include "module/ksartoentrylog.h"

namespace
{
// Set while the handle lives: a page may close after the module's statics are gone.
KSartoEntryHandle *s_liveHandle = nullptr;
} // namespace

KSartoEntryHandle &KSartoEntryHandle::instance()
{
    // Built at first use and destroyed with the module's statics. Code that may run after that,
    // such as pageObjectGone, goes through s_liveHandle and does not call instance().
    static KSartoEntryHandle handle;
    return handle;
}

KSartoEntryHandle::KSartoEntryHandle()
{
    s_liveHandle = this;
}

// The receivers are children: they go with the handle, and release what they hold of their pages.
KSartoEntryHandle::~KSartoEntryHandle()
{
    s_liveHandle = nullptr;
}

void KSartoEntryHandle::pageObjectGone(IJSExtentionObject *object)
{
    KSartoEntryHandle *h = s_liveHandle;
    if (!h || !object)
        return;
    for (KPageCallReceiver *receiver :
         h->findChildren<KPageCallReceiver *>(QString(), Qt::FindDirectChildrenOnly))
        if (receiver->object() == object)
            receiver->pageGone();
}

KPageCallReceiver *KSartoEntryHandle::newReceiver(const IJSExtentionObject *object,
                                                  const JsCallContext *context)
{
    return new KPageCallReceiver(this, object, KPageArgs::contextOf(context));
}

// Wires a manager signal to a slot of this handle once per manager. The memory is kept by signal
// and does not look at the slot, so a signal has to keep to one slot: a second one for the same
// manager would be skipped.
void KSartoEntryHandle::connectManager(QObject *manager, const char *signal, const char *slot)
{
    // A string-based connect costs more than a page call's own work: a manager once connected is remembered.
    QPointer<QObject> &connected = m_connectedManagers[signal];
    // The QPointer turns null when its manager is destroyed, so a new manager is connected even if
    // it is created at the old address.
    if (connected == manager)
        return;
    // The signatures are compared as text at run time; a mismatch shows up only as a Qt warning.
    // UniqueConnection prevents a doubled connection, which would fire each event twice.
    connect(manager, signal, this, slot, Qt::UniqueConnection);
    connected = manager;
}

QObject *KSartoEntryHandle::entryManager()
{
    static const QString name = QString::fromLatin1(kModuleName);
    HostPluginManager *plugins = HostPluginManager::getInstance();
    return plugins ? plugins->getPluginInstanceObject(name) : nullptr;
}
