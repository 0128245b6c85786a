/*
 * Answers account questions from the records in HostSimState, looked up by client id at each call,
 * so a changed record shows through account objects already handed out.
 */
#include "simaccountsdk.h"
#include "hostsimstate.h"
#include <QNetworkRequest>

HostUserInfo SimAccount::userInfo() const
{
    const auto rec = HostSimState::instance().accounts.value(m_clientId);
    return {rec.userId, rec.sessionId, QString()};
}

bool SimAccount::isLoggedIn() const
{
    return HostSimState::instance().accounts.value(m_clientId).loggedIn;
}

QString SimAccount::userId() const
{
    return HostSimState::instance().accounts.value(m_clientId).userId;
}

// Uses the record under the empty client id, whichever account the caller works with.
void SimAuthProvider::signRequest(QNetworkRequest &request, const QString &method, const QString &url)
{
    Q_UNUSED(method)
    Q_UNUSED(url)
    const auto rec = HostSimState::instance().accounts.value(QString());
    request.setRawHeader("X-Sim-Signed", rec.userId.toUtf8());
}

HostAccount *SimAccountSdk::getAccount(const QString &clientId)
{
    // Checked before the cache, so an id without a record gives null even if its account object
    // was made earlier.
    if (!HostSimState::instance().accounts.contains(clientId))
        return nullptr;
    // The object is made on first request and stays owned here, so the same id gives the same
    // pointer.
    auto &slot = m_accounts[clientId];
    if (!slot)
        slot = std::make_unique<SimAccount>(clientId);
    return slot.get();
}

bool SimAccountSdk::login(const QVariantMap &params)
{
    Q_UNUSED(params)
    return false;
}

bool SimAccountSdk::connectToLoginInfoChanged(const QString &clientName, QObject *receiver, const char *slot)
{
    Q_UNUSED(clientName)
    if (!receiver || !slot)
        return false;
    // Connected by signature text, so a slot the receiver lacks shows only at run time, as false.
    return bool(QObject::connect(this, SIGNAL(loginInfoChanged()), receiver, slot));
}

HostAuthProvider *SimAccountSdk::getAuthProvider()
{
    return HostSimState::instance().available(hostsim::Service::AuthProvider) ? &m_auth : nullptr;
}
