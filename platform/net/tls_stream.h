// TLS through the system's Schannel over a byte channel: the client handshake, the
// server's certificate checked, then records encrypted and decrypted.
#pragma once

#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <sspi.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/unique.h"
#include "platform/net/connection.h"

namespace pg::net {

// The bytes under a TLS stream (a TCP connection's socket, or a test's script).
class RawChannel {
public:
    virtual ~RawChannel() = default;
    virtual Status SendRaw(const char* data, std::size_t size) = 0;
    // Appends at least one byte.
    virtual Status ReceiveRaw(std::string& out) = 0;
};

class TlsStream {
public:
    // The channel must outlive the stream.
    explicit TlsStream(RawChannel& channel) : channel_(channel) {}
    // Tells the server the stream ends (close_notify) when it was up.
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Client handshake, then the server's certificate checked against the trusted
    // roots and `host`. Bytes the server sent after its last handshake message are
    // kept for Receive.
    Status Start(const std::wstring& host);
    bool Active() const { return active_; }
    // A security context exists (the handshake got past its first step).
    bool HasContext() const { return context_.valid(); }

    Status Send(std::string_view bytes);
    // Appends at least one byte of plain text.
    Status Receive(std::string& out);

private:
    Status Handshake(const std::wstring& target);
    // Sends what InitializeSecurityContext produced.
    Status SendToken(const SecBuffer& token);
    void SendCloseNotify();

    RawChannel& channel_;
    bool active_ = false;
    UniqueCredentials credentials_;
    UniqueSecurityContext context_;  // goes before the credentials it was made with
    SecPkgContext_StreamSizes sizes_ = {};
    std::string encrypted_;  // received, not yet decrypted (handshake leftovers too)
    std::string plain_;      // decrypted, not yet handed out
};

}  // namespace pg::net
