/*
 * Funnels the three host logging functions into one shared store, which counts each line, keeps it
 * if recording is on and then checks its text for a session id. The hostsim functions read and
 * change that same store.
 */
#include "simlogger.h"
#include "host/hostservices.h"
#include "hostsim/account/simaccounts.h"
#include "hostsim/simresetlist.h"
#include <cstdio>
#include <cstdlib>

namespace
{
const SimResetList::Entry joined([] { SimLogger::instance().reset(); });
}

// Benchmark runs set HOSTSIM_LOG_COUNT_ONLY, so that programs that log for minutes need no switch of their
// own.
bool SimLogger::recordsByDefault()
{
    // Only the presence of the variable counts: set to 0 or to nothing, it still turns recording
    // off.
    return !qEnvironmentVariableIsSet("HOSTSIM_LOG_COUNT_ONLY");
}

SimLogger &SimLogger::instance()
{
    static SimLogger logger;
    return logger;
}

void SimLogger::write(const QString &level, const QString &tag, const QString &text)
{
    hostsim::LogLine line{tag, level, text};
    ++written;
    if (recording)
        lines.append(line);
    // Unrecorded lines are checked too, so turning recording off does not turn this check off.
    if (!SimAccounts::instance().carriesSessionId(text))
        return;
    if (secretHandler) {
        secretHandler(line);
    } else {
        // The message names level and tag but leaves out the text, which holds the id.
        std::fprintf(stderr, "hostsim: a %s log line of tag %s carries a session id\n", qPrintable(level),
                     qPrintable(tag));
        std::abort();
    }
}

void SimLogger::reset()
{
    // Dropping the handler brings back the abort, and recording returns to what the environment
    // says, not simply to true.
    lines.clear();
    secretHandler = nullptr;
    recording = recordsByDefault();
    written = 0;
}

void HostLogger::writeInfo(const QString &tag, const QString &text)
{
    SimLogger::instance().write(QStringLiteral("info"), tag, text);
}

void HostLogger::writeWarning(const QString &tag, const QString &text)
{
    SimLogger::instance().write(QStringLiteral("warning"), tag, text);
}

void HostLogger::writeError(const QString &tag, const QString &text)
{
    SimLogger::instance().write(QStringLiteral("error"), tag, text);
}

namespace hostsim
{

QList<LogLine> logLines()
{
    return SimLogger::instance().lines;
}

int countLogs(const QString &containing)
{
    int n = 0;
    for (const LogLine &line : qAsConst(SimLogger::instance().lines))
        n += line.text.contains(containing) ? 1 : 0;
    return n;
}

void clearLogs()
{
    // Leaves the written count alone, so logLinesWritten goes on counting across a clear.
    SimLogger::instance().lines.clear();
}

void setLogRecording(bool on)
{
    SimLogger::instance().recording = on;
}

int logLinesWritten()
{
    return SimLogger::instance().written;
}

void setSecretLoggedHandler(std::function<void(const LogLine &)> handler)
{
    SimLogger::instance().secretHandler = std::move(handler);
}

} // namespace hostsim
