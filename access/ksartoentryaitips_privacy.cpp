// Agreements asked for by pages and by the reminder: reading the latest records and signing them.
#include "ksartoentryaitips.h"
#include "gate/kagreeprotocol.h"
#include "gate/kaiprotocoltask.h"
#include "gate/kusercertificationmanager.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"

namespace
{
QMap<QString, QString> namesWithoutIds(const QStringList &names)
{
    QMap<QString, QString> protocols;
    for (const QString &name : names)
        protocols.insert(name, QString());
    return protocols;
}
} // namespace

void KSartoEntryAiTips::requestAgreePrivacy()
{
    m_signUserId = signedInUserId();
    QMap<QString, QString> protocols{{QStringLiteral("zel_ai_service"), QString()},
                                     {QStringLiteral("zel_ai_service_privacy"), QString()}};
    const QMap<QString, QString> known = KUserCertificationManager::instance()->protocolNameToId();
    for (auto it = protocols.begin(); it != protocols.end(); ++it)
        it.value() = known.value(it.key());
    if (hasAllProtocolIds(protocols)) {
        agreeProtocolIds(this, protocols.values());
        return;
    }
    startQueryOnlyTask(protocols, [this](KAIProtocolTask *task) { onSignPrivacyAgreementComplete(task); });
}

void KSartoEntryAiTips::startQueryOnlyTask(const QMap<QString, QString> &protocols,
                                           const std::function<void(KAIProtocolTask *)> &completion)
{
    // A child: an unload in the middle of the query takes it along.
    auto *task = new KAIProtocolTask(this);
    task->setOnlyQueryProtocol(true);
    connect(task, &KAIProtocolTask::sigComplete, this, [task, completion] { completion(task); });
    task->start(protocols);
}

void KSartoEntryAiTips::onSignPrivacyAgreementComplete(KAIProtocolTask *task)
{
    task->deleteLater();
    const QStringList ids = task->requestedProtocols().values();
    // Nothing to sign still answers: the signer would otherwise wait for ever.
    if (ids.isEmpty()) {
        onAgreeProtocolRpcComplete(0, false, QString(), QString());
        return;
    }
    agreeProtocolIds(this, ids);
}

void KSartoEntryAiTips::onAgreeProtocolRpcComplete(int err, bool isSuccess, const QString &errorResult,
                                                   const QString &protoIds)
{
    SARTO_INFO(
        QStringLiteral("KSartoEntryAiTips::onAgreeProtocolRpcComplete err:%1 isSuccess:%2 errorReuslt:%3 "
                       "protoIDs:%4")
            .arg(err)
            .arg(KSartoEntryUtil::flagText(isSuccess), errorResult, protoIds));
    if (signedInUserId() == m_signUserId) {
        m_protocolStatus = 2;
        m_isAcceptedProtocol = isSuccess;
    }
    if (m_signReceiver && !m_signSlotName.isEmpty()) {
        KAnswerChannel(m_signReceiver, m_signSlotName).answer(isSuccess);
        m_signReceiver = nullptr;
        m_signSlotName.clear();
    }
}

void KSartoEntryAiTips::getPrivacyAgreement(const QStringList &names, QObject *receiver,
                                            const QString &slotName)
{
    const QPointer<QObject> guarded(receiver);
    startQueryOnlyTask(namesWithoutIds(names), [this, guarded, slotName](KAIProtocolTask *task) {
        onGetPrivacyAgreementComplete(task, guarded, slotName);
    });
}

void KSartoEntryAiTips::onGetPrivacyAgreementComplete(KAIProtocolTask *task,
                                                      const QPointer<QObject> &receiver,
                                                      const QString &slotName)
{
    if (receiver)
        KAnswerChannel(receiver, slotName).answer(task->protocolInfos());
    task->deleteLater();
}

void KSartoEntryAiTips::signPrivacyAgreement(const QStringList &names, QObject *receiver,
                                             const QString &slotName)
{
    m_signReceiver = receiver;
    m_signSlotName = slotName;
    m_signUserId = signedInUserId();
    startQueryOnlyTask(namesWithoutIds(names),
                       [this](KAIProtocolTask *task) { onSignPrivacyAgreementComplete(task); });
}
