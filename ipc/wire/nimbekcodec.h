#pragma once
// Compact encoding of the cloud-kit's structs as bare structs: to bytes and back, false on any error.
// Neither function throws or logs; both may run on any thread.
#include <QByteArray>
#include <string>

namespace apache
{
namespace thrift
{
class TBase;
}
} // namespace apache

namespace nimbek
{
// On success replaces output with the encoded bytes; on failure leaves it as it was.
bool encodeProtocol(const apache::thrift::TBase &message, QByteArray &output);
// Reads the caller's bytes in place; on failure message keeps what was read before it.
bool decodeProtocol(const std::string &bytes, apache::thrift::TBase &message);
bool decodeProtocol(const QByteArray &bytes, apache::thrift::TBase &message);
} // namespace nimbek
