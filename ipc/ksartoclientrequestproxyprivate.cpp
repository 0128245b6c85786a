/*
 * Opens the channel on the first call, forwards calls to it and turns its notifications into a
 * signal.
 */
#include "ksartoclientrequestproxyprivate.h"
#include "ksartoclientmodule.h"
#include "module/ksartoentrylog.h"

KSartoClientRequestProxyPrivate::KSartoClientRequestProxyPrivate() : QObject(nullptr) {}

KSartoClientRequestProxyPrivate::~KSartoClientRequestProxyPrivate()
{
    // The library outlives this module: it must hold nothing of ours once we go.
    if (m_channel) {
        // Unregister first, while the channel still exists; destroyChannel() then needs m_module,
        // which is released after this body.
        m_channel->unregisterNotify(this, m_notify);
        m_module->destroyChannel(m_channel);
        m_channel = nullptr;
    }
}

void KSartoClientRequestProxyPrivate::ensureChannel()
{
    if (m_initialised)
        return;
    // Set before the attempt, so a failed one is not repeated and later calls return an empty id.
    m_initialised = true;
    m_module = std::make_unique<KSartoClientModule>();
    m_channel = m_module->createRequestChannel();
    if (!m_channel)
        return;
    // Kept as a member because the destructor passes the same function to unregisterNotify().
    m_notify = [this] { emit sigDyxEntryConfigChanged(); };
    m_channel->registerNotify(this, m_notify);
}

QString KSartoClientRequestProxyPrivate::asyncCall(const QString &method, QGenericArgument argument,
                                                   QObject *receiver, const QString &slot)
{
    ensureChannel();
    if (!m_channel) {
        sartoLogPlain(QStringLiteral("KSartoClientProxyPrivate"),
                      QStringLiteral("%1 sartochannel nullptr")
                          .arg(QStringLiteral("KSartoClientRequestProxyPrivate::asyncCall")));
        return QString();
    }
    return m_channel->asyncCall(method, argument, receiver, slot);
}
