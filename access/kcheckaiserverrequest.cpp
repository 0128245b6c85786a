/*
 * Posts a check's params as JSON and turns the outcome into a finished or an error signal.
 * sendAIServerRequest builds the body, adds the account's proof and the client headers, and hands
 * all of it to the base class's startRequest. A reply comes back through onFinished, where
 * KCheckAIServerReply decides what it means; a time-out takes its own handler, and a request that
 * cannot be built goes through failToSend. Only the reply rule can ask for a fallback, as the
 * other error paths pass false.
 */
#include "kcheckaiserverrequest.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostdeviceinfo.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "kcheckaiserverreply.h"
#include "kprivilegeauthconstants.h"
#include "kprivilegeauthshared.h"
#include "module/kboundedjson.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace
{
constexpr int kTimeoutMs = 5000;
constexpr char kDefaultChannelCode[] = "IRPBWNNNKO9416";

// Read once: without a domain table at the first send the origin stays empty, and the sends fail.
const QUrl &endpoint()
{
    static const QUrl url = [] {
        HostApplication *app = HostApplication::instance();
        HostDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
        const QString origin = domains ? domains->getDomainUrl(QStringLiteral("aiapichatserver")) : QString();
        return QUrl(origin + QStringLiteral("/api/v2/privilege/auth"));
    }();
    return url;
}

// A tab (0x09) or a line feed (0x0a) is found, a space (0x20) is not.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}
} // namespace

KCheckAIServerRequest::KCheckAIServerRequest(QObject *parent) : KTimedRequest(kTimeoutMs, parent) {}

// Computed on the first call and then kept; buildBody takes a copy before adding its channel code,
// so the shared base stays unchanged.
const QJsonObject &KCheckAIServerRequest::buildVesperExt()
{
    static const QJsonObject base = KPrivilegeAuthShared::vesperExtBase();
    return base;
}

// One control character discards the whole value instead of being cut out: "docs" is sent as it
// is, "docs" with a line feed as an empty header.
QByteArray KCheckAIServerRequest::componentHeader(const QVariantMap &params)
{
    const QString comp = params.value(QStringLiteral("comp")).toString();
    // Empty but not null, as for an absent "comp": the header is always sent.
    return hasControlCharacter(comp) || comp.isEmpty() ? QByteArray("") : comp.toUtf8();
}

// Writes the output only on success; after a refusal it is untouched and the error text goes on to
// failToSend.
bool KCheckAIServerRequest::buildBody(const QVariantMap &params, QByteArray *out, QString *error)
{
    QJsonObject body;
    if (!KBoundedJson::fromVariantMap(params, &body, error))
        return false;
    QJsonObject ext = buildVesperExt();
    // A key that is present counts, even empty.
    ext.insert(QStringLiteral("channel_code"), params.contains(QStringLiteral("channel_code"))
                                                   ? params.value(QStringLiteral("channel_code")).toString()
                                                   : QString::fromLatin1(kDefaultChannelCode));
    // Inserted after the params were converted, so a "vesper_ext" among them is replaced as a
    // whole.
    body.insert(QStringLiteral("vesper_ext"), ext);
    *out = QJsonDocument(body).toJson(QJsonDocument::Indented);
    return true;
}

void KCheckAIServerRequest::sendAIServerRequest(const QString &requestId, const QVariantMap &params)
{
    SARTO_INFO(QStringLiteral("request id: %1").arg(requestId));
    QByteArray body;
    QString bodyError;
    if (!buildBody(params, &body, &bodyError)) {
        SARTO_ERROR(bodyError);
        failToSend(bodyError);
        return;
    }
    const QUrl &url = endpoint();
    QNetworkRequest request{url};
    // The account is proven in one of two ways: the provider signs the request, or the session id
    // travels as a cookie. Without SDK or provider the signed way ends the check with an error,
    // while the cookie way still asks the server when nobody is signed in.
    if (KSartoEntryUtil::isUsingVrnsidEnabled()) {
        HostAccountSdk *sdk = KSartoEntryUtil::accountSdk();
        if (!sdk) {
            SARTO_ERROR(QStringLiteral("get accountSdk is nullptr"));
            SARTO_WARNING(QStringLiteral("refused: %1").arg(KSartoEntryUtil::accountLack(QString())));
            failToSend(QStringLiteral("get accountSdk is nullptr"));
            return;
        }
        HostAuthProvider *provider = sdk->getAuthProvider();
        if (!provider) {
            SARTO_ERROR(QStringLiteral("provider is nullptr"));
            failToSend(QStringLiteral("provider is nullptr"));
            return;
        }
        // The provider sees the request before the headers below are set and is not given the
        // body; a header it sets under one of those names is replaced.
        provider->signRequest(request, QStringLiteral("POST"), url.toString());
    } else {
        const QString sessionId = KPrivilegeAuthShared::signedInSessionId();
        if (sessionId.isEmpty()) {
            SARTO_INFO(QStringLiteral("privilege auth: user is not login"));
            // Empty but not null: the header is sent without a value.
            request.setRawHeader("Cookie", QByteArray(""));
        } else {
            request.setRawHeader("Cookie", "zel_sid=" + sessionId.toUtf8());
        }
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setRawHeader("X-Client-Request-ID", requestId.toUtf8());
    request.setRawHeader("X-Client-Type", QByteArray(KPrivilegeAuthConstants::clientTypeName));
    request.setRawHeader("X-Client-Version", corvo::info::version().toUtf8());
    request.setRawHeader("X-Client-Channel", corvo::product::distribNumber().toUtf8());
    request.setRawHeader("X-Client-Language", corvo::i18n::language(1, true).toUtf8());
    request.setRawHeader("X-Client-Device-ID", HostDeviceInfo::getUuid().toUtf8());
    request.setRawHeader("X-Client-Component", componentHeader(params));
    request.setRawHeader("X-Client-Product", "ZEL");
    request.setRawHeader("X-Client-Request-ENV", "EXP");
    startRequest(request, "POST", body);
}

// The text is captured by value, because the caller's string may be gone when the event loop runs
// this.
void KCheckAIServerRequest::failToSend(const QString &text)
{
    failLater([this, text] { emit sigCheckAIServerError(text, false); });
}

// A null reply is answered with an error too, so the check does not wait for ever. Body and error
// are copied into local values first, and the log after the emission uses only those, so it still
// describes this reply if a receiver has started another request.
void KCheckAIServerRequest::onFinished(QNetworkReply *reply)
{
    if (!reply) {
        emit sigCheckAIServerError(QStringLiteral("Internal client error"), false);
        return;
    }
    // The pattern releases this reply, not the kept one: the decision inside the emission may already
    // have posted the next request.
    const ReplyResult read = readReply(reply);
    const KCheckAIServerReply answer = KCheckAIServerReply::read(int(read.error), read.errorText, read.body);
    if (answer.kind == KCheckAIServerReply::Kind::Error) {
        if (answer.fallBack)
            SARTO_ERROR(QStringLiteral("check ai server request error: %1").arg(read.errorText));
        emit sigCheckAIServerError(answer.message, answer.fallBack);
        return;
    }
    emit sigCheckAIServerFinished(answer.aiAvailable, answer.url, answer.result);
    SARTO_INFO(QStringLiteral("%1 can use:%2, Type:%3, URL:%4")
                   .arg(QStringLiteral("privilege auth:"), KSartoEntryUtil::flagText(answer.aiAvailable),
                        answer.type, answer.url));
}

// Sends the text "network error:error code:4,msg:Request timed out", worded like a network error
// but without the fallback flag.
void KCheckAIServerRequest::onRequestTimeOut()
{
    SARTO_ERROR(QStringLiteral("request timed out"));
    emit sigCheckAIServerError(
        QStringLiteral("network error:error code:%1,msg:%2").arg(4).arg(QStringLiteral("Request timed out")),
        false);
}
