// A scripted SMTP server behind the transport interface, for the dialogue tests.
// It answers like a small real server and records every line the client sent,
// with whether TLS was up at that moment.
#pragma once

#include "mail/smtp_client.h"

#include <set>
#include <string>
#include <vector>

namespace pg::test {

std::string Base64Decode(std::string_view text);

struct FakeServerConfig {
    bool offer_starttls = true;
    bool tls_from_start = false;         // the transport is already TLS (implicit TLS)
    std::string auth = "PLAIN LOGIN";    // AUTH mechanisms offered ("" = none)
    bool auth_in_clear = false;          // offer AUTH before TLS too
    bool ehlo_refused = false;           // 502 to EHLO, forcing HELO
    std::string greeting = "220 fake.example ESMTP";
    std::string user = "user";           // accepted credentials (UTF-8)
    std::string password = "secret";
    NetResult tls_result = NetResult::kOk;
    std::set<std::string> refused_rcpt;  // addresses answered with 550
    bool drop_in_data = false;           // close the connection while the message arrives
    bool silent = false;                 // never answer anything
    bool extra_after_starttls = false;   // injects a clear-text line after the 220 to STARTTLS
};

struct SentLine {
    std::string text;
    bool tls;
};

class FakeSmtpServer : public SmtpTransport {
public:
    explicit FakeSmtpServer(FakeServerConfig config);

    NetResult Send(std::string_view bytes) override;
    NetResult Receive(std::string& out) override;
    NetResult StartTls(std::string_view host) override;
    bool TlsActive() const override { return tls_; }
    std::string LocalName() const override { return "[127.0.0.1]"; }

    const std::vector<SentLine>& lines() const { return lines_; }
    const std::vector<std::string>& messages() const { return messages_; }  // un-stuffed DATA
    const std::string& tls_host() const { return tls_host_; }
    int starttls_calls() const { return starttls_calls_; }
    bool closed() const { return closed_; }
    void Drop() { closed_ = true; }
    bool Sent(std::string_view prefix) const;
    // True when any line starting with `prefix` went out without TLS.
    bool SentInClear(std::string_view prefix) const;

private:
    void Line(const std::string& line);
    void Reply(const std::string& text) { pending_ += text + "\r\n"; }

    FakeServerConfig c_;
    bool tls_ = false;
    bool closed_ = false;
    std::string tls_host_;
    int starttls_calls_ = 0;
    std::string in_;
    std::string pending_;
    enum class Mode { kCommand, kLoginUser, kLoginPassword, kData } mode_ = Mode::kCommand;
    std::string login_user_;
    std::string data_;
    std::vector<SentLine> lines_;
    std::vector<std::string> messages_;
};

}  // namespace pg::test
