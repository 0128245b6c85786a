// The revocation's reply rule on the service's raw body, with and without a network error. Whatever the
// body holds, the answer is the caller's: its own request id and a success only for "result" "ok".
#include "gate/krevocationreply.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QString requestId = QStringLiteral("fuzz-request");
    for (const bool networkError : {false, true}) {
        const KRevocationReply::Answer answer = KRevocationReply::evaluate(networkError, body, requestId);
        const bool success = answer.outcome == KRevocationReply::Outcome::Succeeded;
        if (answer.map.value(QStringLiteral("requestId")) != requestId ||
            answer.map.count(QStringLiteral("requestId")) != 1 ||
            answer.map.value(QStringLiteral("isSuccess")) != success ||
            answer.map.count(QStringLiteral("isSuccess")) != 1)
            std::abort();
        if (success &&
            (networkError || answer.map.value(QStringLiteral("result")).toString() != QLatin1String("ok")))
            std::abort();
    }
    return 0;
}
