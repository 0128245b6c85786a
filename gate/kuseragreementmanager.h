#pragma once
// Withdraws the user's acceptance of AI agreements on the account service, one timed DELETE per call, and
// keeps the per-user flag that a revocation ever succeeded.
#include <QObject>
#include <QString>
#include <QStringList>

class KRevokeAgreementsRequest;

class KUserAgreementManager : public QObject
{
    Q_OBJECT
public:
    // Long enough not to fail a slow revocation the service completes.
    static constexpr int kRevocationTimeoutMs = 15000;
    // The double-submit token: cookie "csrf" and header "X-CSRFToken" carry the same one character.
    static constexpr char kCsrfToken[] = "1";
    static constexpr int kMaxEntries = 10;

    explicit KUserAgreementManager(QObject *parent = nullptr);

    // True when the request was sent; every answer, refusals too, reaches the receiver's slot later with one
    // QVariantMap.
    bool revokeUserAgreements(const QStringList &agreementIds, const QStringList &names,
                              const QString &requestId, QObject *receiver, const QString &slotName);
    bool hasEverRevokedAgreement();
    bool setHasEverRevokedAgreement(bool value);
    bool saveConfig();

private:
    friend struct KUserAgreementManagerTestAccess;

    // The request's reply or its time-out has ended it.
    void onRevokeUserAgreementsReply(KRevokeAgreementsRequest *request, bool networkError,
                                     const QByteArray &body);

    bool refuse(const QString &message, const QString &requestId, QObject *receiver, const QString &slotName);
    // The flag into the given user's group; the account's own id for saveConfig.
    bool storeFlag(const QString &userId, bool value);

    bool m_hasEverRevokedAgreement = false;
    int m_timeoutMs = kRevocationTimeoutMs;
};
