#include "cloudkitscene.h"
#include "../ipc/knimbekgetlatestprotocolhandler.h"
#include "demohost.h"
#include <QJsonDocument>
#include <QJsonObject>

// The manager has no front for this query yet, so the scene drives the module's handler itself; the handler
// reaches the stand-in kit the way it reaches the suite's.
void CloudKitScene::run(DemoHost *host)
{
    const QString names = QStringLiteral("zelaiagreement,zelaiprivacy");
    host->print(QStringLiteral("-- query: account.getLatestProtocolAgreement, names: %1").arg(names));
    auto *handler = new KSartoNimbek::KNimbekGetLatestProtocolHandler;
    connect(
        handler, &KSartoNimbek::KNimbekGetLatestProtocolHandler::rpcComplete, this,
        [this, host](int qNetworkError, bool isSuccess, const QList<QVariantMap> &agreements) {
            host->print(QStringLiteral("answer: isSuccess %1, qNetworkError %2, %3 agreement(s)")
                            .arg(isSuccess ? "true" : "false")
                            .arg(qNetworkError)
                            .arg(agreements.size()));
            for (const QVariantMap &agreement : agreements) {
                host->print(QStringLiteral("  %1").arg(QString::fromUtf8(
                    QJsonDocument(QJsonObject::fromVariantMap(agreement)).toJson(QJsonDocument::Compact))));
            }
            emit finished();
        });
    if (!handler->start(names))
        host->print(QStringLiteral("no cloud-kit proxy; the handler answers with a failure"));
}
