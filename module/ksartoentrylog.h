#pragma once
// The module's one log function and the macros that supply the calling function's qualified name.
#include <QString>

enum class KLogLevel { Info, Warning, Error };

extern const char *const kModuleName; // "ksartoentrylite"

// "func: %1, %2: %3" under the module tag.
void sartoLog(const char *prettyFunction, KLogLevel level, const QString &message);
// The same line in two steps, for a long message built once into its final text: the line's head with room
// for messageSize more characters, to which the caller appends the message, then the write.
QString sartoLogLineHead(const char *prettyFunction, KLogLevel level, int messageSize);
void sartoLogWriteLine(KLogLevel level, const QString &line);
// A fixed text as it stands, at level info, under a tag.
void sartoLogPlain(const QString &tag, const QString &text);
// "Ns::Class::method" out of a compiler's pretty function name.
QString sartoQualifiedName(const char *prettyFunction);

#define SARTO_INFO(msg) sartoLog(__PRETTY_FUNCTION__, KLogLevel::Info, (msg))
#define SARTO_WARNING(msg) sartoLog(__PRETTY_FUNCTION__, KLogLevel::Warning, (msg))
#define SARTO_ERROR(msg) sartoLog(__PRETTY_FUNCTION__, KLogLevel::Error, (msg))

// The warning "not available in this build", under the name of the operation that only answers that.
void sartoLogNotAvailable(const char *prettyFunction);
#define SARTO_NOT_AVAILABLE() sartoLogNotAvailable(__PRETTY_FUNCTION__)
