#include "privilegeauthrequest.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "kprivilegeauthconstants.h"
#include "kprivilegeauthreply.h"
#include "kprivilegeauthshared.h"
#include "module/kboundedjson.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

namespace
{
constexpr int kTimeoutMs = 5000;
// The public origin of the personal AI service, for hosts whose domain table has none.
constexpr char kDefaultOrigin[] = "https://quorelink.zelcloud.com";
constexpr char kDefaultChannelCode[] = "IRPBWNNNKO9416";

// Falls back to the default origin in three cases: no application, no domain manager, or an empty
// table entry. The caller appends a path that starts with a slash, so the origin is expected
// without a trailing one.
QString getPrivilegeAuthUrl()
{
    HostApplication *app = HostApplication::instance();
    HostDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    if (!domains)
        return QString::fromLatin1(kDefaultOrigin);
    const QString origin = domains->getDomainUrl(QStringLiteral("quorelink"));
    SARTO_INFO(QStringLiteral("privilege auth url:%1").arg(origin));
    return origin.isEmpty() ? QString::fromLatin1(kDefaultOrigin) : origin;
}

// False, with error set, for params the bounded conversion refuses.
bool requestBody(const QVariantMap &params, QByteArray *out, QString *error)
{
    QJsonObject body;
    if (!KBoundedJson::fromVariantMap(params, &body, error))
        return false;
    const QString channel = params.value(QStringLiteral("channel_code")).toString();
    // Made of the device values, which are read once: made once, not for every request.
    static const QJsonObject base = KPrivilegeAuthShared::vesperExtBase();
    QJsonObject ext = base;
    ext.insert(QStringLiteral("channel_code"),
               channel.isEmpty() ? QString::fromLatin1(kDefaultChannelCode) : channel);
    body.insert(QStringLiteral("vesper_ext"), ext);
    *out = QJsonDocument(body).toJson(QJsonDocument::Indented);
    return true;
}
} // namespace

PrivilegeAuthRequest::PrivilegeAuthRequest(QObject *parent) : KTimedRequest(kTimeoutMs, parent) {}

void PrivilegeAuthRequest::sendPrivilegeRequest(const QString &requestId, const QVariantMap &params)
{
    QByteArray body;
    QString bodyError;
    if (!requestBody(params, &body, &bodyError)) {
        SARTO_ERROR(bodyError);
        failToSend(bodyError);
        return;
    }
    const QString url = getPrivilegeAuthUrl() + QStringLiteral("/privilege_auth/v2/can_use");
    QNetworkRequest request{QUrl(url)};
    HostAuthProvider *provider = nullptr;
    if (KSartoEntryUtil::isUsingVrnsidEnabled()) {
        HostAccountSdk *sdk = KSartoEntryUtil::accountSdk();
        if (!sdk) {
            SARTO_ERROR(QStringLiteral("get accountSdk is nullptr"));
            SARTO_WARNING(QStringLiteral("refused: %1").arg(KSartoEntryUtil::accountLack(QString())));
            failToSend(QStringLiteral("get accountSdk is nullptr"));
            return;
        }
        provider = sdk->getAuthProvider();
        if (!provider) {
            SARTO_ERROR(QStringLiteral("provider is nullptr"));
            failToSend(QStringLiteral("provider is nullptr"));
            return;
        }
    } else {
        const QString sessionId = KPrivilegeAuthShared::signedInSessionId();
        if (sessionId.isEmpty()) {
            SARTO_INFO(QStringLiteral("privilege auth: %1").arg(QStringLiteral("user is not login")));
            // Empty but not null: the header is sent without a value.
            request.setRawHeader("Cookie", QByteArray(""));
        } else {
            request.setRawHeader("Cookie", "zel_sid=" + sessionId.toUtf8());
        }
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (provider)
        provider->signRequest(request, QStringLiteral("POST"), url);
    request.setRawHeader("X-Request-ID", requestId.toUtf8());
    request.setRawHeader("Client-Type", QByteArray(KPrivilegeAuthConstants::clientTypeName));
    request.setRawHeader("Client-Ver", corvo::info::version().toUtf8());
    request.setRawHeader("Client-Chan", corvo::product::distribNumber().toUtf8());
    request.setRawHeader("Client-Lang", corvo::i18n::language(1, true).toUtf8());
    startRequest(request, "POST", body);
}

void PrivilegeAuthRequest::failToSend(const QString &text)
{
    // The text is captured by value because the lambda runs after this method, and its caller,
    // have returned.
    failLater([this, text] { emit sigPrivilegeAuthError(-1, text); });
}

void PrivilegeAuthRequest::onFinished(QNetworkReply *reply)
{
    const ReplyResult result = readReply(reply);
    const KPrivilegeAuthReply answer =
        KPrivilegeAuthReply::read(int(result.error), result.errorText, result.body);
    switch (answer.kind) {
    case KPrivilegeAuthReply::Kind::NetworkError:
        SARTO_ERROR(QStringLiteral("Privilege auth error: %1").arg(answer.msg));
        emit sigPrivilegeAuthError(answer.code, answer.msg);
        break;
    case KPrivilegeAuthReply::Kind::Refused:
        // A refusal is an answer from the service, not a transport failure, so it is reported with
        // the fixed code 0 and only the message tells the reason.
        emit sigPrivilegeAuthError(0, answer.msg);
        break;
    case KPrivilegeAuthReply::Kind::Finished:
        emit sigPrivilegeAuthFinished(answer.aiAvailable, answer.isPostAuth, answer.url, answer.data);
        SARTO_INFO(QStringLiteral("%1 can use:%2, Type:%3, URL:%4")
                       .arg(QStringLiteral("privilege auth:"), KSartoEntryUtil::flagText(answer.aiAvailable),
                            answer.type, answer.url));
        break;
    }
}

void PrivilegeAuthRequest::onRequestTimeout()
{
    SARTO_ERROR(QStringLiteral("Privilege auth request timed out"));
    emit sigPrivilegeAuthError(4, QStringLiteral("Request timed out"));
}
