#pragma once
// The can-use request of the personal AI service: one client, reused for every access check, posting the
// check's params with the client's identity and answering with one of its two signals.
#include "module/ktimedrequest.h"
#include <QString>
#include <QVariantMap>

class PrivilegeAuthRequest : public KTimedRequest
{
    Q_OBJECT
public:
    explicit PrivilegeAuthRequest(QObject *parent = nullptr);

    void sendPrivilegeRequest(const QString &requestId, const QVariantMap &params);

signals:
    void sigPrivilegeAuthFinished(bool aiAvailable, bool isPostAuth, QString url, QVariantMap data);
    void sigPrivilegeAuthError(int code, QString msg);

public slots:
    void onFinished(QNetworkReply *reply) override;
    void onRequestTimeout() override;

private:
    // A request that cannot be sent still ends its check: its failure comes from the event loop, unless
    // another request or an abort came first.
    void failToSend(const QString &text);
};
