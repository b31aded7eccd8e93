// A connection: TCP, and TLS over it once started.
#include "platform/net/connection.h"

#include "platform/core/encoding.h"
#include "platform/net/tcp_stream.h"
#include "platform/net/tls_stream.h"

namespace pg::net {

struct Connection::Impl {
    std::unique_ptr<TcpStream> tcp;
    std::unique_ptr<TlsStream> tls;  // goes first: its close_notify needs the socket
};

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(std::string_view host, int port, int timeout_ms, Status& status) {
    status = Status::kFailed;
    const std::wstring whost = GbkToWide(host);
    // An empty host, or one whose conversion gives nothing, fails before any lookup, with status
    // kFailed.
    if (whost.empty()) return nullptr;
    auto impl = std::make_unique<Impl>();
    // On failure TcpStream::Connect sets status itself, for example to kTimeout.
    impl->tcp = TcpStream::Connect(whost, port, timeout_ms, status);
    if (!impl->tcp) return nullptr;
    status = Status::kOk;
    return std::unique_ptr<Connection>(new Connection(std::move(impl)));
}

Status Connection::Send(std::string_view bytes) {
    // Once TLS is up, all traffic goes through it. Before that, or after a failed StartTls, bytes
    // go raw over TCP.
    if (TlsActive()) return impl_->tls->Send(bytes);
    return impl_->tcp->SendRaw(bytes.data(), bytes.size());
}

Status Connection::Receive(std::string& out) {
    if (TlsActive()) return impl_->tls->Receive(out);
    return impl_->tcp->ReceiveRaw(out);
}

Status Connection::StartTls(std::string_view host) {
    // Once a handshake has made a context, its stream cannot start over.
    if (impl_->tls && (impl_->tls->Active() || impl_->tls->HasContext())) return Status::kFailed;
    // A new stream replaces one that never made a context. It borrows the TCP stream, which
    // outlives it because tls is declared after tcp and so is destroyed first.
    impl_->tls = std::make_unique<TlsStream>(*impl_->tcp);
    return impl_->tls->Start(GbkToWide(host));
}

bool Connection::TlsActive() const { return impl_->tls && impl_->tls->Active(); }

std::string Connection::LocalAddressLiteral() const { return impl_->tcp->LocalAddressLiteral(); }

}  // namespace pg::net
