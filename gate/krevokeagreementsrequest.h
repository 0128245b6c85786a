#pragma once
// One revocation on the wire: the timed DELETE of one caller, with what its answer needs (the caller's
// request id and channel, and the user it was asked for). It ends with sigRevokeFinished; its owner answers.
#include "module/kanswerchannel.h"
#include "module/ktimedrequest.h"
#include <QByteArray>
#include <QString>

class KRevokeAgreementsRequest : public KTimedRequest
{
    Q_OBJECT
public:
    KRevokeAgreementsRequest(int timeoutMs, const QString &requestId, const KAnswerChannel &channel,
                             const QString &userId, QObject *parent = nullptr);

    void start(const QNetworkRequest &request);

    QString requestId() const { return m_requestId; }
    const KAnswerChannel &channel() const { return m_channel; }
    QString userId() const { return m_userId; }

signals:
    // Once per request: its reply, or its time-out as an aborted reply reads (an error, no body).
    void sigRevokeFinished(bool networkError, QByteArray body);

protected:
    void onFinished(QNetworkReply *reply) override;
    void onRequestTimeout() override;

private:
    const QString m_requestId;
    const KAnswerChannel m_channel;
    const QString m_userId;
};
