// The one SMTP session of the process: connect and log in, send a mail, disconnect.
// One operation at a time: a send from the monitor thread and a connect from the
// window wait for each other. No operation touches a window, so a caller must read
// its controls before and write them after (the window's thread may be waiting here).
#pragma once

#include "mail/smtp_client.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace pg {

struct SmtpOptions {
    int timeout_ms = 15000;       // connect, and every reply of the server
    int implicit_tls_port = 465;  // TLS from the first byte on this port
};

// Opens a TCP connection; null (and `result` set) when that fails.
using SmtpTransportFactory = std::function<std::unique_ptr<SmtpTransport>(
    std::string_view host, int port, int timeout_ms, NetResult& result)>;

class SmtpSession {
public:
    explicit SmtpSession(SmtpTransportFactory factory) : factory_(std::move(factory)) {}
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // Replaces any open session. False on any failure, with LastError() telling why.
    bool Connect(std::string_view host, int port, std::string_view user, std::string_view password);
    // QUIT (when the connection still works) and close; nothing when not connected.
    void Disconnect();
    // The empty text when the server took the mail, else an error text. The session
    // stays open either way.
    std::string SendMail(std::string_view subject, std::string_view body, std::string_view to,
                         std::string_view from);

    bool Connected();
    // Why the last Connect failed (empty after a success).
    std::string LastError();
    void SetOptions(const SmtpOptions& options);

private:
    void CloseLocked();

    SmtpTransportFactory factory_;
    std::mutex mutex_;
    SmtpOptions options_;
    std::unique_ptr<SmtpTransport> transport_;
    std::unique_ptr<SmtpClient> client_;
    std::string last_error_;
    unsigned serial_ = 0;
};

}  // namespace pg
