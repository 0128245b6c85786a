/*
 * Publishes the AI agreements to the kit, asks the manager whether one of them is accepted, then
 * prints the module log lines written since and the answer. The manager gets the name of the
 * answering slot as a string, so renaming onAnswer or changing its parameters breaks the reply
 * without a compile error. The scene ends in onAnswer, or at once when the kit is not loaded.
 */
#include "cloudkitscene.h"
#include "demohost.h"
#include "host/hostfunctions.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/nimbekstub.h"
#include "tests/support/nimbekkit.h"

void CloudKitScene::run(DemoHost *host)
{
    m_host = host;
    nimbekstub::Control &kit = nimbekkit::kit();
    if (!host->cloudKitReady()) {
        emit finished();
        return;
    }
    nimbekkit::publishAiAgreements(kit);
    host->print(QStringLiteral("-- the kit publishes zel_ai_service = 201, zel_ai_service_privacy = 202"));
    // Taken after publishing and before the query, so onAnswer starts at the first line logged
    // from here on.
    m_firstLog = hostsim::logLines().size();
    QString requestId;
    QMetaObject::invokeMethod(host->manager(), "queryIsAcceptedProtocol", Q_RETURN_ARG(QString, requestId),
                              Q_ARG(QString, QStringLiteral("zel_ai_service")), Q_ARG(QObject *, this),
                              Q_ARG(QString, QStringLiteral("onAnswer")), Q_ARG(bool, false));
    host->print(QStringLiteral("queryIsAcceptedProtocol -> request %1").arg(requestId));
}

void CloudKitScene::onAnswer(const QString &requestId, bool isSuccess, bool accepted)
{
    // The module's own log shows the latest-agreement request and its decoded answer.
    const QList<hostsim::LogLine> lines = hostsim::logLines();
    for (int i = m_firstLog; i < lines.size(); ++i) {
        const QString &text = lines.at(i).text;
        if (!text.contains(QLatin1String("LatestProtocol")) && !text.contains(QLatin1String("name: ")))
            continue;
        QString line = QStringLiteral("  module log: %1").arg(text);
        // Nothing follows the label, which is how an empty id shows in the log.
        if (text.endsWith(QLatin1String("id: ")))
            line += QStringLiteral("  <- id empty: the host asks by name; the kit's answer brings the id");
        m_host->print(line);
    }
    m_host->print(QStringLiteral("answer %1: isSuccess %2, accepted %3")
                      .arg(requestId, isSuccess ? "yes" : "no", accepted ? "yes" : "no"));
    emit finished();
}
