// Agreements asked for by pages and by the reminder: reading the latest records and signing them. Each
// signing carries its own caller and user, so that overlapping signings answer their own callers.
#include "ksartoentryaitips.h"
#include "gate/kagreeprotocol.h"
#include "gate/kaiprotocoltask.h"
#include "gate/kusercertificationmanager.h"
#include "kagreeprotocolanswer.h"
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
    QMap<QString, QString> protocols{{QStringLiteral("zel_ai_service"), QString()},
                                     {QStringLiteral("zel_ai_service_privacy"), QString()}};
    const QMap<QString, QString> known = KUserCertificationManager::instance()->protocolNameToId();
    for (auto it = protocols.begin(); it != protocols.end(); ++it)
        it.value() = known.value(it.key());
    // The reminder's own signing answers nobody.
    const SignBinding binding{nullptr, QString(), signedInUserId()};
    if (hasAllProtocolIds(protocols)) {
        agreeFor(binding, protocols.values());
        return;
    }
    startQueryOnlyTask(
        protocols, [this, binding](KAIProtocolTask *task) { onSignPrivacyAgreementComplete(task, binding); });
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

void KSartoEntryAiTips::onSignPrivacyAgreementComplete(KAIProtocolTask *task, const SignBinding &binding)
{
    task->deleteLater();
    const QStringList ids = task->requestedProtocols().values();
    // Nothing to sign still answers: the signer would otherwise wait for ever.
    if (ids.isEmpty()) {
        onAgreeProtocolRpcComplete(binding, 0, false, QString(), QString());
        return;
    }
    agreeFor(binding, ids);
}

void KSartoEntryAiTips::agreeFor(const SignBinding &binding, const QStringList &ids)
{
    // A child: an unload while the kit signs takes it along, and the answer reaches nobody.
    auto *answer = new KAgreeProtocolAnswer(this);
    connect(answer, &KAgreeProtocolAnswer::sigAnswered, this,
            [this, binding](int err, bool isSuccess, const QString &errorResult, const QString &protoIds) {
                onAgreeProtocolRpcComplete(binding, err, isSuccess, errorResult, protoIds);
            });
    agreeProtocolIds(answer, ids);
}

void KSartoEntryAiTips::onAgreeProtocolRpcComplete(const SignBinding &binding, int err, bool isSuccess,
                                                   const QString &errorResult, const QString &protoIds)
{
    SARTO_INFO(
        QStringLiteral("KSartoEntryAiTips::onAgreeProtocolRpcComplete err:%1 isSuccess:%2 errorReuslt:%3 "
                       "protoIDs:%4")
            .arg(err)
            .arg(KSartoEntryUtil::flagText(isSuccess), errorResult, protoIds));
    // Signed for a user no longer signed in: not the signed-in one's answer.
    const bool sameUser = signedInUserId() == binding.userId;
    if (sameUser) {
        m_protocolStatus = 2;
        m_isAcceptedProtocol = isSuccess;
    }
    if (binding.receiver && !binding.slotName.isEmpty())
        KAnswerChannel(binding.receiver, binding.slotName).answer(isSuccess && sameUser);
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
    const SignBinding binding{receiver, slotName, signedInUserId()};
    startQueryOnlyTask(namesWithoutIds(names), [this, binding](KAIProtocolTask *task) {
        onSignPrivacyAgreementComplete(task, binding);
    });
}
