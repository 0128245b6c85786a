#pragma once
#include "host/hostglobal.h"
#include <QString>

namespace corvo
{
namespace safety
{
// Whether the host lets the suite open the address.
HOST_API bool checkUrl(const QString &url);
} // namespace safety
} // namespace corvo

namespace ambrel
{
// The registrable domain of the address's host, with a leading dot ("a.b.example.com" -> ".example.com").
HOST_API QString getDomainFromUrl(const QString &url);
} // namespace ambrel
