#pragma once
// The bus between real processes: a local socket that carries each delivered broadcast, in the form it was
// delivered, and plain notes for a test and its helper process.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QLocalServer;
class QLocalSocket;

class SimBusLink : public QObject
{
public:
    explicit SimBusLink(QObject *parent);
    ~SimBusLink() override;

    bool listen(const QString &name);
    bool connectTo(const QString &name, int timeoutMs);
    int peerCount() const;
    void sendBroadcast(const QVariant &payload, bool asText);
    void sendNote(const QString &note);
    // Writes what is still buffered, then closes every connection.
    void close();

    QStringList notes;

private:
    void adopt(QLocalSocket *socket);
    void readFrames(QLocalSocket *socket);
    void send(const QByteArray &frame);

    QLocalServer *m_server = nullptr;
    QList<QPointer<QLocalSocket>> m_sockets;
};
