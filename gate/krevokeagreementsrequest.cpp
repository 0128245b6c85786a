/*
 * Sends one revocation as a bodiless DELETE and turns either ending, a finished reply or a
 * time-out, into the same signal, so the listener needs one path for both.
 */
#include "krevokeagreementsrequest.h"
#include <QNetworkRequest>

KRevokeAgreementsRequest::KRevokeAgreementsRequest(int timeoutMs, const QString &requestId,
                                                   const KAnswerChannel &channel, const QString &userId,
                                                   QObject *parent)
    : KTimedRequest(timeoutMs, parent), m_requestId(requestId), m_channel(channel), m_userId(userId)
{
}

void KRevokeAgreementsRequest::start(const QNetworkRequest &request)
{
    startRequest(request, QByteArray("DELETE"), QByteArray());
}

void KRevokeAgreementsRequest::onFinished(QNetworkReply *reply)
{
    const ReplyResult result = readReply(reply);
    // Whatever body was read goes along even with an error, so the listener can still pass on what
    // it says.
    emit sigRevokeFinished(result.error != QNetworkReply::NoError, result.body);
}

void KRevokeAgreementsRequest::onRequestTimeout()
{
    // The reply was aborted: it answers as an aborted reply reads, without a body.
    emit sigRevokeFinished(true, QByteArray());
}
