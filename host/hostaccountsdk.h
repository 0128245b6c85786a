#pragma once
#include "hostglobal.h"
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <functional>

class QObject;
class QNetworkRequest;

namespace pelisdk
{
// Handed to the account SDK's modal login in "callbackTask"; the SDK calls it once with the result map. It
// travels as a variant of the type named kAccountCallbackTaskTypeName, which the caller registers: the
// copy and destroy functions are the caller's, so the type goes with the library that registered it.
struct HOST_API AccountCallbackTask {
    std::function<bool(const QVariantMap &)> callback;
};
constexpr char kAccountCallbackTaskTypeName[] = "pelisdk::AccountCallbackTask";
} // namespace pelisdk

struct HOST_API HostUserInfo {
    QString userId;
    QString sessionId;
    QString nickName;
};

class HOST_API HostAccount
{
public:
    virtual ~HostAccount();
    virtual HostUserInfo userInfo() const = 0;
    virtual bool isLoggedIn() const = 0;
    virtual QString userId() const = 0;
};

class HOST_API HostAuthProvider
{
public:
    virtual ~HostAuthProvider();
    virtual void signRequest(QNetworkRequest &request, const QString &method, const QString &url) = 0;
};

class HOST_API HostAccountSdk
{
public:
    virtual ~HostAccountSdk();
    virtual HostAccount *getAccount(const QString &clientId) = 0;
    virtual bool login(const QVariantMap &params) = 0;
    // slot in string-connection form, as made by SLOT(...)
    virtual bool connectToLoginInfoChanged(const QString &clientName, QObject *receiver,
                                           const char *slot) = 0;
    virtual HostAuthProvider *getAuthProvider() = 0;
};
