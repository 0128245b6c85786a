#pragma once
// One revocation on the wire: the timed DELETE of one caller, with what its answer needs (the caller's
// request id and channel, and the user it was asked for). Its owner, the agreement manager, answers.
#include "module/kanswerchannel.h"
#include "module/ktimedrequest.h"
#include <QString>

class KUserAgreementManager;

class KRevokeAgreementsRequest : public KTimedRequest
{
    Q_OBJECT
public:
    KRevokeAgreementsRequest(KUserAgreementManager *owner, int timeoutMs, const QString &requestId,
                             const KAnswerChannel &channel, const QString &userId);

    void start(const QNetworkRequest &request);

    QString requestId() const { return m_requestId; }
    const KAnswerChannel &channel() const { return m_channel; }
    QString userId() const { return m_userId; }

protected:
    void onFinished(QNetworkReply *reply) override;
    void onRequestTimeout() override;

private:
    KUserAgreementManager *const m_owner;
    const QString m_requestId;
    const KAnswerChannel m_channel;
    const QString m_userId;
};
