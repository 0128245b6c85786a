#pragma once
// The AI API server's privilege request: one client, reused for every server check, posting the check's
// params with the client's identity and answering with exactly one of its two signals.
#include "module/ktimedrequest.h"
#include <QString>
#include <QVariantMap>

class KCheckAIServerRequest : public KTimedRequest
{
    Q_OBJECT
public:
    explicit KCheckAIServerRequest(QObject *parent = nullptr);

    void sendAIServerRequest(const QString &requestId, const QVariantMap &params);

    // The "X-Client-Component" value: a "comp" holding a control character would add header lines.
    static QByteArray componentHeader(const QVariantMap &params);

signals:
    void sigCheckAIServerFinished(bool aiAvailable, QString url, QVariantMap result);
    void sigCheckAIServerError(QString message, bool fallBack);

public slots:
    void onFinished(QNetworkReply *reply) override;
    void onRequestTimeOut();

private:
    void onRequestTimeout() override { onRequestTimeOut(); }
    // A request that cannot be sent still ends its check, from the event loop, unless another request or an
    // abort came first.
    void failToSend(const QString &text);
    // False, with error set, for params the bounded conversion refuses.
    static bool buildBody(const QVariantMap &params, QByteArray *out, QString *error);
    static const QJsonObject &buildVesperExt();
};
