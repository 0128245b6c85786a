#include "simplatformserver.h"
#include "hostsim/control/domains.h"
#include "hostsim/simresetlist.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using hostsim::PlatformAnswer;
using hostsim::PlatformHeaders;
using hostsim::PlatformRequest;

namespace
{
const SimResetList::Entry joined([] { SimPlatformServer::instance().reset(); });

// The httplib handler receives just the request and response; serve() sets this pointer so that
// handle(), which runs on the same thread, can reach the connection's raw bytes and close flags.
thread_local SimPlatformServer::Connection *t_connection = nullptr;

// How long a connection thread sleeps in poll before it looks at the stop flag again.
constexpr int kPollSliceMs = 50;
constexpr int kIoTimeoutMs = 5000;

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r;
    // A signal restarts the wait with the full timeout. A hang-up or socket error also makes poll
    // return 1, so true does not prove that there is data.
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

void peerOf(int fd, bool remote, std::string &ip, int &port)
{
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    const int r = remote ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len)
                         : ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    if (r != 0)
        return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text));
    ip = text;
    port = ntohs(addr.sin_port);
}

// A blocking socket as cpp-httplib's stream; what it reads is kept for the request record.
class SimSocketStream : public httplib::Stream
{
public:
    explicit SimSocketStream(SimPlatformServer::Connection &connection) : m_c(connection) {}

    bool is_readable() const override { return waitFor(m_c.fd, POLLIN, kIoTimeoutMs); }
    bool is_writable() const override { return !m_c.dropWrites && waitFor(m_c.fd, POLLOUT, kIoTimeoutMs); }
    ssize_t read(char *ptr, size_t size) override
    {
        if (!is_readable())
            return -1;
        const ssize_t n = ::recv(m_c.fd, ptr, size, 0);
        if (n > 0)
            m_c.unread.append(ptr, int(n));
        // Qt writes a request's head and body apart and holds the body until the head is acknowledged;
        // a delayed acknowledgement here would make every request wait for the kernel's ACK timer (40 ms).
        // The kernel leaves quick-ACK mode again on its own, so it is asked for after every read.
        const int one = 1;
        ::setsockopt(m_c.fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof(one));
        return n;
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        if (m_c.dropWrites)
            return -1;
        return ::send(m_c.fd, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override { peerOf(m_c.fd, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { peerOf(m_c.fd, false, ip, port); }
    socket_t socket() const override { return m_c.fd; }

private:
    SimPlatformServer::Connection &m_c;
};

// The head of the first request in the bytes read, as sent; the request's bytes leave the buffer.
PlatformHeaders takeHead(SimPlatformServer::Connection &c, int bodySize)
{
    PlatformHeaders headers;
    const int end = c.unread.indexOf("\r\n\r\n");
    if (end < 0)
        return headers;
    const QList<QByteArray> lines = c.unread.left(end).split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const int colon = line.indexOf(':');
        if (colon > 0)
            headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // Removes the head, the 4 bytes of the blank line and the body, so that the next request on a
    // kept-alive connection starts at the front: with end = 120 and a body of 30, 154 bytes go.
    // qMin covers a buffer that holds fewer.
    c.unread.remove(0, qMin(c.unread.size(), end + 4 + bodySize));
    return headers;
}

// Splits at the first '=' only: "a=1; b; c=x=y" gives (a, 1), (b, empty) and (c, x=y). Order and
// duplicates are kept, over several Cookie headers too.
PlatformHeaders cookiesOf(const PlatformHeaders &headers)
{
    PlatformHeaders cookies;
    for (const auto &header : headers) {
        if (header.first.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : header.second.split(';')) {
            const QByteArray pair = part.trimmed();
            if (pair.isEmpty())
                continue;
            const int eq = pair.indexOf('=');
            cookies.append(eq < 0 ? qMakePair(pair, QByteArray())
                                  : qMakePair(pair.left(eq), pair.mid(eq + 1)));
        }
    }
    return cookies;
}

// Lets QJsonDocument do the escaping by wrapping the text in a one-element array, then drops two
// bytes at each end: a"b becomes ["a\"b"], 8 bytes, of which the middle 4, a\"b, remain.
QByteArray jsonEscaped(const QString &text)
{
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return quoted.mid(2, quoted.size() - 4); // without ["…"]
}

// Fills ${header:Name} and ${body:key} from the request, JSON-escaped so that the answer can place
// them inside quotes. With the request body {"id":7}, "${body:id}" becomes "7". A missing header
// or key gives empty text, an unknown reference is copied unchanged, and inserted text is not
// scanned again.
QByteArray echoed(const QByteArray &body, const PlatformRequest &req)
{
    if (!body.contains("${"))
        return body;
    const QJsonObject json = QJsonDocument::fromJson(req.body).object();
    QByteArray out;
    int from = 0;
    for (;;) {
        const int open = body.indexOf("${", from);
        const int close = open < 0 ? -1 : body.indexOf('}', open);
        if (close < 0) {
            out += body.mid(from);
            return out;
        }
        out += body.mid(from, open - from);
        const QByteArray ref = body.mid(open + 2, close - open - 2);
        if (ref.startsWith("header:")) {
            out += jsonEscaped(QString::fromUtf8(req.header(ref.mid(7))));
        } else if (ref.startsWith("body:")) {
            const QJsonValue value = json.value(QString::fromUtf8(ref.mid(5)));
            out += jsonEscaped(value.isString() ? value.toString() : value.toVariant().toString());
        } else {
            out += body.mid(open, close - open + 1);
        }
        from = close + 1;
    }
}
} // namespace

SimPlatformServer &SimPlatformServer::instance()
{
    static SimPlatformServer server;
    return server;
}

SimPlatformServer::SimPlatformServer()
{
    const Handler handler = [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); };
    // A catch-all pattern leaves the choice to takeAnswer(), which matches method and path
    // exactly.
    const std::string any = ".*";
    Get(any, handler);
    Post(any, handler);
    Put(any, handler);
    Patch(any, handler);
    Delete(any, handler);
    Options(any, handler);
}

SimPlatformServer::~SimPlatformServer()
{
    // Destroying a std::thread that is still joinable ends the program, so the threads are joined
    // first.
    stop();
}

// A second call while running changes nothing. start() and stop() change m_listenFd and m_port
// without m_mutex, so they must not run at the same time.
bool SimPlatformServer::start()
{
    if (running())
        return true;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The module reads some origins once per process: a restarted server takes its last port where it can.
    static int lastPort = 0;
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    addr.sin_port = htons(quint16(lastPort));
    // The first start goes straight to port 0, where the system picks a free port; later starts
    // fall back to that if the old port is taken. getsockname() then tells the real number.
    if (lastPort == 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        addr.sin_port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
            ::close(fd);
            return false;
        }
    }
    socklen_t len = sizeof(addr);
    if (::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return false;
    }
    m_port = ntohs(addr.sin_port);
    lastPort = m_port;
    m_listenFd = fd;
    // cpp-httplib takes an invalid listening socket for a server going down and then writes no body.
    svr_sock_ = fd;
    // The flag is cleared and m_listenFd set before the thread exists, since acceptLoop() reads
    // both at once.
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    hostsim::setDomainUrl(QStringLiteral("quorelink"), hostsim::platformOrigin());
    hostsim::setDomainUrl(QStringLiteral("aiapichatserver"), hostsim::platformOrigin());
    return true;
}

void SimPlatformServer::stop()
{
    if (!running())
        return;
    {
        // Changing the flag under the mutex means a handler cannot test its wait condition and
        // then sleep through the notify. The shutdown wakes threads blocked on a socket; serve()
        // still does the closing.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_wake.notify_all();
    // Joined with the mutex free, because acceptLoop() and the end of serve() both take it.
    m_acceptThread.join();
    // The accept thread has ended: no connection thread is added any more.
    for (std::thread &t : m_connectionThreads)
        t.join();
    m_connectionThreads.clear();
    svr_sock_ = INVALID_SOCKET;
    ::close(m_listenFd);
    m_listenFd = -1;
    m_port = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = 0;
    // Old tickets count as released. Otherwise, with ticket 5 held at the stop, the first
    // releaseHeld(1) after a restart would be spent on 5 and leave the new ticket 6 waiting.
    m_releasedUpTo = m_nextTicket;
}

void SimPlatformServer::acceptLoop()
{
    while (!m_stopping) {
        if (!waitFor(m_listenFd, POLLIN, kPollSliceMs))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // An answer goes out as headers, then body: without this, the client's delayed ACK holds the body.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openFds.insert(fd);
        m_connectionThreads.emplace_back([this, fd] { serve(fd); });
    }
}

void SimPlatformServer::serve(int fd)
{
    Connection connection;
    connection.fd = fd;
    t_connection = &connection;
    SimSocketStream stream(connection);
    for (;;) {
        bool readable = false;
        while (!m_stopping && !(readable = waitFor(fd, POLLIN, kPollSliceMs))) {
        }
        char byte;
        // Peeking leaves the byte for httplib to parse; a result of 0 means the client has closed,
        // so process_request() is not run on an ended connection.
        if (!readable || m_stopping || ::recv(fd, &byte, 1, MSG_PEEK) <= 0)
            break;
        bool closed = false;
        const bool ok = process_request(stream, false, closed, [](httplib::Request &) {});
        if (!ok || closed || connection.closeAfter)
            break;
    }
    t_connection = nullptr;
    // Erase and close belong under one lock: stop() walks m_openFds, and a number closed but still
    // listed could already belong to another socket.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openFds.erase(fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// The caller must hold m_mutex. Scripted answers come first, in order, then the default, then 404.
// An answer with times = 2 is returned by the first call, leaving 1, and by the second, which
// brings it to 0 and removes it. A value of 0 or less still serves once.
PlatformAnswer SimPlatformServer::takeAnswer(const QByteArray &method, const QByteArray &path)
{
    auto it = m_routes.find({method, path});
    if (it == m_routes.end())
        return PlatformAnswer::reply(404, QByteArray());
    Route &route = it.value();
    if (!route.scripted.isEmpty()) {
        const PlatformAnswer answer = route.scripted.head();
        if (--route.scripted.head().times <= 0)
            route.scripted.dequeue();
        return answer;
    }
    return route.hasDefault ? route.fallback : PlatformAnswer::reply(404, QByteArray());
}

void SimPlatformServer::waitDelay(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return bool(m_stopping); });
}

// Tickets are numbered in order of arrival and released in that order. With m_releasedUpTo = 1 and
// tickets 1 and 2 waiting, releaseHeld(1) raises it to 2: ticket 1 goes on and ticket 2 still
// waits.
void SimPlatformServer::waitForRelease()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const quint64 ticket = m_nextTicket++;
    ++m_held;
    m_wake.wait(lock, [this, ticket] { return m_stopping || ticket < m_releasedUpTo; });
    --m_held;
}

void SimPlatformServer::handle(const httplib::Request &req, httplib::Response &res)
{
    Connection &c = *t_connection;
    PlatformRequest record;
    record.method = QByteArray::fromStdString(req.method);
    record.target = QByteArray::fromStdString(req.target);
    record.path = QByteArray::fromStdString(req.path);
    record.body = QByteArray::fromStdString(req.body);
    record.headers = takeHead(c, record.body.size());
    record.cookies = cookiesOf(record.headers);
    PlatformAnswer answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.append(record);
        answer = takeAnswer(record.method, record.path);
    }
    const bool waits = answer.delayMs > 0 || answer.hold;
    if (waits) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_waiting;
    }
    if (answer.delayMs > 0)
        waitDelay(answer.delayMs);
    if (answer.hold)
        waitForRelease();
    if (waits) {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_waiting;
    }
    if (answer.kind == PlatformAnswer::Kind::CloseWithoutAnswer || answer.kind == PlatformAnswer::Kind::Raw ||
        m_stopping) {
        if (answer.kind == PlatformAnswer::Kind::Raw && !m_stopping)
            writeRaw(c, answer);
        c.dropWrites = true;
        c.closeAfter = true;
        res.status = 200;
        return;
    }
    res.status = answer.status;
    for (const auto &header : qAsConst(answer.headers))
        res.set_header(header.first.toStdString(), header.second.toStdString());
    const auto body = std::make_shared<std::string>(echoed(answer.body, record).toStdString());
    if (answer.kind == PlatformAnswer::Kind::CutBody) {
        c.closeAfter = true;
        const size_t cut = size_t(qBound(0, answer.cutBodyAt, int(body->size())));
        res.set_content_provider(body->size(), answer.contentType.toStdString(),
                                 [body, cut](size_t offset, size_t length, httplib::DataSink &sink) {
                                     if (offset >= cut)
                                         return false;
                                     sink.write(body->data() + offset, std::min(length, cut - offset));
                                     return true;
                                 });
        return;
    }
    res.set_content(*body, answer.contentType.toStdString());
}

void SimPlatformServer::writeRaw(Connection &c, const PlatformAnswer &answer)
{
    const QByteArray &raw = answer.raw;
    for (int sent = 0; sent < raw.size();) {
        const ssize_t n = ::send(c.fd, raw.constData() + sent, size_t(raw.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the client has gone
        sent += int(n);
    }
    if (!answer.keepOpen)
        return;
    // Until the client closes its end (a read gives 0 or fails) or the server stops; what it sends meanwhile
    // is dropped.
    char buffer[512];
    while (!m_stopping) {
        if (waitFor(c.fd, POLLIN, kPollSliceMs) && ::recv(c.fd, buffer, sizeof(buffer), 0) <= 0)
            return;
    }
}

void SimPlatformServer::script(const QByteArray &method, const QByteArray &path, const PlatformAnswer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[{method, path}].scripted.enqueue(answer);
}

void SimPlatformServer::setDefault(const QByteArray &method, const QByteArray &path,
                                   const PlatformAnswer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces an earlier default and leaves queued answers in place, which still go first.
    Route &route = m_routes[{method, path}];
    route.hasDefault = true;
    route.fallback = answer;
}

void SimPlatformServer::clearScript()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.clear();
}

QList<PlatformRequest> SimPlatformServer::requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void SimPlatformServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

int SimPlatformServer::heldCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

int SimPlatformServer::waitingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

// A negative count releases every ticket handed out so far. The cap at m_nextTicket keeps a
// surplus from releasing later requests in advance: with 2 held, releaseHeld(5) frees 2 and the
// next one waits.
void SimPlatformServer::releaseHeld(int count)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_releasedUpTo = count < 0 ? m_nextTicket : qMin(m_nextTicket, m_releasedUpTo + quint64(count));
    }
    m_wake.notify_all();
}

void SimPlatformServer::reset()
{
    // Stopping first ends the connection threads, which could otherwise add records after the
    // clearing.
    stop();
    clearScript();
    clearRequests();
}

namespace hostsim
{

PlatformAnswer PlatformAnswer::reply(int status, const QByteArray &body)
{
    PlatformAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

PlatformAnswer PlatformAnswer::closed(int times)
{
    PlatformAnswer answer;
    answer.kind = Kind::CloseWithoutAnswer;
    answer.times = times;
    return answer;
}

PlatformAnswer PlatformAnswer::cut(const QByteArray &body, int cutBodyAt)
{
    PlatformAnswer answer;
    answer.kind = Kind::CutBody;
    answer.body = body;
    answer.cutBodyAt = cutBodyAt;
    return answer;
}

PlatformAnswer PlatformAnswer::rawBytes(const QByteArray &raw, bool keepOpen)
{
    PlatformAnswer answer;
    answer.kind = Kind::Raw;
    answer.raw = raw;
    answer.keepOpen = keepOpen;
    return answer;
}

bool PlatformRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The first match wins, whatever its case. An absent header and an empty one look the same here;
// hasHeader() tells them apart.
QByteArray PlatformRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QList<QByteArray> PlatformRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &header : headers)
        names.append(header.first);
    return names;
}

bool startPlatformServer()
{
    return SimPlatformServer::instance().start();
}

void stopPlatformServer()
{
    SimPlatformServer::instance().stop();
}

bool platformServerRunning()
{
    return SimPlatformServer::instance().running();
}

QString platformOrigin()
{
    const int port = SimPlatformServer::instance().port();
    // Port 0 means the server is not running, which gives an empty origin.
    return port ? QStringLiteral("http://127.0.0.1:%1").arg(port) : QString();
}

void pointDomainAtPlatform(const QString &key)
{
    setDomainUrl(key, platformOrigin());
}

void scriptPlatformAnswer(const QByteArray &method, const QByteArray &path, const PlatformAnswer &answer)
{
    SimPlatformServer::instance().script(method, path, answer);
}

void setPlatformDefault(const QByteArray &method, const QByteArray &path, const PlatformAnswer &answer)
{
    SimPlatformServer::instance().setDefault(method, path, answer);
}

void clearPlatformScript()
{
    SimPlatformServer::instance().clearScript();
}

QList<PlatformRequest> platformRequests()
{
    return SimPlatformServer::instance().requests();
}

int platformRequestCount()
{
    return SimPlatformServer::instance().requests().size();
}

void clearPlatformRequests()
{
    SimPlatformServer::instance().clearRequests();
}

int platformHeldCount()
{
    return SimPlatformServer::instance().heldCount();
}

int platformWaitingCount()
{
    return SimPlatformServer::instance().waitingCount();
}

void releasePlatformHeld(int count)
{
    SimPlatformServer::instance().releaseHeld(count);
}

} // namespace hostsim
