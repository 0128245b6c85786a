/*
 * Forwards the first completion call as sigAnswered, with the flag raised beforehand so that a
 * repeat during the emission is dropped, then queues its own deletion.
 */
#include "kagreeprotocolanswer.h"

KAgreeProtocolAnswer::KAgreeProtocolAnswer(QObject *parent) : QObject(parent) {}

void KAgreeProtocolAnswer::onAgreeProtocolRpcComplete(int err, bool isSuccess, const QString &errorResult,
                                                      const QString &protoIds)
{
    // A kit that answers twice is heard once.
    if (m_answered)
        return;
    m_answered = true;
    emit sigAnswered(err, isSuccess, errorResult, protoIds);
    deleteLater();
}
