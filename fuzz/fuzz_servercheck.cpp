// The server check's reply rule on outside bytes: the first byte stands for the reply's network error (0 for
// none), the rest is the body. Whatever the bytes, the rule gives one signal whose arguments keep their
// promises: network errors alone may fall back, and a result map never carries the server's raw nodes.
#include "access/kcheckaiserverreply.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int networkError = data[0];
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const KCheckAIServerReply reply =
        KCheckAIServerReply::read(networkError, QStringLiteral("error text"), body);
    switch (reply.kind) {
    case KCheckAIServerReply::Kind::Error:
        if (reply.fallBack != (networkError != 0) ||
            !reply.message.startsWith(QStringLiteral("network error:error code:")))
            std::abort();
        break;
    case KCheckAIServerReply::Kind::Finished:
        if (networkError != 0 || reply.fallBack || reply.result.contains(QStringLiteral("check_flow_ext")) ||
            reply.result.contains(QStringLiteral("display_config")) ||
            !reply.result.value(QStringLiteral("vesper")).canConvert<QVariantMap>() ||
            !reply.result.contains(QStringLiteral("msg")) || (reply.type.isEmpty() && !reply.url.isEmpty()))
            std::abort();
        break;
    }
    return 0;
}
