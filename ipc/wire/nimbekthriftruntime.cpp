// The few members of Thrift's C++ runtime that the codec and its users reach: the memory buffer's slow
// paths, the protocol's destructor and skip, the transport exception's text. Everything else they use is
// in Thrift's headers. Defined here instead of linking libthrift: the shared library maps OpenSSL into
// every host at start-up, and Debian's archive is not position-independent, so it cannot go into ours.
// Nothing in the build links libthrift, so these are the only definitions; hidden, like all of the wire
// library, so each user keeps its own.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thrift/protocol/TProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TTransportException.h>

namespace apache
{
namespace thrift
{

namespace protocol
{

TProtocol::~TProtocol() = default;

uint32_t TProtocol::skip_virt(TType type)
{
    return ::apache::thrift::protocol::skip(*this, type);
}

} // namespace protocol

namespace transport
{

const char *TTransportException::what() const noexcept
{
    if (!message_.empty())
        return message_.c_str();
    switch (type_) {
    case NOT_OPEN:
        return "TTransportException: Transport not open";
    case TIMED_OUT:
        return "TTransportException: Timed out";
    case END_OF_FILE:
        return "TTransportException: End of file";
    case INTERRUPTED:
        return "TTransportException: Interrupted";
    case BAD_ARGS:
        return "TTransportException: Invalid arguments";
    case CORRUPTED_DATA:
        return "TTransportException: Corrupted Data";
    case INTERNAL_ERROR:
        return "TTransportException: Internal error";
    default:
        return "TTransportException: Unknown transport exception";
    }
}

// The readable bytes end where the writes do: the read bound follows them before every slow read.
void TMemoryBuffer::computeRead(uint32_t len, uint8_t **out_start, uint32_t *out_give)
{
    rBound_ = wBase_;
    const uint32_t give = std::min(len, available_read());
    *out_start = rBase_;
    *out_give = give;
    rBase_ += give;
}

uint32_t TMemoryBuffer::readSlow(uint8_t *buf, uint32_t len)
{
    uint8_t *start = nullptr;
    uint32_t give = 0;
    computeRead(len, &start, &give);
    if (give)
        std::memcpy(buf, start, give);
    return give;
}

uint32_t TMemoryBuffer::readAppendToString(std::string &str, uint32_t len)
{
    if (!buffer_)
        return 0;
    uint8_t *start = nullptr;
    uint32_t give = 0;
    computeRead(len, &start, &give);
    str.append(reinterpret_cast<const char *>(start), give);
    return give;
}

const uint8_t *TMemoryBuffer::borrowSlow(uint8_t *, uint32_t *len)
{
    rBound_ = wBase_;
    if (available_read() < *len)
        return nullptr;
    *len = available_read();
    return rBase_;
}

// Grows an owned buffer to the next power of two that holds the write, within the maximum size.
void TMemoryBuffer::ensureCanWrite(uint32_t len)
{
    const uint32_t avail = available_write();
    if (len <= avail)
        return;
    if (!owner_)
        throw TTransportException("Insufficient space in external MemoryBuffer");
    const uint64_t required = uint64_t(len) + (bufferSize_ - avail);
    if (required > maxBufferSize_)
        throw TTransportException(TTransportException::BAD_ARGS, "Internal buffer size overflow");
    uint64_t size = std::max<uint64_t>(bufferSize_, 1);
    while (size < required)
        size *= 2;
    size = std::min<uint64_t>(size, maxBufferSize_);
    auto *grown = static_cast<uint8_t *>(std::realloc(buffer_, size_t(size)));
    if (!grown)
        throw std::bad_alloc();
    rBase_ = grown + (rBase_ - buffer_);
    rBound_ = grown + (rBound_ - buffer_);
    wBase_ = grown + (wBase_ - buffer_);
    wBound_ = grown + size;
    buffer_ = grown;
    bufferSize_ = uint32_t(size);
}

void TMemoryBuffer::writeSlow(const uint8_t *buf, uint32_t len)
{
    ensureCanWrite(len);
    std::memcpy(wBase_, buf, len);
    wBase_ += len;
}

void TMemoryBuffer::wroteBytes(uint32_t len)
{
    if (len > available_write())
        throw TTransportException("Client wrote more bytes than size of buffer.");
    wBase_ += len;
}

} // namespace transport
} // namespace thrift
} // namespace apache
