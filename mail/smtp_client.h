// The SMTP dialogue over an abstract connection: greeting, EHLO, STARTTLS, AUTH,
// one mail transaction at a time, QUIT. The connection (socket, TLS, time limits)
// is the platform's; this side decides what is said and what is allowed.
#pragma once

#include "mail/smtp_message.h"
#include "mail/smtp_reply.h"

#include <string>
#include <string_view>

namespace pg {

enum class NetResult {
    kOk,
    kClosed,       // the peer closed the connection
    kTimeout,      // nothing arrived (or could be sent) within the time limit
    kFailed,       // any other socket or TLS failure
    kCertUntrusted,
    kCertExpired,
    kCertWrongHost,
};

class SmtpTransport {
public:
    virtual ~SmtpTransport() = default;
    // Sends all of `bytes` (through TLS when it is up).
    virtual NetResult Send(std::string_view bytes) = 0;
    // Appends at least one received byte to `out`.
    virtual NetResult Receive(std::string& out) = 0;
    // TLS handshake on the open connection, the server verified as `host`.
    virtual NetResult StartTls(std::string_view host) = 0;
    virtual bool TlsActive() const = 0;
    // The name we give in EHLO: an address literal such as "[127.0.0.1]".
    virtual std::string LocalName() const = 0;
};

// Error text for a transport failure.
const char* NetResultText(NetResult r);

struct SmtpLogin {
    std::string host;      // GBK; the name the certificate must carry
    std::string user;      // GBK; empty: no login
    std::string password;  // GBK
};

class SmtpClient {
public:
    explicit SmtpClient(SmtpTransport& transport) : t_(transport) {}

    // Greeting, EHLO, STARTTLS when offered, AUTH when a user name is given.
    // Returns the empty text on success, else an error text (never a secret).
    std::string Open(const SmtpLogin& login);

    // One mail transaction; the empty text when the server took the mail.
    // `message` is the built message (not dot-stuffed).
    std::string Send(std::string_view from, std::string_view to, std::string_view message);

    // QUIT, when the connection is still usable.
    void Quit();

    // True once the connection can no longer carry commands (dropped, timed out,
    // garbled); every later Send reports the loss.
    bool Broken() const { return broken_; }

private:
    NetResult Command(std::string_view line, SmtpReply& reply);
    NetResult Read(SmtpReply& reply);
    std::string Fail(NetResult r);
    std::string Ehlo(EhloCapabilities& caps);
    std::string Authenticate(const SmtpLogin& login, const EhloCapabilities& caps);

    SmtpTransport& t_;
    SmtpReplyReader reader_;
    bool broken_ = false;
};

}  // namespace pg
