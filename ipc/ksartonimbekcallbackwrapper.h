#pragma once
// Receives one reply of the cloud-service kit, on whatever thread the kit answers, and hands the decoded
// envelope to its waiting request handler on the handler's thread, skipping a handler that has gone.
#include "ipc/wire/inimbekapicallback.h"
#include "ipc/wire/nimbekwiretypes.h"
#include "module/kanswerchannel.h"
#include <QObject>
#include <atomic>
#include <memory>

namespace KSartoNimbek
{

class KSartoNimbekCallbackWrapper : public QObject, public INimbekApiCallback<QByteArray>
{
    Q_OBJECT
public:
    // Create on the receiver's thread.
    KSartoNimbekCallbackWrapper(QObject *receiver, const char *slot);
    ~KSartoNimbekCallbackWrapper() override;

    // The owning reference a handler holds; the last release deletes the wrapper, at once on its own thread,
    // else later there (or with the kit proxy that is its parent, once the kit is released).
    static std::shared_ptr<KSartoNimbekCallbackWrapper> create(QObject *receiver, const char *slot);
    bool isReleased() const { return m_released; }

    bool flag() const override { return m_flag; }
    // Only the first call is delivered: a kit that calls back twice still answers its handler once.
    void onCompleted(const QByteArray &reply) override;
    // Answers the handler with failureEnvelope(), on this object's thread, unless an answer has been given;
    // a reply of the kit after it is skipped. False when the answer had been given.
    bool answerFailure();

    // A reply naming no user is anybody's; otherwise it must name the signed-in user, in any letter case.
    static bool isForSignedInUser(const QString &loginUserId, const QString &replyUserId);
    // What a handler receives for a reply it cannot use: a failure that no handler takes for success.
    static nimbekapi::NimbekApiResult failureEnvelope();

private:
    KAnswerChannel m_receiver;
    const QByteArray m_slot;
    const bool m_flag = false;
    // Set when the handler lets go: a reply already on its way then has nobody to reach either.
    std::atomic<bool> m_released{false};
    // Taken by the first answer, from the kit's thread or from this object's.
    std::atomic<bool> m_answered{false};
};

} // namespace KSartoNimbek
