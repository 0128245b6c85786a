#include "simaccountsdk.h"
#include "hostsim/application/simapplication.h"
#include "hostsim/control/account.h"
#include "hostsim/simresetlist.h"
#include "simaccounts.h"
#include <QMutex>
#include <QNetworkRequest>
#include <QThread>
#include <QUuid>

namespace
{
// Any thread may call in, so the record has a lock of its own and touches no other state.
QMutex g_callThreadsMutex;
QList<QThread *> g_callThreads;

void recordCallThread()
{
    QMutexLocker lock(&g_callThreadsMutex);
    QThread *thread = QThread::currentThread();
    if (!g_callThreads.contains(thread))
        g_callThreads.append(thread);
}

const SimResetList::Entry joined(&hostsim::clearAccountCallThreads);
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
    const QString token = QStringLiteral("zsig") + QUuid::createUuid().toString(QUuid::Id128);
    SimAccounts::instance().addSignatureToken(token);
    request.setRawHeader("X-Sim-Signature", token.toUtf8());
}

HostAccount *SimAccountSdk::getAccount(const QString &clientId)
{
    recordCallThread();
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
    Q_UNUSED(params)
    return false;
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
