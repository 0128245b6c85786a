/*
 * Turns a finished privilege reply into a kind and its values without touching the network.
 * Network errors keep their code and text, an answer whose "result" is not "ok" becomes a refusal
 * with the server's message, and the rest is read as finished.
 */
#include "kprivilegeauthreply.h"
#include <QJsonDocument>
#include <QJsonObject>

KPrivilegeAuthReply KPrivilegeAuthReply::read(int networkError, const QString &errorText,
                                              const QByteArray &body)
{
    KPrivilegeAuthReply reply;
    if (networkError != 0) {
        reply.kind = Kind::NetworkError;
        reply.code = networkError;
        reply.msg = errorText;
        return reply;
    }
    // A body that is not a JSON object reads as empty members: a refusal with an empty message.
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    reply.msg = root.value(QStringLiteral("msg")).toString();
    if (root.value(QStringLiteral("result")).toString() != QStringLiteral("ok")) {
        reply.kind = Kind::Refused;
        return reply;
    }
    reply.kind = Kind::Finished;
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    reply.aiAvailable = data.value(QStringLiteral("ai_available")).toBool();
    reply.isPostAuth = data.value(QStringLiteral("is_post_auth")).toBool();
    const QJsonObject ext = data.value(QStringLiteral("check_flow_ext")).toObject();
    const QJsonObject vesper = ext.value(QStringLiteral("vesper")).toObject();

    reply.type = vesper.value(QStringLiteral("type")).toString();
    // The type names the member to follow, up to two levels deep: with type "a", the url comes
    // from a, or, if a has its own type "b", from the object b inside a. A missing step leaves the
    // url empty.
    if (!reply.type.isEmpty()) {
        const QJsonObject node = vesper.value(reply.type).toObject();
        if (!node.isEmpty()) {
            const QString nodeType = node.value(QStringLiteral("type")).toString();
            reply.url = nodeType.isEmpty()
                            ? node.value(QStringLiteral("url")).toString()
                            : node.value(nodeType).toObject().value(QStringLiteral("url")).toString();
        }
    }

    reply.data = data.toVariantMap();
    // Members of ext win over equal names in data.
    for (auto it = ext.begin(); it != ext.end(); ++it)
        reply.data.insert(it.key(), it.value().toVariant());
    reply.data.remove(QStringLiteral("check_flow_ext"));
    reply.data.remove(QStringLiteral("is_post_auth"));
    // Inserted last, so the top-level message replaces a "msg" from data or ext.
    reply.data.insert(QStringLiteral("msg"), reply.msg);
    return reply;
}
