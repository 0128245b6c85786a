/*
 * Puts two questions to the add-in's manager, in two rounds with the cloud kit's state changed in
 * between. ask() sends both requests; the answers come back to the two slots, which print them and
 * call answered(). That counts the answers down and, once both are in, either changes the kit's
 * state and asks again or emits finished(). So the scene ends with the last answer of the second
 * round, not with run().
 */
#include "gatescene.h"
#include "demohost.h"
#include "host/hostfunctions.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/nimbekstub.h"
#include "tests/support/nimbekkit.h"

using nimbekkit::kit;

namespace
{
const char *yesNo(bool on)
{
    return on ? "yes" : "no";
}
} // namespace

void GateScene::run(DemoHost *host)
{
    m_host = host;
    if (!host->cloudKitReady()) {
        emit finished();
        return;
    }
    // Kept in a variable because constData() points into it and both kit calls below use that
    // pointer.
    const QByteArray user = host->userId().toUtf8();
    nimbekkit::publishAiAgreements(kit());
    kit().setAccepted(user.constData(), "");
    kit().setCertification(user.constData(), R"({"certification":0})");
    host->print(
        QStringLiteral("-- the cloud kit knows agreements 201 and 202; none accepted, not certified"));
    ask();
}

void GateScene::ask()
{
    ++m_round;
    // Set before the requests go out, so an answer delivered during the call is counted too. The
    // answer slots are passed as text, so renaming one means changing its string here.
    m_pending = 2;
    QString acceptedId;
    QString certifiedId;
    QMetaObject::invokeMethod(m_host->manager(), "queryIsAcceptedProtocol", Q_RETURN_ARG(QString, acceptedId),
                              Q_ARG(QString, QStringLiteral("zel_ai_service")), Q_ARG(QObject *, this),
                              Q_ARG(QString, QStringLiteral("onAcceptedAnswer")), Q_ARG(bool, false));
    QMetaObject::invokeMethod(m_host->manager(), "queryUserCertification", Q_RETURN_ARG(QString, certifiedId),
                              Q_ARG(QObject *, this), Q_ARG(QString, QStringLiteral("onCertifiedAnswer")),
                              Q_ARG(bool, false));
    m_host->print(QStringLiteral("queryIsAcceptedProtocol -> request %1").arg(acceptedId));
    m_host->print(QStringLiteral("queryUserCertification -> request %1").arg(certifiedId));
}

void GateScene::onAcceptedAnswer(const QString &requestId, bool isSuccess, bool accepted)
{
    m_host->print(QStringLiteral("answer %1: isSuccess %2, agreements accepted %3")
                      .arg(requestId, yesNo(isSuccess), yesNo(accepted)));
    answered();
}

void GateScene::onCertifiedAnswer(const QString &requestId, bool isSuccess, bool certified)
{
    m_host->print(QStringLiteral("answer %1: isSuccess %2, certified %3")
                      .arg(requestId, yesNo(isSuccess), yesNo(certified)));
    answered();
}

void GateScene::answered()
{
    // In round 1 the first answer takes m_pending from 2 to 1 and returns; the second reaches 0
    // and starts round 2, which sets it to 2 again. The order of the two answers does not matter.
    if (--m_pending > 0)
        return;
    if (m_round == 1) {
        const QByteArray user = m_host->userId().toUtf8();
        kit().setAccepted(user.constData(), "201,202");
        kit().setCertification(user.constData(), R"({"certification":1})");
        m_host->print(
            QStringLiteral("-- the user accepts both agreements and passes real-name certification"));
        ask();
        return;
    }
    emit finished();
}
