#pragma once
// One request to accept agreements through the cloud-service kit; answers once with rpcComplete, then
// deletes itself.
#include "knimbekmetatypes.h"
#include <QObject>
#include <QString>
#include <memory>

namespace KSartoNimbek
{

class KSartoNimbekCallbackWrapper;

class KNimbekAgreeProtocolHandler : public QObject
{
    Q_OBJECT
public:
    // agreementIds: the ids joined by ",".
    explicit KNimbekAgreeProtocolHandler(const QString &agreementIds);
    ~KNimbekAgreeProtocolHandler() override;

    bool start();

    struct Reply {
        int qNetworkError = 0;
        bool isSuccess = false;
        QString resultMsg;
        bool decoded = false; // the result struct was read; errMsg is only meaningful then
        QString errMsg;
    };
    // The result rule: what a reply envelope answers.
    static Reply evaluateReply(const nimbekapi::NimbekApiResult &result);

signals:
    void rpcComplete(int qNetworkError, bool isSuccess, const QString &resultMsg,
                     const QString &agreementIds);

public slots:
    void onCallbackResult(const nimbekapi::NimbekApiResult &result);

private:
    const QString m_agreementIds;
    std::shared_ptr<KSartoNimbekCallbackWrapper> m_callback;
};

} // namespace KSartoNimbek
