#pragma once
// Sends AI-server requests through the assistant client; the reply comes later to the receiver's slot as
// (QString requestId, ksarto::KSartoIpcResult).
#include <QJsonObject>
#include <QObject>

class KAIServerProtocolRequestBase;
class KSartoClientRequestProxyPrivate;

class KSartoClientRequestProxy : public QObject
{
    Q_OBJECT
public:
    explicit KSartoClientRequestProxy(QObject *parent = nullptr);
    ~KSartoClientRequestProxy() override;

    // The request id, empty when nothing was sent.
    QString asyncCall(const KAIServerProtocolRequestBase *request, const QJsonObject &ext, QObject *receiver,
                      const QString &slot);

private:
    KSartoClientRequestProxyPrivate *d;
};
