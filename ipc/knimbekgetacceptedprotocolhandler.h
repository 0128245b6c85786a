#pragma once
// One query through the cloud-service kit for the agreements the user has accepted; answers once with
// rpcComplete, then deletes itself.
#include "knimbekmetatypes.h"
#include <QObject>
#include <QStringList>
#include <memory>

namespace KSartoNimbek
{

class KSartoNimbekCallbackWrapper;

class KNimbekGetAcceptedProtocolHandler : public QObject
{
    Q_OBJECT
public:
    KNimbekGetAcceptedProtocolHandler();
    ~KNimbekGetAcceptedProtocolHandler() override;

    // agreementIds: the ids joined by ",".
    bool start(const QString &agreementIds);

    struct Reply {
        int qNetworkError = 0;
        bool isSuccess = false;
        QStringList acceptedIds;
        QString jsonValue;
    };
    // The result rule: what a reply envelope answers.
    static Reply evaluateReply(const nimbekapi::NimbekApiResult &result);

signals:
    void rpcComplete(int qNetworkError, bool isSuccess, const QStringList &acceptedIds);

public slots:
    void onCallbackResult(const nimbekapi::NimbekApiResult &result);

private:
    std::shared_ptr<KSartoNimbekCallbackWrapper> m_callback;
};

} // namespace KSartoNimbek
