#pragma once
// Control API of the simulated account SDK.
#include "hostsimglobal.h"
#include <QList>
#include <QString>
#include <QVariantMap>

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

// How the account SDK's next logins end: the result text, whether the suite's account (and the assistant's)
// is signed in afterwards, and when the callback runs: from the event loop, inside login, or only at
// endHeldLogin.
enum class LoginTiming { Later, Inside, Held };
struct LoginScript {
    QString result = QStringLiteral("ok");
    bool signsIn = true;
    LoginTiming timing = LoginTiming::Later;
};
HOSTSIM_API void scriptLogin(const LoginScript &script);
// The maps login was called with, oldest first; "callbackTask" is recorded as the name of the type it
// carried (empty when it carried none).
HOSTSIM_API QList<QVariantMap> loginCalls();
HOSTSIM_API int heldLoginCount();
// Ends the oldest held login as scripted; false when none is held. A callback whose type its library took
// back (the library was unloaded) is not run.
HOSTSIM_API bool endHeldLogin();

} // namespace hostsim
