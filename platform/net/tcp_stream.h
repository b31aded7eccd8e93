// A TCP connection whose every wait (connect, each receive, each send) is bounded
// by its time limit.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/unique.h"
#include "platform/net/tls_stream.h"

namespace pg::net {

class TcpStream final : public RawChannel {
public:
    // Resolves `host` and connects to the first address that answers, within
    // `timeout_ms` in all. Null with `status` set on failure.
    static std::unique_ptr<TcpStream> Connect(const std::wstring& host, int port, int timeout_ms, Status& status);

    Status SendRaw(const char* data, std::size_t size) override;
    Status ReceiveRaw(std::string& out) override;
    // "[a.b.c.d]" or "[IPv6:...]" of our end.
    std::string LocalAddressLiteral() const;

private:
    TcpStream(UniqueSocket socket, int timeout_ms) : socket_(std::move(socket)), timeout_ms_(timeout_ms) {}
    UniqueSocket socket_;
    int timeout_ms_;
};

}  // namespace pg::net
