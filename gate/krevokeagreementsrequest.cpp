/*
 * Sends one revocation as a DELETE and brings both of its endings, a reply or a time-out, to the
 * same manager method. That method schedules this object's deletion, so neither ending does
 * anything after the call.
 */
#include "krevokeagreementsrequest.h"
#include "kuseragreementmanager.h"
#include <QNetworkRequest>

KRevokeAgreementsRequest::KRevokeAgreementsRequest(KUserAgreementManager *owner, int timeoutMs,
                                                   const QString &requestId, const KAnswerChannel &channel,
                                                   const QString &userId)
    : KTimedRequest(timeoutMs, owner), m_owner(owner), m_requestId(requestId), m_channel(channel),
      m_userId(userId)
{
}

void KRevokeAgreementsRequest::start(const QNetworkRequest &request)
{
    startRequest(request, QByteArray("DELETE"), QByteArray());
}

void KRevokeAgreementsRequest::onFinished(QNetworkReply *reply)
{
    const ReplyResult result = readReply(reply);
    m_owner->onRevokeUserAgreementsReply(this, result.error != QNetworkReply::NoError, result.body);
}

// The error flag together with the empty body makes evaluate() choose NoData, so a time-out can
// never set the revoked flag.
void KRevokeAgreementsRequest::onRequestTimeout()
{
    // The reply was aborted: it answers as an aborted reply reads, without a body.
    m_owner->onRevokeUserAgreementsReply(this, true, QByteArray());
}
