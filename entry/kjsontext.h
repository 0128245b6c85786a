#pragma once
// A string's JSON text written in place, as the host's JSON writer writes it: the load writes every id into
// its log lines and its cache text, too often to build a JSON document each time.
#include <QString>

namespace KJsonText
{
// Whether the text holds a character that the writer escapes, or a surrogate, whose text only the host's
// writer gives.
bool needsWriter(const QString &text);
// Appends the quoted JSON text of the string; only text that needs escaping goes through the host's writer.
void appendJsonString(QString &out, const QString &text);
} // namespace KJsonText
