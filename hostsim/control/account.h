#pragma once
// Control API of the simulated account SDK.
#include "hostsimglobal.h"
#include <QList>
#include <QString>

class QThread;

namespace hostsim
{

// Accounts by client id ("ktaskpanelsarto" for the assistant, "" for the suite's own).
HOSTSIM_API void setAccount(const QString &clientId, bool loggedIn, const QString &userId = QString(),
                            const QString &sessionId = QString());
HOSTSIM_API void removeAccount(const QString &clientId);
// The token of the signer's last "X-Sim-Signature" header (besides "X-Sim-Signed", the signing user's id).
HOSTSIM_API QString lastSignatureToken();
// Both accounts at once, then the login-change notification.
HOSTSIM_API void signIn(const QString &userId, const QString &sessionId);
HOSTSIM_API void signOut();
// The account SDK's login-change notification (a real signal: receivers see a sender).
HOSTSIM_API void notifyLoginChanged();
HOSTSIM_API int loginChangeReceiverCount();
// The threads the account SDK and its accounts were called on since the last reset or clear, each once.
HOSTSIM_API QList<QThread *> accountCallThreads();
HOSTSIM_API void clearAccountCallThreads();

} // namespace hostsim
