#pragma once
// The revocation's reply rule, free of the network and the log: what a finished DELETE answers its caller.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace KRevocationReply
{
enum class Outcome {
    NoData,    // the body is empty or not a JSON object
    Failed,    // a network or HTTP error, or a "result" other than "ok"
    Succeeded, // no error and "result" is exactly "ok"
};

struct Answer {
    Outcome outcome;
    QVariantMap map;
};

constexpr char kNoDataMessage[] = "revokeUserAgreements failed, replyData is null";

// The reply's members reach the caller, one entry per key; "isSuccess" and "requestId" are always the
// answer's own, so a reply cannot pose as a success nor hide the caller's id.
Answer evaluate(bool networkError, const QByteArray &body, const QString &requestId);
} // namespace KRevocationReply
