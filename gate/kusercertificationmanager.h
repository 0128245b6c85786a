#pragma once
// The gate's process-wide owner: answers the agreement and certification queries from the per-user cache
// first and always refreshes the cache with a fresh query; keeps the latest agreement id of each name. Owns
// the tasks of its queries.
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <json/value.h>

class QWidget;
class KAIProtocolTask;
class KAuthPrivilegeWebWidget;

class KUserCertificationManager : public QObject
{
    Q_OBJECT
public:
    using ProtocolCallback = std::function<void(int err, bool isSuccess, bool isAccepted)>;
    using CertificationCallback =
        std::function<void(int kNetworkError, int qNetworkError, bool isSuccess, const Json::Value &info)>;

    // Result code of an answer taken from the cache.
    static constexpr int kCacheAnswer = 1000;

    static KUserCertificationManager *instance();
    ~KUserCertificationManager() override;

    void queryProtocol(const QStringList &names, ProtocolCallback callback);
    void queryUserCertification(CertificationCallback callback);

    QPointer<KAuthPrivilegeWebWidget> authPrivilegeWidget() const { return m_authPrivilegeWidget; }
    QMap<QString, QString> protocolNameToId() const { return m_protocolNameToId; }
    bool isAcceptedFromCache(const QStringList &names) const;
    static bool isUserLogin();

private slots:
    void showProtocolWidgetImpl(QWidget *parent, QString source);
    void showUserCertificationWidgetImpl(QWidget *parent, QString source);
    void broadcastCertificationInfo(bool isFinish);
    void onIdentityFinished(bool isFinish);
    void updateProtocolCache(const KAIProtocolTask &task);
    void updateCertificationCache(const Json::Value &info);

private:
    KUserCertificationManager();

    QMap<QString, QString> m_protocolNameToId;
    QPointer<KAuthPrivilegeWebWidget> m_authPrivilegeWidget;
};
