#pragma once
// The simulated accounts by client id: signed in or not, their user and session.
#include <QMap>
#include <QString>
#include <QStringList>

struct SimAccountRecord {
    bool loggedIn = false;
    QString userId;
    QString sessionId;
};

class SimAccounts
{
public:
    static SimAccounts &instance();

    bool contains(const QString &clientId) const { return m_records.contains(clientId); }
    SimAccountRecord record(const QString &clientId) const { return m_records.value(clientId); }
    void set(const QString &clientId, const SimAccountRecord &record) { m_records.insert(clientId, record); }
    void remove(const QString &clientId) { m_records.remove(clientId); }
    void signOutAll();
    // Whether the text carries the session id of any account or a token the signer issued.
    bool carriesSessionId(const QString &text) const;
    void addSignatureToken(const QString &token) { m_signatureTokens.append(token); }
    QString lastSignatureToken() const { return m_signatureTokens.value(m_signatureTokens.size() - 1); }
    // Both accounts present and signed out.
    void reset();

private:
    SimAccounts() { reset(); }
    QMap<QString, SimAccountRecord> m_records;
    QStringList m_signatureTokens;
};
