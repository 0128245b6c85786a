#pragma once
// Signs agreements on the user's behalf: one agree request of the cloud kit whose answer reaches the
// receiver's slot onAgreeProtocolRpcComplete(int, bool, const QString &, const QString &) by name.
#include <QStringList>

class QObject;

// An empty list sends nothing and answers nothing. A list holding an empty id cannot accept the missing
// agreement: it sends nothing and answers the slot queued with (0, false, "", the joined ids).
void agreeProtocolIds(QObject *receiver, const QStringList &ids);
