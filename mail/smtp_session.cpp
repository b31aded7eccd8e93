/*
 * Owns one SMTP connection behind mutex_. Connect opens a transport through the injected factory
 * and starts TLS at once on the implicit-TLS port. It then hands the transport to an SmtpClient
 * that greets and logs in, keeping both only on success. SendMail checks both mailboxes, builds
 * the message with a fresh Message-ID and passes it to that client. Each public method takes
 * mutex_; CloseLocked expects it held and drops the client before the transport it refers to.
 */
#include "mail/smtp_session.h"

#include "mail/smtp_texts.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace pg {

SmtpSession::~SmtpSession() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
}

void SmtpSession::CloseLocked() {
    if (client_) client_->Quit();
    client_.reset();
    transport_.reset();
}

bool SmtpSession::Connect(std::string_view host, int port, std::string_view user, std::string_view password) {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
    last_error_.clear();
    if (host.empty() || port < 1 || port > 65535) {
        last_error_ = kErrBadHost;
        return false;
    }
    NetResult result = NetResult::kOk;
    std::unique_ptr<SmtpTransport> transport = factory_(host, port, options_.timeout_ms, result);
    if (!transport) {
        last_error_ = result == NetResult::kTimeout ? kErrTimeout : kErrConnectFailed;
        return false;
    }
    if (port == options_.implicit_tls_port) {
        result = transport->StartTls(host);
        if (result != NetResult::kOk) {
            // Closed and Failed both read as a TLS failure; any other result is shown through
            // NetResultText.
            last_error_ = result == NetResult::kClosed || result == NetResult::kFailed ? kErrTlsFailed
                                                                                       : NetResultText(result);
            return false;
        }
    }
    auto client = std::make_unique<SmtpClient>(*transport);
    SmtpLogin login{std::string(host), std::string(user), std::string(password)};
    std::string error = client->Open(login);
    // On a failed Open, the local client is destroyed before the transport it refers to, since
    // locals go in reverse order, and the session stays closed.
    if (!error.empty()) {
        client->Quit();
        last_error_ = error;
        return false;
    }
    transport_ = std::move(transport);
    client_ = std::move(client);
    return true;
}

void SmtpSession::Disconnect() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
}

bool SmtpSession::Connected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return client_ != nullptr;
}

std::string SmtpSession::LastError() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_error_;
}

void SmtpSession::SetOptions(const SmtpOptions& options) {
    std::lock_guard<std::mutex> lock(mutex_);
    options_ = options;
}

std::string SmtpSession::SendMail(std::string_view subject, std::string_view body, std::string_view to,
                                  std::string_view from) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!client_) return kErrNotConnected;
    // The recipient is checked before the sender, so an empty recipient reports kErrMailboxEmpty
    // even when the sender is also bad.
    for (std::string_view box : {to, from}) {
        switch (CheckMailbox(box)) {
            case MailboxCheck::kEmpty: return kErrMailboxEmpty;
            case MailboxCheck::kInvalid: return kErrMailboxInvalid;
            case MailboxCheck::kOk: break;
        }
    }
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // Seeded once per thread. The Message-ID part joins the hex time, the per-session serial
    // (incremented under mutex_) and 64 random bits: time 0x10 with serial 1 gives "10.1."
    // followed by 16 hex digits.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char unique[64];
    std::snprintf(unique, sizeof unique, "%llx.%u.%016llx", static_cast<unsigned long long>(now), ++serial_,
                  static_cast<unsigned long long>(random()));
    MailMessage mail{std::string(from), std::string(to), std::string(subject), std::string(body)};
    return client_->Send(from, to, BuildMessage(mail, now, unique));
}

}  // namespace pg
