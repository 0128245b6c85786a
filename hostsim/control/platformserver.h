#pragma once
// Control API of the simulated AI platform: a real HTTP server on 127.0.0.1 (port from the system) with
// scripted answers per method and path, and a record of every request it was sent. It lives in its own
// library (hostsim_platform), since its HTTP library maps OpenSSL and the simulated host must not.
#include "hostsimglobal.h"
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace hostsim
{

using PlatformHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HOSTSIM_API PlatformAnswer {
    enum class Kind {
        Reply,              // status, headers and body
        CloseWithoutAnswer, // the connection closes before a byte of the answer
        CutBody,            // the full Content-Length is announced, cutBodyAt bytes of the body follow
        Raw,                // the bytes of raw as they are (status line, headers, body), then the close
    };
    Kind kind = Kind::Reply;
    int status = 200;
    // "${header:Name}" is replaced by that request header's value, "${body:member}" by that member of the
    // request's JSON body (text, JSON-escaped), so that each answer can carry its own request's values.
    QByteArray body;
    QByteArray contentType = "application/json";
    PlatformHeaders headers;
    int delayMs = 0;
    // Held answers wait until releasePlatformHeld() or the server's stop.
    bool hold = false;
    int cutBodyAt = 0;
    QByteArray raw;
    // After raw the connection stays open, sending nothing more, until the client closes it or the server
    // stops: a body that is still arriving.
    bool keepOpen = false;
    // How many requests this scripted answer serves (Qt sends a request again once after a close).
    int times = 1;

    static PlatformAnswer reply(int status, const QByteArray &body);
    static PlatformAnswer closed(int times = 1);
    static PlatformAnswer cut(const QByteArray &body, int cutBodyAt);
    static PlatformAnswer rawBytes(const QByteArray &raw, bool keepOpen = false);
};

struct HOSTSIM_API PlatformRequest {
    QByteArray method;
    QByteArray target; // path with query, as sent
    QByteArray path;
    PlatformHeaders headers; // in the order sent
    PlatformHeaders cookies; // from every Cookie header, in order
    QByteArray body;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerNames() const;
};

// Starts the server (a running one stays) and points the domain keys "quorelink" and "aiapichatserver" at
// it; false when it cannot listen. The reset of the simulated host stops it and forgets its script and
// record.
HOSTSIM_API bool startPlatformServer();
HOSTSIM_API void stopPlatformServer();
HOSTSIM_API bool platformServerRunning();
// "http://127.0.0.1:<port>", empty while stopped.
HOSTSIM_API QString platformOrigin();
// Another domain key served by the same server.
HOSTSIM_API void pointDomainAtPlatform(const QString &key);

// Scripted answers for (method, path) are used first in, first out; then the default; with neither, 404.
HOSTSIM_API void scriptPlatformAnswer(const QByteArray &method, const QByteArray &path,
                                      const PlatformAnswer &answer);
HOSTSIM_API void setPlatformDefault(const QByteArray &method, const QByteArray &path,
                                    const PlatformAnswer &answer);
HOSTSIM_API void clearPlatformScript();

HOSTSIM_API QList<PlatformRequest> platformRequests();
HOSTSIM_API int platformRequestCount();
HOSTSIM_API void clearPlatformRequests();

// Answers waiting on their hold; releasing lets them all go (count -1) or that many, oldest first.
HOSTSIM_API int platformHeldCount();
HOSTSIM_API void releasePlatformHeld(int count = -1);
// Answers still in their delay or hold: zero once every late answer has gone on its way.
HOSTSIM_API int platformWaitingCount();

} // namespace hostsim
