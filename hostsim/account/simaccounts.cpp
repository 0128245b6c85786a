#include "simaccounts.h"
#include "hostsim/control/account.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] { SimAccounts::instance().reset(); });
}

SimAccounts &SimAccounts::instance()
{
    static SimAccounts accounts;
    return accounts;
}

void SimAccounts::signOutAll()
{
    // Records are blanked but kept, so getAccount still finds the client id and hands out an
    // account.
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        it.value() = SimAccountRecord{};
}

bool SimAccounts::carriesSessionId(const QString &text) const
{
    for (const SimAccountRecord &rec : m_records) {
        if (!rec.sessionId.isEmpty() && text.contains(rec.sessionId))
            return true;
    }
    if (m_signatureTokens.isEmpty())
        return false;
    const QLatin1String prefix(kSignaturePrefix);
    for (int at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        for (int length : m_signatureLengths) {
            if (m_signatureTokens.contains(text.mid(at, length)))
                return true;
        }
    }
    return false;
}

void SimAccounts::addSignatureToken(const QString &token)
{
    Q_ASSERT(token.startsWith(QLatin1String(kSignaturePrefix)));
    m_signatureTokens.insert(token);
    m_signatureLengths.insert(token.size());
    m_lastSignatureToken = token;
}

void SimAccounts::reset()
{
    m_records.clear();
    m_signatureTokens.clear();
    m_signatureLengths.clear();
    m_lastSignatureToken.clear();
    m_records.insert(QStringLiteral("ktaskpanelsarto"), {});
    m_records.insert(QString(), {});
}

namespace hostsim
{

void setAccount(const QString &clientId, bool loggedIn, const QString &userId, const QString &sessionId)
{
    SimAccounts::instance().set(clientId, {loggedIn, userId, sessionId});
}

QString lastSignatureToken()
{
    return SimAccounts::instance().lastSignatureToken();
}

void removeAccount(const QString &clientId)
{
    SimAccounts::instance().remove(clientId);
}

void signIn(const QString &userId, const QString &sessionId)
{
    setAccount(QStringLiteral("ktaskpanelsarto"), true, userId, sessionId);
    setAccount(QString(), true, userId, sessionId);
    notifyLoginChanged();
}

void signOut()
{
    SimAccounts::instance().signOutAll();
    notifyLoginChanged();
}

} // namespace hostsim
