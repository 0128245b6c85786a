/*
 * Checks a revocation call, sends it as a DELETE with the session cookie and answers the caller
 * through its channel. A refused call ends in refuse() before any request exists; an accepted one
 * lives as a child object until its signal brings it to onRevokeUserAgreementsReply(). That
 * handler lets KRevocationReply judge the body, stores the flag on success and then passes the
 * judged map on. The flag lives in a member for the current user and in the plugin settings under
 * each user's id, and storeFlag() does the writing for both the current user and one who has since
 * left.
 */
#include "kuseragreementmanager.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostservices.h"
#include "host/hostsettings.h"
#include "krevocationreply.h"
#include "krevokeagreementsrequest.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QUrl>

namespace
{
// The names the log lines of the helpers below carry.
const char kRevokeName[] = "KUserAgreementManager::revokeUserAgreements()";
const char kReplyName[] = "KUserAgreementManager::revokeUserAgreements::onRevokeUserAgreementsReply()";
const char kSaveName[] = "KUserAgreementManager::saveConfig()";

// Every byte but the unreserved characters percent-encoded, from the text's UTF-8.
QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString accountOrigin()
{
    HostApplication *app = HostApplication::instance();
    HostDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    return domains ? domains->getDomainUrl(QStringLiteral("account")) : QString();
}

QString revocationUrl(const QStringList &agreementIds, const QStringList &names)
{
    // Ids win over names: when both lists are filled, the names are left out of the address.
    QString url = accountOrigin() + QStringLiteral("/api/user/agreement?from=") + QStringLiteral("zel_pc");
    if (!agreementIds.isEmpty()) {
        // Each id encoded on its own, so that an id cannot add to the query; the commas join them.
        QStringList ids;
        for (const QString &id : agreementIds)
            ids.append(percentEncoded(id));
        url += QStringLiteral("&agreementids=") + ids.join(QLatin1Char(','));
    } else {
        // Joined first and encoded as a whole, unlike the ids: names "x" and "y" give "x%2Cy",
        // while ids "x" and "y" give "x,y".
        url += QStringLiteral("&names=") + percentEncoded(names.join(QLatin1Char(',')));
    }
    return url;
}
} // namespace

KUserAgreementManager::KUserAgreementManager(QObject *parent)
    : QObject(parent), m_hasEverRevokedAgreement(KSartoEntryUtil::getEverRevokedAgreement())
{
}

bool KUserAgreementManager::revokeUserAgreements(const QStringList &agreementIds, const QStringList &names,
                                                 const QString &requestId, QObject *receiver,
                                                 const QString &slotName)
{
    if (agreementIds.isEmpty() && names.isEmpty())
        return refuse(QStringLiteral("agreementIds and names are empty"), requestId, receiver, slotName);
    // Both lists are checked, even though only one of them is sent: ten entries pass, eleven are
    // refused.
    if (agreementIds.size() > kMaxEntries || names.size() > kMaxEntries)
        return refuse(QStringLiteral("agreementIds size or names size is too large"), requestId, receiver,
                      slotName);
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    if (!account || !account->isLoggedIn()) {
        // The log gets the detailed reason, the caller only the general message below.
        sartoLog(
            kRevokeName, KLogLevel::Warning,
            QStringLiteral("refused: %1")
                .arg(KSartoEntryUtil::accountLack(QString::fromLatin1(KSartoEntryUtil::kSartoClientId))));
        return refuse(QStringLiteral("revokeUserAgreements failed, account is not logged in"), requestId,
                      receiver, slotName);
    }

    const QString sessionId = account->userInfo().sessionId;
    const QString url = revocationUrl(agreementIds, names);
    SARTO_INFO(QStringLiteral("requestUrl: %1").arg(url));

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const QList<QNetworkCookie> cookies{QNetworkCookie(QByteArray("zel_sid"), sessionId.toUtf8()),
                                        QNetworkCookie(QByteArray("csrf"), QByteArray(kCsrfToken))};
    // Qt takes this header as a QList<QNetworkCookie> inside the variant, not as text.
    request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    request.setRawHeader(QByteArray("X-CSRFToken"), QByteArray(kCsrfToken));

    // The user is kept with the request: the flag belongs to whoever revoked, even after a sign-in change.
    auto *pending = new KRevokeAgreementsRequest(m_timeoutMs, requestId, KAnswerChannel(receiver, slotName),
                                                 account->userId(), this);
    // Connected before start(), so that no ending can be missed. The raw pointer is good in the
    // lambda because the request itself is emitting the signal when it runs.
    connect(pending, &KRevokeAgreementsRequest::sigRevokeFinished, this,
            [this, pending](bool networkError, const QByteArray &body) {
                onRevokeUserAgreementsReply(pending, networkError, body);
            });
    pending->start(request);
    return true;
}

bool KUserAgreementManager::refuse(const QString &message, const QString &requestId, QObject *receiver,
                                   const QString &slotName)
{
    // One message serves both the log and the caller's "msg". The result is false in every case,
    // so a check can return this call directly.
    sartoLog(kRevokeName, KLogLevel::Info, message);
    KAnswerChannel(receiver, slotName)
        .answer(QVariantMap{{QStringLiteral("isSuccess"), false},
                            {QStringLiteral("requestId"), requestId},
                            {QStringLiteral("msg"), message}});
    return false;
}

void KUserAgreementManager::onRevokeUserAgreementsReply(KRevokeAgreementsRequest *request, bool networkError,
                                                        const QByteArray &body)
{
    // This runs inside the request's own signal, and its id, user and channel are still read
    // below, so it may only be deleted later, not here.
    request->deleteLater();
    const KRevocationReply::Answer answer =
        KRevocationReply::evaluate(networkError, body, request->requestId());
    switch (answer.outcome) {
    case KRevocationReply::Outcome::NoData:
        sartoLog(kReplyName, KLogLevel::Info, QString::fromLatin1(KRevocationReply::kNoDataMessage));
        break;
    case KRevocationReply::Outcome::Failed:
        sartoLog(kReplyName, KLogLevel::Info, QStringLiteral("revokeUserAgreements failed"));
        break;
    case KRevocationReply::Outcome::Succeeded: {
        sartoLog(kReplyName, KLogLevel::Info, QStringLiteral("revokeUserAgreements success"));
        // The account is looked up again because the user may have changed since the request went
        // out. If A revoked and B is now signed in, only A's stored flag becomes true, and the
        // member, which speaks for B, is not touched.
        HostAccount *account = KSartoEntryUtil::sartoAccount();
        if (account && account->isLoggedIn() && account->userId() == request->userId())
            setHasEverRevokedAgreement(true);
        else
            storeFlag(request->userId(), true); // the signed-in user's own flag stays as it is
        break;
    }
    }
    // Answered last, so the flag has been handled by the time the caller hears of a success.
    request->channel().answer(answer.map);
}

bool KUserAgreementManager::hasEverRevokedAgreement()
{
    // Read anew on each call, so a sign-in change is not answered from the former user's member. A
    // value that was set but not stored lasts only until this read.
    m_hasEverRevokedAgreement = KSartoEntryUtil::getEverRevokedAgreement();
    return m_hasEverRevokedAgreement;
}

bool KUserAgreementManager::setHasEverRevokedAgreement(bool value)
{
    m_hasEverRevokedAgreement = value;
    SARTO_INFO(KSartoEntryUtil::flagText(value));
    return saveConfig();
}

bool KUserAgreementManager::saveConfig()
{
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    // Without an account there is nothing to write and the result is still true; an account with
    // an empty user id gets false from storeFlag().
    if (!account)
        return true;
    return storeFlag(account->userId(), m_hasEverRevokedAgreement);
}

bool KUserAgreementManager::storeFlag(const QString &userId, bool value)
{
    // An empty id names no user's group, so nothing is written.
    if (userId.isEmpty()) {
        sartoLog(kSaveName, KLogLevel::Info, QStringLiteral("userId is empty,login first"));
        return false;
    }
    HostPluginsSettings settings(false);
    settings.beginGroup(QString::fromLatin1(kModuleName));
    // The user's group sits inside the module's, which keeps the users' flags apart; each
    // beginGroup() needs its own endGroup() below.
    settings.beginGroup(userId);
    settings.setValue(QStringLiteral("hasEverRevokedAgreement"), value, true);
    settings.endGroup();
    settings.endGroup();
    sartoLog(
        kSaveName, KLogLevel::Info,
        QStringLiteral("Save hasEverRevokedAgreement to config: %1").arg(KSartoEntryUtil::flagText(value)));
    return true;
}
