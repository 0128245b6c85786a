#pragma once
// The simulated AI platform's HTTP server. cpp-httplib parses, routes and writes; this class owns the
// sockets and the threads, so that it sees the bytes as sent (header order) and can close a connection
// without an answer.
#include "hostsim/control/platformserver.h"
#include <QMap>
#include <QQueue>
#include <atomic>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class SimPlatformServer : public httplib::Server
{
public:
    static SimPlatformServer &instance();
    ~SimPlatformServer() override;

    bool start();
    void stop();
    bool running() const { return m_listenFd >= 0; }
    int port() const { return m_port; }

    void script(const QByteArray &method, const QByteArray &path, const hostsim::PlatformAnswer &answer);
    void setDefault(const QByteArray &method, const QByteArray &path, const hostsim::PlatformAnswer &answer);
    void clearScript();
    QList<hostsim::PlatformRequest> requests();
    void clearRequests();
    int heldCount();
    int waitingCount();
    void releaseHeld(int count);
    void reset();

    // One accepted connection: its socket, the bytes read and not yet taken by a request, and whether
    // the answer is to be dropped.
    struct Connection {
        int fd = -1;
        QByteArray unread;
        bool dropWrites = false;
        bool closeAfter = false;
    };

private:
    SimPlatformServer();

    struct Route {
        QQueue<hostsim::PlatformAnswer> scripted;
        bool hasDefault = false;
        hostsim::PlatformAnswer fallback;
    };
    using RouteKey = QPair<QByteArray, QByteArray>;

    void acceptLoop();
    void serve(int fd);
    void handle(const httplib::Request &req, httplib::Response &res);
    hostsim::PlatformAnswer takeAnswer(const QByteArray &method, const QByteArray &path);
    // Waits up to ms (negative: until released); false when the server stopped meanwhile.
    void waitDelay(int ms);
    void waitForRelease();
    void writeRaw(Connection &c, const hostsim::PlatformAnswer &answer);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    int m_listenFd = -1;
    int m_port = 0;
    std::thread m_acceptThread;
    std::vector<std::thread> m_connectionThreads;
    std::set<int> m_openFds;
    QMap<RouteKey, Route> m_routes;
    QList<hostsim::PlatformRequest> m_requests;
    quint64 m_nextTicket = 0;
    quint64 m_releasedUpTo = 0;
    int m_held = 0;
    int m_waiting = 0; // answers in their delay or hold
};
