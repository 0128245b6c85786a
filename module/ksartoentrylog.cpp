/*
 * Formats the module's log lines and passes them to the host's logger under one tag. sartoLog
 * builds the head from the compiler's function signature, appends the message and writes. A caller
 * with a long message takes the head and the write separately, so its text is built straight into
 * the reserved line.
 */
#include "ksartoentrylog.h"
#include "host/hostservices.h"

const char *const kModuleName = "ksartoentrylite";

QString sartoQualifiedName(const char *prettyFunction)
{
    const QString full = QString::fromLatin1(prettyFunction);
    int depth = 0;
    int end = full.size();
    // Finds the parameter list: the first '(' outside angle brackets, so that one inside template
    // arguments does not end the name early.
    for (int i = 0; i < full.size(); ++i) {
        const QChar c = full.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        else if (c == QLatin1Char('(') && depth == 0) {
            end = i;
            break;
        }
    }
    depth = 0;
    int start = 0;
    // Walks back from there to the separator after the return type. "void Ns::Class::method(int)"
    // has end 22 and start 5, giving "Ns::Class::method"; a constructor has no separator, and
    // start stays 0.
    for (int i = end - 1; i >= 0; --i) {
        const QChar c = full.at(i);
        if (c == QLatin1Char('>'))
            ++depth;
        else if (c == QLatin1Char('<'))
            --depth;
        else if ((c == QLatin1Char(' ') || c == QLatin1Char('*') || c == QLatin1Char('&')) && depth == 0) {
            start = i + 1;
            break;
        }
    }
    return full.mid(start, end - start);
}

QString sartoLogLineHead(const char *prettyFunction, KLogLevel level, int messageSize)
{
    const QLatin1String word(level == KLogLevel::Info      ? "info"
                             : level == KLogLevel::Warning ? "warning"
                                                           : "error");
    const QString name = sartoQualifiedName(prettyFunction);
    QString line;
    // The 10 counts the fixed pieces: "func: " is 6, ", " is 2 and ": " is 2. Change it together
    // with them.
    line.reserve(10 + name.size() + word.size() + messageSize);
    line.append(QLatin1String("func: ")).append(name).append(QLatin1String(", ")).append(word);
    line.append(QLatin1String(": "));
    return line;
}

void sartoLogWriteLine(KLogLevel level, const QString &line)
{
    static const QString tag = QString::fromLatin1(kModuleName);
    switch (level) {
    case KLogLevel::Info:
        HostLogger::writeInfo(tag, line);
        break;
    case KLogLevel::Warning:
        HostLogger::writeWarning(tag, line);
        break;
    case KLogLevel::Error:
        HostLogger::writeError(tag, line);
        break;
    }
}

void sartoLog(const char *prettyFunction, KLogLevel level, const QString &message)
{
    QString line = sartoLogLineHead(prettyFunction, level, message.size());
    line.append(message);
    sartoLogWriteLine(level, line);
}

void sartoLogPlain(const QString &tag, const QString &text)
{
    HostLogger::writeInfo(tag, text);
}

void sartoLogNotAvailable(const char *prettyFunction)
{
    sartoLog(prettyFunction, KLogLevel::Warning, QStringLiteral("not available in this build"));
}
