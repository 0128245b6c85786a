#pragma once
// One query through the cloud-service kit for the user's real-name certification record; answers once with
// sigUserCertificationInfoComplete, then deletes itself.
#include "knimbekmetatypes.h"
#include <QObject>
#include <json/value.h>
#include <memory>

namespace KSartoNimbek
{

class KSartoNimbekCallbackWrapper;

class KNimbekGetUserCertificationInfoHandler : public QObject
{
    Q_OBJECT
public:
    KNimbekGetUserCertificationInfoHandler();
    ~KNimbekGetUserCertificationInfoHandler() override;

    bool start();

    struct Reply {
        int kNetworkError = 0;
        int qNetworkError = 0;
        bool isSuccess = false;
        Json::Value data; // null unless the record parsed
        bool decoded = false;
    };
    // The result rule: what a reply envelope answers.
    static Reply evaluateReply(const nimbekapi::NimbekApiResult &result);

signals:
    void sigUserCertificationInfoComplete(int kNetworkError, int qNetworkError, bool isSuccess,
                                          Json::Value data);

public slots:
    void onCallbackResult(const nimbekapi::NimbekApiResult &result);

private:
    std::shared_ptr<KSartoNimbekCallbackWrapper> m_callback;
};

} // namespace KSartoNimbek
