#pragma once
// One query of the user's agreement state (latest ids by name, then which ids are accepted) or of the
// user's certification record, over the cloud-kit handlers, which it owns. Ends with exactly one completion
// signal; its user deletes it later. An answer that arrives after the signed-in user changed ends it as a
// failure.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <json/value.h>

class KAIProtocolTask : public QObject
{
    Q_OBJECT
public:
    explicit KAIProtocolTask(QObject *parent = nullptr);
    ~KAIProtocolTask() override;

    // Lower-case agreement name to id; empty ids are asked for by name first.
    void start(const QMap<QString, QString> &protocols);
    void queryUserCertification();
    // Stop after the latest ids are known; set before start.
    void setOnlyQueryProtocol(bool only) { m_isOnlyQueryProtocol = only; }

    QMap<QString, QString> requestedProtocols() const { return m_requestedProtocols; }
    QMap<QString, QString> latestProtocols() const { return m_latestProtocols; }
    QVariantMap protocolInfos() const { return m_protocolInfos; }
    QStringList acceptedProtocolIds() const { return m_acceptedIds; }
    bool isAccepted() const { return m_isAccepted; }
    // Whether the accepted query was answered with success, so its ids are the service's current word.
    bool isAcceptedAnswerSuccess() const { return m_isAcceptedAnswerSuccess; }
    // Whether the query ended because its answer came after another user signed in (or the user left):
    // nothing of it may be cached.
    bool isUserChanged() const { return m_isUserChanged; }

signals:
    void sigComplete(int err, bool isSuccess);
    void sigUserCertificationInfoComplete(int kNetworkError, int qNetworkError, bool isSuccess,
                                          Json::Value info);

private slots:
    void onRpcComplete(int err, bool isSuccess, QList<QVariantMap> agreements);
    void onGetAcceptedProtocolRpcComplete(int err, bool isSuccess, QStringList ids);
    void onUserCertificationInfoComplete(int kNetworkError, int qNetworkError, bool isSuccess,
                                         Json::Value info);

private:
    void queryLatest();
    void queryAccepted();
    void foldInAgreements(const QList<QVariantMap> &agreements);
    bool checkUserChanged();

    QMap<QString, QString> m_requestedProtocols;
    QMap<QString, QString> m_latestProtocols;
    bool m_isAccepted = false;
    bool m_isOnlyQueryProtocol = false;
    QVariantMap m_protocolInfos;
    QStringList m_acceptedIds;
    bool m_isAcceptedAnswerSuccess = false;
    QString m_userId;
    bool m_isUserChanged = false;
};

// True when every id of the map is known (also for an empty map).
bool hasAllProtocolIds(const QMap<QString, QString> &protocols);
