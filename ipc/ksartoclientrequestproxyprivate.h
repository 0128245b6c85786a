#pragma once
// The request proxy's channel to the assistant client: made on the first call and kept, ended with it.
#include "host/ksartoclient.h"
#include <QObject>
#include <memory>

class KSartoClientModule;

class KSartoClientRequestProxyPrivate : public QObject
{
    Q_OBJECT
public:
    KSartoClientRequestProxyPrivate();
    ~KSartoClientRequestProxyPrivate() override;

    // The channel's request id, empty when there is no channel.
    QString asyncCall(const QString &method, QGenericArgument argument, QObject *receiver,
                      const QString &slot);
    void ensureChannel();

signals:
    void sigDyxEntryConfigChanged();

private:
    bool m_initialised = false;
    std::unique_ptr<KSartoClientModule> m_module;
    ksarto::KSartoRequestChannel *m_channel = nullptr;
    std::function<void()> m_notify;
};
