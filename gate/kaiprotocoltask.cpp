/*
 * Works as a chain of callbacks: a start function notes the signed-in user and launches a handler,
 * whose answer runs the next step or emits the completion signal. Missing ids take two requests,
 * names to ids and then ids to acceptance, while a full map goes straight to the second. Each
 * answer first passes checkUserChanged, so nothing of it is stored for another user. Results stay
 * in members for the getters and are not reset between runs, so one task serves one query.
 */
#include "kaiprotocoltask.h"
#include "ipc/knimbekgetacceptedprotocolhandler.h"
#include "ipc/knimbekgetlatestprotocolhandler.h"
#include "ipc/knimbekgetusercertificationinfohandler.h"
#include "ipc/knimbekmetatypes.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"

namespace
{
// Nothing to ask: no wanted agreement, or a wanted agreement whose id is still unknown.
constexpr int kNothingToAsk = 9999;
// The error codes of an answer taken back because the user changed, as for a reply the kit gave for another
// user.
constexpr int kUserChangedError = 0;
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

// With nothing to ask, sigComplete fires inside this call, so the receiver must be connected
// before it. An empty map takes that way: it passes hasAllProtocolIds, and queryAccepted then ends
// with 9999.
void KAIProtocolTask::start(const QMap<QString, QString> &protocols)
{
    m_requestedProtocols = protocols;
    m_userId = KSartoEntryUtil::currentUserId();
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
                   .arg(QString::number(err), KSartoEntryUtil::flagText(isSuccess),
                        KSartoEntryUtil::flagText(m_isOnlyQueryProtocol)));
    if (checkUserChanged()) {
        emit sigComplete(kUserChangedError, false);
        return;
    }
    if (!isSuccess) {
        emit sigComplete(err, isSuccess);
        return;
    }
    // Must come before queryAccepted, which builds its request from the ids filled in here. With
    // {a: ""} and a record giving a the id 7, "7" is sent; without that record a stays empty and
    // queryAccepted ends with 9999.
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
        // The info above is kept even for such a record, but an empty id must not overwrite a
        // known one. If a name comes twice, the last non-empty id wins.
        if (name.isEmpty() || id.isEmpty())
            continue;
        m_latestProtocols.insert(name, id);
        // Names that were not requested stay out of this map, since every id in it must be
        // accepted for isAccepted to hold.
        if (m_requestedProtocols.contains(name))
            m_requestedProtocols[name] = id;
    }
}

void KAIProtocolTask::onGetAcceptedProtocolRpcComplete(int err, bool isSuccess, QStringList ids)
{
    SARTO_INFO(QStringLiteral("err: %1, isSuccess: %2")
                   .arg(QString::number(err), KSartoEntryUtil::flagText(isSuccess)));
    if (checkUserChanged()) {
        emit sigComplete(kUserChangedError, false);
        return;
    }
    m_acceptedIds = ids;
    // Compared, not counted: an answer repeating one id or naming others must not pass the consent gate.
    m_isAccepted = !m_requestedProtocols.isEmpty();
    // With ids 1 and 2 wanted, an answer of 1,1 leaves 2 unmatched and gives false, while 2,1,9
    // gives true.
    for (const QString &id : qAsConst(m_requestedProtocols)) {
        if (!m_acceptedIds.contains(id))
            m_isAccepted = false;
    }
    // m_isAccepted is worked out even for a failed answer, so this flag tells whether it rests on
    // a successful one. Both are set before the signal because a directly connected receiver may
    // read them while it runs.
    m_isAcceptedAnswerSuccess = isSuccess;
    emit sigComplete(err, isSuccess);
}

void KAIProtocolTask::queryUserCertification()
{
    SARTO_INFO(QString());
    // start does not run on this path, so the user is noted here; otherwise checkUserChanged would
    // compare with an empty id and drop a signed-in user's answer.
    m_userId = KSartoEntryUtil::currentUserId();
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
                   .arg(KSartoEntryUtil::flagText(isSuccess), QString::number(kNetworkError),
                        QString::number(qNetworkError)));
    if (checkUserChanged()) {
        emit sigUserCertificationInfoComplete(kUserChangedError, kUserChangedError, false, Json::Value());
        return;
    }
    emit sigUserCertificationInfoComplete(kNetworkError, qNetworkError, isSuccess, info);
}

// A reply naming no user reaches whoever is signed in now; it still answers only the user who asked.
bool KAIProtocolTask::checkUserChanged()
{
    if (KSartoEntryUtil::currentUserId() == m_userId)
        return false;
    // Set before the caller emits its failure, so the receiver can tell this end by isUserChanged;
    // the error code 0 alone does not show it.
    m_isUserChanged = true;
    SARTO_INFO(QStringLiteral("account has changed, answer dropped"));
    return true;
}
