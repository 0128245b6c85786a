#pragma once
// The simulated account SDK, its accounts (records of SimAccounts) and its request signer.
#include "host/hostaccountsdk.h"
#include <QObject>
#include <map>
#include <memory>

class SimAccount : public HostAccount
{
public:
    explicit SimAccount(const QString &clientId) : m_clientId(clientId) {}
    HostUserInfo userInfo() const override;
    bool isLoggedIn() const override;
    QString userId() const override;

private:
    QString m_clientId;
};

class SimAuthProvider : public HostAuthProvider
{
public:
    void signRequest(QNetworkRequest &request, const QString &method, const QString &url) override;
};

// The account SDK; login changes travel through the signal below.
class SimAccountSdk : public QObject, public HostAccountSdk
{
    Q_OBJECT
public:
    // Made on first use, on the calling thread.
    static SimAccountSdk *instance();

    HostAccount *getAccount(const QString &clientId) override;
    bool login(const QVariantMap &params) override;
    bool connectToLoginInfoChanged(const QString &clientName, QObject *receiver, const char *slot) override;
    HostAuthProvider *getAuthProvider() override;
    void emitLoginChanged() { emit loginInfoChanged(); }
    int receiverCount() { return receivers(SIGNAL(loginInfoChanged())); }

signals:
    void loginInfoChanged();

private:
    std::map<QString, std::unique_ptr<SimAccount>> m_accounts;
    SimAuthProvider m_auth;
};
