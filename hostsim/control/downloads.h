#pragma once
// Control API of the simulated download service: outcomes scripted per URL, and every task's parameters.
#include "hostsimglobal.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace hostsim
{

struct DownloadScript {
    enum Outcome { Bytes, Error, Held };
    Outcome outcome = Error;
    QByteArray bytes; // Bytes: written to the save path, its folder made first
    QString errorMessage = QStringLiteral("not found"); // Error: the error record's message
    int delayMs = 0;    // the report comes from the event loop after this delay
    bool twice = false; // the report is sent twice
};

struct DownloadRequest {
    qint64 id;
    QString url;
    QString savePath;
    int operation;
    bool ssl;
    int priority;
};

// Unscripted URLs end with the default script: an error "not found".
HOSTSIM_API void scriptDownload(const QString &url, const DownloadScript &script);
HOSTSIM_API QList<DownloadRequest> downloadRequests();
// The tasks run so far (a task created but never run is not among them).
HOSTSIM_API QStringList runDownloadUrls();
// Held downloads end now as if they had succeeded with their bytes, for every task object still alive.
HOSTSIM_API void releaseHeldDownloads();
// Withheld: TesselMgr::getDefault gives null.
HOSTSIM_API void setDownloadServiceAvailable(bool available);

} // namespace hostsim
