#include "simaccountsdk.h"
#include "hostsim/application/simapplication.h"
#include "hostsim/control/account.h"
#include "hostsim/simresetlist.h"
#include "simaccounts.h"
#include <QMutex>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUuid>

namespace
{
// Any thread may call in, so the record has a lock of its own and touches no other state.
QMutex g_callThreadsMutex;
QList<QThread *> g_callThreads;

// Lists a thread once, at its first call. The pointers serve as identities and keep no thread
// alive.
void recordCallThread()
{
    QMutexLocker lock(&g_callThreadsMutex);
    QThread *thread = QThread::currentThread();
    if (!g_callThreads.contains(thread))
        g_callThreads.append(thread);
}

const SimResetList::Entry joined(&hostsim::clearAccountCallThreads);

// The script is a copy taken at the call, so a later scriptLogin does not change a waiting login.
struct PendingLogin {
    QVariant task;
    hostsim::LoginScript script;
};

struct LoginState {
    hostsim::LoginScript script;
    QList<QVariantMap> calls;
    QList<PendingLogin> held;
};

LoginState &loginState()
{
    static LoginState state;
    return state;
}

// A user type whose name is gone was taken back by the library that registered it.
bool isTypeTakenBack(const QVariant &value)
{
    if (value.userType() < QMetaType::User)
        return false;
    const char *name = QMetaType::typeName(value.userType());
    return !name || !*name;
}

bool isCallbackTask(const QVariant &value)
{
    // Looked up by name on each call, since the type's registration can come and go. The
    // UnknownType test matters because an invalid QVariant has that same type id and would
    // otherwise match.
    const int id = QMetaType::type(pelisdk::kAccountCallbackTaskTypeName);
    return id != QMetaType::UnknownType && value.userType() == id;
}

// Destroying a value whose type was taken back would run the gone library's code: such values are kept.
void release(QVariant &value)
{
    if (isTypeTakenBack(value)) {
        // The list is allocated and never freed, so static destruction at exit does not destroy
        // the kept values either.
        static auto *kept = new QList<QVariant>;
        kept->append(value);
    }
    value = QVariant();
}

// The accounts change and the signal goes out before the callback runs, so the callback already
// reads the signed-in state. A result other than "ok" changes no account but is still passed to
// the callback.
void finishLogin(PendingLogin login)
{
    const bool ok = login.script.result == QLatin1String("ok");
    if (ok && login.script.signsIn) {
        hostsim::setAccount(QStringLiteral("ktaskpanelsarto"), true, QStringLiteral("login-user"),
                            QStringLiteral("login-session"));
        hostsim::setAccount(QString(), true, QStringLiteral("login-user"), QStringLiteral("login-session"));
        hostsim::notifyLoginChanged();
    }
    // The type check must precede the cast: constData() is untyped, and the type may have been
    // taken back while the login waited.
    if (isCallbackTask(login.task)) {
        const auto *task = static_cast<const pelisdk::AccountCallbackTask *>(login.task.constData());
        if (task->callback)
            task->callback({{QStringLiteral("result"), login.script.result}});
    }
    release(login.task);
}

void resetLogins()
{
    LoginState &state = loginState();
    state.script = {};
    state.calls.clear();
    // Held logins are dropped without calling back. Tasks go through release() first, because
    // clear() alone would destroy values of a type that is gone.
    for (PendingLogin &login : state.held)
        release(login.task);
    state.held.clear();
}

const SimResetList::Entry loginsJoined(&resetLogins);
} // namespace

namespace hostsim
{
QList<QThread *> accountCallThreads()
{
    QMutexLocker lock(&g_callThreadsMutex);
    return g_callThreads;
}

void clearAccountCallThreads()
{
    QMutexLocker lock(&g_callThreadsMutex);
    g_callThreads.clear();
}

void scriptLogin(const LoginScript &script)
{
    loginState().script = script;
}

QList<QVariantMap> loginCalls()
{
    return loginState().calls;
}

int heldLoginCount()
{
    return loginState().held.size();
}

bool endHeldLogin()
{
    LoginState &state = loginState();
    if (state.held.isEmpty())
        return false;
    // Oldest first. The entry leaves the list before its callback runs, so a callback may call
    // login() and append a new one.
    finishLogin(state.held.takeFirst());
    return true;
}
} // namespace hostsim

SimAccountSdk *SimAccountSdk::instance()
{
    static auto *sdk = new SimAccountSdk;
    return sdk;
}

HostUserInfo SimAccount::userInfo() const
{
    recordCallThread();
    const auto rec = SimAccounts::instance().record(m_clientId);
    return {rec.userId, rec.sessionId, QString()};
}

bool SimAccount::isLoggedIn() const
{
    recordCallThread();
    return SimAccounts::instance().record(m_clientId).loggedIn;
}

QString SimAccount::userId() const
{
    recordCallThread();
    return SimAccounts::instance().record(m_clientId).userId;
}

void SimAuthProvider::signRequest(QNetworkRequest &request, const QString &method, const QString &url)
{
    recordCallThread();
    Q_UNUSED(method)
    Q_UNUSED(url)
    const auto rec = SimAccounts::instance().record(QString());
    request.setRawHeader("X-Sim-Signed", rec.userId.toUtf8());
    // A secret like the session id: the logger stops a test that logs it.
    const QString token =
        QLatin1String(SimAccounts::kSignaturePrefix) + QUuid::createUuid().toString(QUuid::Id128);
    SimAccounts::instance().addSignatureToken(token);
    request.setRawHeader("X-Sim-Signature", token.toUtf8());
}

HostAccount *SimAccountSdk::getAccount(const QString &clientId)
{
    recordCallThread();
    // A removed client gives null, but its SimAccount stays in the map: pointers handed out
    // earlier remain valid and read a signed-out record.
    if (!SimAccounts::instance().contains(clientId))
        return nullptr;
    auto &slot = m_accounts[clientId];
    if (!slot)
        slot = std::make_unique<SimAccount>(clientId);
    return slot.get();
}

bool SimAccountSdk::login(const QVariantMap &params)
{
    recordCallThread();
    LoginState &state = loginState();
    const PendingLogin login{params.value(QStringLiteral("callbackTask")), state.script};
    QVariantMap call = params;
    // The recorded call holds the type's name in place of the task, so the log does not keep a
    // value whose type may go.
    call.insert(QStringLiteral("callbackTask"),
                isCallbackTask(login.task) ? QString::fromLatin1(pelisdk::kAccountCallbackTaskTypeName)
                                           : QString());
    state.calls.append(call);
    switch (login.script.timing) {
    case hostsim::LoginTiming::Inside:
        finishLogin(login);
        break;
    case hostsim::LoginTiming::Later:
        // With the SDK as context, the lambda runs from the event loop of the SDK's thread, not
        // inside this call.
        QTimer::singleShot(0, this, [login] { finishLogin(login); });
        break;
    case hostsim::LoginTiming::Held:
        state.held.append(login);
        break;
    }
    // True means the login was taken, not that it succeeded; the outcome travels through the
    // callback.
    return true;
}

bool SimAccountSdk::connectToLoginInfoChanged(const QString &clientName, QObject *receiver, const char *slot)
{
    recordCallThread();
    Q_UNUSED(clientName)
    if (!receiver || !slot)
        return false;
    return bool(QObject::connect(this, SIGNAL(loginInfoChanged()), receiver, slot));
}

HostAuthProvider *SimAccountSdk::getAuthProvider()
{
    recordCallThread();
    return SimApplication::instance().available(hostsim::Service::AuthProvider) ? &m_auth : nullptr;
}

void hostsim::notifyLoginChanged()
{
    SimAccountSdk::instance()->emitLoginChanged();
}

int hostsim::loginChangeReceiverCount()
{
    return SimAccountSdk::instance()->receiverCount();
}
