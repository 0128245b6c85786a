/*
 * Carries broadcasts and notes between processes as frames on local sockets. Accepted and outgoing
 * connections both end in adopt, after which the two ends behave alike and a link may have several
 * peers. Outgoing frames go to each connected peer; incoming broadcasts go to the bus and incoming
 * notes are kept in the notes list. Both ends fix the same stream version, which keeps the layout
 * equal.
 */
#include "simbuslink.h"
#include "simbus.h"
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <functional>

namespace
{
enum Frame : quint8 { Broadcast = 1, Note = 2 };

// Gives the kind byte followed by the fields; send then adds a length in front. The note "hi"
// takes 1 byte for the kind, 4 for the string's length and 4 for its UTF-16 text, so the length
// sent is 9.
QByteArray frame(Frame kind, const std::function<void(QDataStream &)> &body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << quint8(kind);
    body(out);
    return bytes;
}
} // namespace

SimBusLink::SimBusLink(QObject *parent) : QObject(parent) {}

SimBusLink::~SimBusLink()
{
    close();
}

bool SimBusLink::listen(const QString &name)
{
    // The server stays set even if listening fails, so a further attempt needs close first.
    if (m_server)
        return false;
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            adopt(socket);
    });
    return m_server->listen(name);
}

bool SimBusLink::connectTo(const QString &name, int timeoutMs)
{
    auto *socket = new QLocalSocket(this);
    socket->connectToServer(name);
    // Blocks for up to timeoutMs; on failure the socket is deleted and the link is left unchanged.
    if (!socket->waitForConnected(timeoutMs)) {
        delete socket;
        return false;
    }
    adopt(socket);
    return true;
}

int SimBusLink::peerCount() const
{
    int count = 0;
    // Sockets that have gone remain in the list as null pointers until close, so its size is not
    // the peer count.
    for (const QPointer<QLocalSocket> &socket : m_sockets)
        count += socket && socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
    return count;
}

void SimBusLink::adopt(QLocalSocket *socket)
{
    // A socket from the server starts as the server's child; from here the link owns both sorts.
    socket->setParent(this);
    m_sockets.append(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Frames that came with the connection, before readyRead was connected.
    if (socket->bytesAvailable() > 0)
        readFrames(socket);
}

void SimBusLink::readFrames(QLocalSocket *socket)
{
    for (;;) {
        QDataStream in(socket);
        in.setVersion(QDataStream::Qt_5_15);
        // One signal may bring several frames or part of one. An incomplete frame is rolled back
        // and its bytes stay in the socket until more arrive.
        in.startTransaction();
        QByteArray bytes;
        in >> bytes;
        if (!in.commitTransaction())
            return;
        // Parsing a separate copy confines a short or odd body to its own frame; an unknown kind
        // is skipped whole.
        QDataStream body(bytes);
        body.setVersion(QDataStream::Qt_5_15);
        quint8 kind = 0;
        body >> kind;
        if (kind == Broadcast) {
            bool asText = false;
            QVariant payload;
            body >> asText >> payload;
            if (body.status() == QDataStream::Ok)
                SimBus::instance().deliverHere(payload, asText);
        } else if (kind == Note) {
            QString note;
            body >> note;
            if (body.status() == QDataStream::Ok)
                notes.append(note);
        }
    }
}

void SimBusLink::send(const QByteArray &bytes)
{
    for (const QPointer<QLocalSocket> &socket : qAsConst(m_sockets)) {
        if (!socket || socket->state() != QLocalSocket::ConnectedState)
            continue;
        QDataStream out(socket.data());
        out.setVersion(QDataStream::Qt_5_15);
        out << bytes;
    }
}

void SimBusLink::sendBroadcast(const QVariant &payload, bool asText)
{
    send(frame(Broadcast, [&](QDataStream &out) { out << asText << payload; }));
}

void SimBusLink::sendNote(const QString &note)
{
    send(frame(Note, [&](QDataStream &out) { out << note; }));
}

void SimBusLink::close()
{
    for (const QPointer<QLocalSocket> &socket : qAsConst(m_sockets)) {
        if (!socket)
            continue;
        socket->flush();
        // Cuts the socket's connections to this link, so that no more frames are read while it
        // closes, possibly from the destructor.
        socket->disconnect(this);
        socket->disconnectFromServer();
        // Gives buffered data up to a second to leave, since deleting the socket would discard it.
        if (socket->state() != QLocalSocket::UnconnectedState)
            socket->waitForDisconnected(1000);
        delete socket.data();
    }
    m_sockets.clear();
    delete m_server;
    m_server = nullptr;
}
