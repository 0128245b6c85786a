/*
 * Turns a finished server reply into the values the request emits. A network error ends early with
 * fallBack set, an answer whose "result" is not "ok" ends as an error without it, and otherwise
 * "data" and its "check_flow_ext" are flattened into one map.
 */
#include "kcheckaiserverreply.h"
#include "kprivilegeauthshared.h"
#include <QJsonDocument>
#include <QJsonObject>

KCheckAIServerReply KCheckAIServerReply::read(int networkError, const QString &errorText,
                                              const QByteArray &body)
{
    KCheckAIServerReply reply;
    if (networkError != 0) {
        // The server was not reached or not understood: the local check may still decide.
        reply.message = QStringLiteral("network error:error code:%1,msg:%2").arg(networkError).arg(errorText);
        reply.fallBack = true;
        return reply;
    }
    // A body that is not a JSON object reads as empty members: a refusal with an empty message.
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    const QString msg = root.value(QStringLiteral("msg")).toString();
    if (root.value(QStringLiteral("result")).toString() != QStringLiteral("ok")) {
        reply.message = QStringLiteral("network error:error code: 0,msg:%1").arg(msg);
        return reply;
    }
    reply.kind = Kind::Finished;
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    const QJsonObject ext = data.value(QStringLiteral("check_flow_ext")).toObject();
    reply.aiAvailable = data.value(QStringLiteral("ai_available")).toBool();
    reply.url = KPrivilegeAuthShared::pageUrl(ext, &reply.type);

    reply.result = data.toVariantMap();
    // Members of ext replace those of the same name in data.
    for (auto it = ext.begin(); it != ext.end(); ++it)
        reply.result.insert(it.key(), it.value().toVariant());
    reply.result.remove(QStringLiteral("check_flow_ext"));
    // The raw "vesper" object goes, and the content of "display_config" takes over its key below.
    // Without a "display_config" the key holds an empty map.
    reply.result.remove(QStringLiteral("vesper"));
    reply.result.insert(QStringLiteral("msg"), msg);
    const QVariantMap display = reply.result.take(QStringLiteral("display_config")).toMap();
    reply.result.insert(QStringLiteral("vesper"), display);
    return reply;
}
