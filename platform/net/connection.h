// One TCP connection to a server, optionally wrapped in TLS (Schannel). Every wait
// (connect, each receive, each send) is bounded by the connection's time limit.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pg::net {

enum class Status {
    kOk,
    kClosed,         // the peer closed the connection
    kTimeout,        // the time limit passed
    kFailed,         // resolve, connect, socket or TLS failure
    kCertUntrusted,  // no chain to a trusted root
    kCertExpired,
    kCertWrongHost,  // a valid certificate, but for another name
};

class Connection {
public:
    // Resolves `host` (GBK) and connects to the first address that answers within
    // `timeout_ms` in all. Null with `status` set on failure.
    static std::unique_ptr<Connection> Open(std::string_view host, int port, int timeout_ms, Status& status);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Status Send(std::string_view bytes);
    // Appends at least one byte (plain text when TLS is up).
    Status Receive(std::string& out);
    // Client handshake, then the server's certificate checked against the trusted
    // roots and `host` (GBK). Bytes the server sent after its last handshake
    // message are kept for Receive.
    Status StartTls(std::string_view host);
    bool TlsActive() const;
    // "[a.b.c.d]" or "[IPv6:...]" of our end.
    std::string LocalAddressLiteral() const;

private:
    struct Impl;
    explicit Connection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pg::net
