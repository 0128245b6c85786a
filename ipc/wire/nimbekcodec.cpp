#include "nimbekcodec.h"
#include <limits>
#include <memory>
#include <thrift/TBase.h>
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/transport/TBufferTransports.h>

namespace
{

using Buffer = apache::thrift::transport::TMemoryBuffer;
using Protocol = apache::thrift::protocol::TCompactProtocolT<Buffer>;

bool decodeBytes(const char *data, size_t size, apache::thrift::TBase &message)
{
    if (size > std::numeric_limits<int32_t>::max())
        return false;
    try {
        // The buffer only observes: it never writes, so lending it the caller's bytes is safe.
        auto buffer = std::make_shared<Buffer>(reinterpret_cast<uint8_t *>(const_cast<char *>(data)),
                                               static_cast<uint32_t>(size), Buffer::OBSERVE);
        // No string can be longer than the input, nor can a container hold more elements than it has bytes.
        // Saying so makes a header that claims more fail at once, before the decoder reserves memory for it
        // and before the library's own size check multiplies the claimed count past the range of an int.
        // The transport is not told the message size: its check counts a length prefix already read and
        // rejects a long string that only a few bytes surround.
        Protocol protocol(buffer, static_cast<int32_t>(size), static_cast<int32_t>(size));
        message.read(&protocol);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

namespace nimbek
{

bool encodeProtocol(const apache::thrift::TBase &message, QByteArray &output)
{
    try {
        auto buffer = std::make_shared<Buffer>();
        Protocol protocol(buffer);
        message.write(&protocol);
        uint8_t *data = nullptr;
        uint32_t size = 0;
        buffer->getBuffer(&data, &size);
        if (size > uint32_t(std::numeric_limits<int>::max()))
            return false;
        QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
        output = bytes;
        return true;
    } catch (...) {
        return false;
    }
}

bool decodeProtocol(const std::string &bytes, apache::thrift::TBase &message)
{
    return decodeBytes(bytes.data(), bytes.size(), message);
}

bool decodeProtocol(const QByteArray &bytes, apache::thrift::TBase &message)
{
    return decodeBytes(bytes.constData(), static_cast<size_t>(bytes.size()), message);
}

} // namespace nimbek
