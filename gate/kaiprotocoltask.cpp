#include "kaiprotocoltask.h"
#include "../ipc/knimbekgetacceptedprotocolhandler.h"
#include "../ipc/knimbekgetlatestprotocolhandler.h"
#include "../ipc/knimbekgetusercertificationinfohandler.h"
#include "../ipc/knimbekmetatypes.h"
#include "../module/ksartoentrylog.h"

namespace
{
// Nothing to ask: no wanted agreement, or a wanted agreement whose id is still unknown.
constexpr int kNothingToAsk = 9999;

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

bool hasAllProtocolIds(const QMap<QString, QString> &protocols)
{
    for (const QString &id : protocols) {
        if (id.isEmpty())
            return false;
    }
    return true;
}

KAIProtocolTask::KAIProtocolTask(QObject *parent) : QObject(parent) {}

KAIProtocolTask::~KAIProtocolTask() = default;

void KAIProtocolTask::start(const QMap<QString, QString> &protocols)
{
    m_requestedProtocols = protocols;
    for (auto it = protocols.begin(); it != protocols.end(); ++it)
        SARTO_INFO(QStringLiteral("name: %1, id: %2").arg(it.key(), it.value()));
    if (hasAllProtocolIds(protocols))
        queryAccepted();
    else
        queryLatest();
}

void KAIProtocolTask::queryLatest()
{
    if (m_requestedProtocols.isEmpty()) {
        emit sigComplete(kNothingToAsk, false);
        return;
    }
    auto *handler = new KSartoNimbek::KNimbekGetLatestProtocolHandler;
    handler->setParent(this);
    connect(handler, &KSartoNimbek::KNimbekGetLatestProtocolHandler::rpcComplete, this,
            &KAIProtocolTask::onRpcComplete);
    handler->start(m_requestedProtocols.keys().join(QLatin1Char(',')));
}

void KAIProtocolTask::queryAccepted()
{
    if (m_requestedProtocols.isEmpty() || !hasAllProtocolIds(m_requestedProtocols)) {
        emit sigComplete(kNothingToAsk, false);
        return;
    }
    auto *handler = new KSartoNimbek::KNimbekGetAcceptedProtocolHandler;
    handler->setParent(this);
    connect(handler, &KSartoNimbek::KNimbekGetAcceptedProtocolHandler::rpcComplete, this,
            &KAIProtocolTask::onGetAcceptedProtocolRpcComplete);
    handler->start(m_requestedProtocols.values().join(QLatin1Char(',')));
}

void KAIProtocolTask::onRpcComplete(int err, bool isSuccess, QList<QVariantMap> agreements)
{
    SARTO_INFO(QStringLiteral("err: %1, isSuccess: %2, m_isOnlyQueryProtocol: %3")
                   .arg(QString::number(err), flag(isSuccess), flag(m_isOnlyQueryProtocol)));
    if (!isSuccess) {
        emit sigComplete(err, isSuccess);
        return;
    }
    foldInAgreements(agreements);
    if (!m_isOnlyQueryProtocol) {
        queryAccepted();
        return;
    }
    // A wanted agreement the answer did not name has no id: that is no success, in this mode either.
    if (!hasAllProtocolIds(m_requestedProtocols)) {
        emit sigComplete(kNothingToAsk, false);
        return;
    }
    emit sigComplete(err, isSuccess);
}

void KAIProtocolTask::foldInAgreements(const QList<QVariantMap> &agreements)
{
    for (const QVariantMap &record : agreements) {
        const QString name = record.value(QStringLiteral("name")).toString().toLower();
        const QString id = record.value(QStringLiteral("id")).toString();
        QVariantMap info = record;
        info.remove(QStringLiteral("name"));
        m_protocolInfos.insert(name, info);
        if (name.isEmpty() || id.isEmpty())
            continue;
        m_latestProtocols.insert(name, id);
        if (m_requestedProtocols.contains(name))
            m_requestedProtocols[name] = id;
    }
}

void KAIProtocolTask::onGetAcceptedProtocolRpcComplete(int err, bool isSuccess, QStringList ids)
{
    SARTO_INFO(QStringLiteral("err: %1, isSuccess: %2").arg(QString::number(err), flag(isSuccess)));
    m_acceptedIds = ids;
    // Counted, not compared: the service answers only with ids out of those asked for.
    m_isAccepted = m_acceptedIds.size() == m_requestedProtocols.size();
    m_isAcceptedAnswerSuccess = isSuccess;
    emit sigComplete(err, isSuccess);
}

void KAIProtocolTask::queryUserCertification()
{
    SARTO_INFO(QString());
    KSartoNimbek::registerNimbekMetaTypes();
    auto *handler = new KSartoNimbek::KNimbekGetUserCertificationInfoHandler;
    handler->setParent(this);
    connect(handler, &KSartoNimbek::KNimbekGetUserCertificationInfoHandler::sigUserCertificationInfoComplete,
            this, &KAIProtocolTask::onUserCertificationInfoComplete);
    handler->start();
}

void KAIProtocolTask::onUserCertificationInfoComplete(int kNetworkError, int qNetworkError, bool isSuccess,
                                                      Json::Value info)
{
    SARTO_INFO(QStringLiteral("isSuccess: %1, kNetworkError: %2, qNetworkError: %3")
                   .arg(flag(isSuccess), QString::number(kNetworkError), QString::number(qNetworkError)));
    emit sigUserCertificationInfoComplete(kNetworkError, qNetworkError, isSuccess, info);
}
