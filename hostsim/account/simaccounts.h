#pragma once
// The simulated accounts by client id: signed in or not, their user and session.
#include <QMap>
#include <QSet>
#include <QString>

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
    // The signer's tokens all begin with this prefix: a text is searched once for it, not once for every
    // token issued (a run signs thousands of requests and logs about each).
    static constexpr const char *kSignaturePrefix = "zsig";
    void addSignatureToken(const QString &token);
    QString lastSignatureToken() const { return m_lastSignatureToken; }
    // Both accounts present and signed out.
    void reset();

private:
    SimAccounts() { reset(); }
    QMap<QString, SimAccountRecord> m_records;
    QSet<QString> m_signatureTokens;
    QSet<int> m_signatureLengths;
    QString m_lastSignatureToken;
};
