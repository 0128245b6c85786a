// The can-use reply rule on outside bytes: the first byte stands for the reply's network error (0 for none),
// the rest is the body. Whatever the bytes, the rule gives one signal whose arguments keep its promises.
#include "access/kprivilegeauthreply.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int networkError = data[0];
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const KPrivilegeAuthReply reply =
        KPrivilegeAuthReply::read(networkError, QStringLiteral("error text"), body);
    switch (reply.kind) {
    case KPrivilegeAuthReply::Kind::NetworkError:
        if (networkError == 0 || reply.code != networkError)
            std::abort();
        break;
    case KPrivilegeAuthReply::Kind::Refused:
        if (networkError != 0 || reply.code != 0)
            std::abort();
        break;
    case KPrivilegeAuthReply::Kind::Finished:
        if (networkError != 0 || reply.data.contains(QStringLiteral("check_flow_ext")) ||
            reply.data.contains(QStringLiteral("is_post_auth")) ||
            reply.data.value(QStringLiteral("msg")).toString() != reply.msg ||
            (reply.type.isEmpty() && !reply.url.isEmpty()))
            std::abort();
        break;
    }
    return 0;
}
