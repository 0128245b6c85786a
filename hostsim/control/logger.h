#pragma once
// Control API of the simulated host logger: the lines written, and the guard against logged session ids.
#include "hostsimglobal.h"
#include <QList>
#include <QString>
#include <functional>

namespace hostsim
{

struct LogLine {
    QString tag;
    QString level; // "info", "warning", "error"
    QString text;
};

HOSTSIM_API QList<LogLine> logLines();
HOSTSIM_API int countLogs(const QString &containing);
HOSTSIM_API void clearLogs();
// Off: lines are counted and checked for secrets but not kept (long benchmark and fuzz runs). Off after
// every reset when the environment sets HOSTSIM_LOG_COUNT_ONLY.
HOSTSIM_API void setLogRecording(bool on);
// Lines written since the last reset, recorded or not.
HOSTSIM_API int logLinesWritten();
// Called when a log line carries a session id; the default aborts the process.
HOSTSIM_API void setSecretLoggedHandler(std::function<void(const LogLine &)> handler);

} // namespace hostsim
