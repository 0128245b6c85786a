/*
 * Carries one kit reply from the thread it arrives on to the handler's slot. onCompleted claims
 * the single answer, decodes the bytes and posts the rest to the wrapper's own thread, where the
 * reply's user is compared with the signed-in one before the envelope goes to the answer channel.
 * answerFailure competes for the same claim, so whichever comes first decides what the handler
 * gets.
 */
#include "ksartonimbekcallbackwrapper.h"
#include "ipc/wire/nimbekcodec.h"
#include "knimbekmetatypes.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QThread>

namespace KSartoNimbek
{

KSartoNimbekCallbackWrapper::KSartoNimbekCallbackWrapper(QObject *receiver, const char *slot)
    : m_receiver(receiver, QString::fromLatin1(slot)), m_slot(slot)
{
    registerNimbekMetaTypes();
}

KSartoNimbekCallbackWrapper::~KSartoNimbekCallbackWrapper() = default;

std::shared_ptr<KSartoNimbekCallbackWrapper> KSartoNimbekCallbackWrapper::create(QObject *receiver,
                                                                                 const char *slot)
{
    return std::shared_ptr<KSartoNimbekCallbackWrapper>(new KSartoNimbekCallbackWrapper(receiver, slot),
                                                        [](KSartoNimbekCallbackWrapper *w) {
                                                            // Set before either way of deletion, so that a
                                                            // delivery running ahead of a deferred delete sees
                                                            // it and stops.
                                                            w->m_released = true;
                                                            // At once on its own thread, so that an unload
                                                            // finds no deferred delete into its code.
                                                            if (w->thread() == QThread::currentThread())
                                                                delete w;
                                                            else
                                                                w->deleteLater();
                                                        });
}

bool KSartoNimbekCallbackWrapper::isForSignedInUser(const QString &loginUserId, const QString &replyUserId)
{
    return replyUserId.isEmpty() || replyUserId.compare(loginUserId, Qt::CaseInsensitive) == 0;
}

nimbekapi::NimbekApiResult KSartoNimbekCallbackWrapper::failureEnvelope()
{
    nimbekapi::NimbekApiResult envelope;
    envelope.resultState = -1;
    return envelope;
}

bool KSartoNimbekCallbackWrapper::answerFailure()
{
    // The exchange sets the flag and returns its old value in one step, so of two threads arriving
    // together just one goes on.
    if (m_answered.exchange(true))
        return false;
    m_receiver.answer(failureEnvelope());
    return true;
}

void KSartoNimbekCallbackWrapper::onCompleted(const QByteArray &reply)
{
    if (m_answered.exchange(true))
        return;
    nimbekapi::NimbekApiResult envelope;
    // A failed decode can leave fields it had already read, so the envelope is replaced whole.
    if (!nimbek::decodeProtocol(reply, envelope))
        envelope = failureEnvelope();

    // The kit may answer on a thread of its own. Everything that touches the handler or the account runs on
    // this object's thread; should the handler release the wrapper first, the posted call goes with it.
    QMetaObject::invokeMethod(
        this,
        [this, envelope] {
            if (m_released)
                return;
            // Read at delivery, not when the reply came in, so an account switch made while the
            // call was queued is noticed.
            const QString loginUserId = KSartoEntryUtil::currentUserId();
            const QString replyUserId = KSartoEntryUtil::stdStringToQString(envelope.userId);
            if (!isForSignedInUser(loginUserId, replyUserId)) {
                SARTO_INFO(QStringLiteral("account has changed, method:%1, loginUserId:%2, userId:%3")
                               .arg(QString::fromLatin1(m_slot), loginUserId, replyUserId));
                // The handler still gets an answer, but none of the other account's data.
                m_receiver.answer(failureEnvelope());
                return;
            }
            m_receiver.answer(envelope);
        },
        Qt::QueuedConnection);
}

} // namespace KSartoNimbek
