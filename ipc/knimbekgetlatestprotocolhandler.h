#pragma once
// One query through the cloud-service kit for the latest agreements by name; answers once with rpcComplete,
// then deletes itself.
#include "knimbekmetatypes.h"
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <memory>

namespace KSartoNimbek
{

class KSartoNimbekCallbackWrapper;

class KNimbekGetLatestProtocolHandler : public QObject
{
    Q_OBJECT
public:
    KNimbekGetLatestProtocolHandler();
    ~KNimbekGetLatestProtocolHandler() override;

    // names: the agreement names joined by ",".
    bool start(const QString &names);

    struct Reply {
        int qNetworkError = 0;
        bool isSuccess = false;
        QList<QVariantMap> agreements;
        bool decoded = false; // the result struct was read; jsonValue is only meaningful then
        QString jsonValue;
    };
    // The result rule: what a reply envelope answers.
    static Reply evaluateReply(const nimbekapi::NimbekApiResult &result);

signals:
    void rpcComplete(int qNetworkError, bool isSuccess, const QList<QVariantMap> &agreements);

public slots:
    void onCallbackResult(const nimbekapi::NimbekApiResult &result);

private:
    std::shared_ptr<KSartoNimbekCallbackWrapper> m_callback;
};

} // namespace KSartoNimbek
