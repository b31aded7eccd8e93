// Name resolution with a time limit.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "platform/core/unique.h"
#include "platform/net/connection.h"

namespace pg::net {

// The TCP addresses of `host` for `port`, within `ms`; none on failure, with
// `status` kTimeout when the time ran out.
UniqueAddrInfo LookUpName(const std::wstring& host, const std::wstring& port, int ms, Status& status);

}  // namespace pg::net
