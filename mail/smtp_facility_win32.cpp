/*
 * Builds the process's single SmtpSession over the platform's net::Connection. OpenTransport opens
 * a connection and wraps it in NetTransport, which forwards each SmtpTransport call and translates
 * net::Status into NetResult. ProcessSmtpSession and ProcessMailFacility create their objects on
 * first call and never free them. The Smtp* functions and the facility all forward to that one
 * session, so the buttons and the free functions share its connection state.
 */
#include "mail/smtp_facility.h"

#include "platform/net/connection.h"

namespace pg {

namespace {

// Each status maps to the result of the same name; a value outside the cases gives kFailed.
NetResult FromNet(net::Status s) {
    switch (s) {
        case net::Status::kOk: return NetResult::kOk;
        case net::Status::kClosed: return NetResult::kClosed;
        case net::Status::kTimeout: return NetResult::kTimeout;
        case net::Status::kFailed: return NetResult::kFailed;
        case net::Status::kCertUntrusted: return NetResult::kCertUntrusted;
        case net::Status::kCertExpired: return NetResult::kCertExpired;
        case net::Status::kCertWrongHost: return NetResult::kCertWrongHost;
    }
    return NetResult::kFailed;
}

class NetTransport : public SmtpTransport {
public:
    // The transport owns the connection, which is destroyed together with the transport.
    explicit NetTransport(std::unique_ptr<net::Connection> c) : c_(std::move(c)) {}
    NetResult Send(std::string_view bytes) override { return FromNet(c_->Send(bytes)); }
    NetResult Receive(std::string& out) override { return FromNet(c_->Receive(out)); }
    NetResult StartTls(std::string_view host) override { return FromNet(c_->StartTls(host)); }
    bool TlsActive() const override { return c_->TlsActive(); }
    std::string LocalName() const override { return c_->LocalAddressLiteral(); }

private:
    std::unique_ptr<net::Connection> c_;
};

// `result` is set even on success; when no connection comes back, the null return goes with the
// status that explains it.
std::unique_ptr<SmtpTransport> OpenTransport(std::string_view host, int port, int timeout_ms, NetResult& result) {
    net::Status status = net::Status::kOk;
    auto c = net::Connection::Open(host, port, timeout_ms, status);
    result = FromNet(status);
    if (!c) return nullptr;
    return std::make_unique<NetTransport>(std::move(c));
}

}  // namespace

SmtpSession& ProcessSmtpSession() {
    // Never destroyed: the session is not closed at exit, and a worker thread may
    // still be inside it while the process ends.
    static SmtpSession* session = new SmtpSession(OpenTransport);
    return *session;
}

bool SmtpConnect(std::string_view host, int port, std::string_view user, std::string_view password) {
    return ProcessSmtpSession().Connect(host, port, user, password);
}

void SmtpDisconnect() { ProcessSmtpSession().Disconnect(); }

std::string SmtpSendMail(std::string_view subject, std::string_view body, std::string_view to,
                         std::string_view from) {
    return ProcessSmtpSession().SendMail(subject, body, to, from);
}

MailFacility& ProcessMailFacility() {
    // Wraps the same session that SmtpConnect, SmtpDisconnect and SmtpSendMail use.
    static MailFacility* facility = new SessionMailFacility(ProcessSmtpSession());
    return *facility;
}

}  // namespace pg
