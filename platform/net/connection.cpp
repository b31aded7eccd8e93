#include "platform/net/connection.h"

#include "platform/core/encoding.h"
#include "platform/net/tls_verify.h"
#include "platform/thread/thread.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <sspi.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace pg::net {

namespace {

// The security provider interface, loaded on first use: linking secur32 would load
// it (and under Wine its Kerberos and NTLM providers) at every start of the
// guardian, though most runs never open a mail session.
const SecurityFunctionTableW* Sspi() {
    static const SecurityFunctionTableW* table = [] () -> const SecurityFunctionTableW* {
        HMODULE module = LoadLibraryW(L"secur32.dll");
        if (!module) return nullptr;
        auto init = reinterpret_cast<INIT_SECURITY_INTERFACE_W>(
            reinterpret_cast<void*>(GetProcAddress(module, "InitSecurityInterfaceW")));
        return init ? init() : nullptr;
    }();
    return table;
}

void StartWinsock() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

// Milliseconds left until `deadline` (a GetTickCount64 value), never negative.
int Remaining(ULONGLONG deadline) {
    ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

timeval ToTimeval(int ms) {
    timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Connects one address within `ms`; INVALID_SOCKET when it does not answer.
SOCKET ConnectOne(const ADDRINFOW* ai, int ms, Status& status) {
    SOCKET s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
    if (s == INVALID_SOCKET) return s;
    u_long nonblocking = 1;
    ioctlsocket(s, FIONBIO, &nonblocking);
    if (connect(s, ai->ai_addr, static_cast<int>(ai->ai_addrlen)) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            closesocket(s);
            return INVALID_SOCKET;
        }
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv = ToTimeval(ms);
        int n = select(0, nullptr, &writable, &failed, &tv);
        int error = 0;
        int len = sizeof error;
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len);
        if (n <= 0 || !FD_ISSET(s, &writable) || error != 0) {
            if (n == 0) status = Status::kTimeout;
            closesocket(s);
            return INVALID_SOCKET;
        }
    }
    nonblocking = 0;
    ioctlsocket(s, FIONBIO, &nonblocking);
    // Commands are small and each waits for its reply: Nagle would only add delay.
    BOOL nodelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&nodelay), sizeof nodelay);
    DWORD send_limit = static_cast<DWORD>(ms > 0 ? ms : 1);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&send_limit), sizeof send_limit);
    return s;
}

// GetAddrInfoW has no time limit of its own (an unreachable name server can hold
// it for long), so it runs on a helper thread that is abandoned at the deadline.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    bool abandoned = false;
    ADDRINFOW* result = nullptr;
};

ADDRINFOW* Resolve(const std::wstring& host, const std::wstring& port, int ms, Status& status) {
    auto lookup = std::make_shared<Lookup>();
    const bool started = StartWorkerThread([lookup, host, port] {
        ADDRINFOW hints = {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        ADDRINFOW* found = nullptr;
        if (GetAddrInfoW(host.c_str(), port.c_str(), &hints, &found) != 0) found = nullptr;
        std::lock_guard<std::mutex> lock(lookup->mutex);
        if (lookup->abandoned) {
            if (found) FreeAddrInfoW(found);
            return;
        }
        lookup->result = found;
        lookup->done = true;
        lookup->done_signal.notify_all();
    });
    if (!started) return nullptr;
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->done_signal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return lookup->done; })) {
        lookup->abandoned = true;
        status = Status::kTimeout;
        return nullptr;
    }
    return lookup->result;
}

constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;

}  // namespace

struct Connection::Impl {
    SOCKET socket = INVALID_SOCKET;
    int timeout_ms = 15000;
    bool tls = false;
    bool have_cred = false;
    bool have_context = false;
    CredHandle cred = {};
    CtxtHandle context = {};
    SecPkgContext_StreamSizes sizes = {};
    std::string encrypted;  // received, not yet decrypted (handshake leftovers too)
    std::string plain;      // decrypted, not yet handed out

    ~Impl() {
        if (tls) SendCloseNotify();
        if (have_context) Sspi()->DeleteSecurityContext(&context);
        if (have_cred) Sspi()->FreeCredentialsHandle(&cred);
        if (socket != INVALID_SOCKET) closesocket(socket);
    }

    Status SendRaw(const char* data, size_t size) {
        while (size > 0) {
            int n = send(socket, data, static_cast<int>(size), 0);
            if (n <= 0) return WSAGetLastError() == WSAETIMEDOUT ? Status::kTimeout : Status::kClosed;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return Status::kOk;
    }

    Status ReceiveRaw(std::string& out) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        timeval tv = ToTimeval(timeout_ms);
        int ready = select(0, &readable, nullptr, nullptr, &tv);
        if (ready == 0) return Status::kTimeout;
        if (ready < 0) return Status::kFailed;
        char buf[16384];
        int n = recv(socket, buf, sizeof buf, 0);
        if (n == 0) return Status::kClosed;
        if (n < 0) return WSAGetLastError() == WSAECONNRESET ? Status::kClosed : Status::kFailed;
        out.append(buf, static_cast<size_t>(n));
        return Status::kOk;
    }

    // Sends what InitializeSecurityContext produced and frees it.
    Status SendToken(SecBuffer& token) {
        Status s = Status::kOk;
        if (token.pvBuffer && token.cbBuffer > 0) s = SendRaw(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
        if (token.pvBuffer) Sspi()->FreeContextBuffer(token.pvBuffer);
        token.pvBuffer = nullptr;
        return s;
    }

    Status Handshake(const std::wstring& target) {
        SCHANNEL_CRED sc = {};
        sc.dwVersion = SCHANNEL_CRED_VERSION;
        sc.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
        // Schannel under Wine checks nothing itself; we verify the peer below, and
        // do the same on Windows so both behave alike.
        sc.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
        TimeStamp expiry;
        wchar_t package[] = UNISP_NAME_W;
        if (!Sspi()) return Status::kFailed;
        if (Sspi()->AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &sc, nullptr, nullptr, &cred,
                                      &expiry) != SEC_E_OK) {
            return Status::kFailed;
        }
        have_cred = true;

        wchar_t* name = const_cast<wchar_t*>(target.c_str());
        SecBuffer out_buf = {0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc out_desc = {SECBUFFER_VERSION, 1, &out_buf};
        ULONG attrs = 0;
        SECURITY_STATUS st = Sspi()->InitializeSecurityContextW(&cred, nullptr, name, kContextFlags, 0, 0, nullptr, 0,
                                                        &context, &out_desc, &attrs, nullptr);
        if (st != SEC_I_CONTINUE_NEEDED) return Status::kFailed;
        have_context = true;
        if (Status s = SendToken(out_buf); s != Status::kOk) return s;

        bool need_more = encrypted.empty();
        for (int round = 0; round < 64; ++round) {
            if (need_more) {
                if (Status s = ReceiveRaw(encrypted); s != Status::kOk) return s;
            }
            SecBuffer in_bufs[2] = {{static_cast<ULONG>(encrypted.size()), SECBUFFER_TOKEN, encrypted.data()},
                                    {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc in_desc = {SECBUFFER_VERSION, 2, in_bufs};
            out_buf = {0, SECBUFFER_TOKEN, nullptr};
            st = Sspi()->InitializeSecurityContextW(&cred, &context, name, kContextFlags, 0, 0, &in_desc, 0, nullptr,
                                            &out_desc, &attrs, nullptr);
            if (st == SEC_E_INCOMPLETE_MESSAGE) {
                need_more = true;
                continue;
            }
            if (st == SEC_I_INCOMPLETE_CREDENTIALS) {
                // The server asks for a client certificate: go on without one, same input.
                if (out_buf.pvBuffer) Sspi()->FreeContextBuffer(out_buf.pvBuffer);
                need_more = false;
                continue;
            }
            if (st != SEC_E_OK && st != SEC_I_CONTINUE_NEEDED) {
                if (out_buf.pvBuffer) Sspi()->FreeContextBuffer(out_buf.pvBuffer);
                return Status::kFailed;
            }
            if (Status s = SendToken(out_buf); s != Status::kOk) return s;
            // What the server sent beyond this step (the implicit-TLS greeting may
            // already be here) stays for the next step or for Receive.
            if (in_bufs[1].BufferType == SECBUFFER_EXTRA && in_bufs[1].cbBuffer > 0) {
                encrypted.erase(0, encrypted.size() - in_bufs[1].cbBuffer);
            } else {
                encrypted.clear();
            }
            if (st == SEC_E_OK) return Status::kOk;
            need_more = encrypted.empty();
        }
        return Status::kFailed;
    }

    Status Decrypted(std::string& out) {
        for (;;) {
            if (!plain.empty()) {
                out += plain;
                plain.clear();
                return Status::kOk;
            }
            if (!encrypted.empty()) {
                SecBuffer bufs[4] = {{static_cast<ULONG>(encrypted.size()), SECBUFFER_DATA, encrypted.data()},
                                     {0, SECBUFFER_EMPTY, nullptr},
                                     {0, SECBUFFER_EMPTY, nullptr},
                                     {0, SECBUFFER_EMPTY, nullptr}};
                SecBufferDesc desc = {SECBUFFER_VERSION, 4, bufs};
                SECURITY_STATUS st = Sspi()->DecryptMessage(&context, &desc, 0, nullptr);
                if (st == SEC_E_OK) {
                    std::string extra;
                    for (const SecBuffer& b : bufs) {
                        if (b.BufferType == SECBUFFER_DATA && b.pvBuffer) plain.append(static_cast<char*>(b.pvBuffer), b.cbBuffer);
                        if (b.BufferType == SECBUFFER_EXTRA && b.pvBuffer) extra.assign(static_cast<char*>(b.pvBuffer), b.cbBuffer);
                    }
                    encrypted = std::move(extra);
                    continue;
                }
                if (st == SEC_I_CONTEXT_EXPIRED) return Status::kClosed;
                if (st != SEC_E_INCOMPLETE_MESSAGE) return Status::kFailed;
            }
            if (Status s = ReceiveRaw(encrypted); s != Status::kOk) return s;
        }
    }

    Status Encrypted(std::string_view bytes) {
        std::vector<char> record(sizes.cbHeader + sizes.cbMaximumMessage + sizes.cbTrailer);
        while (!bytes.empty()) {
            size_t n = bytes.size() < sizes.cbMaximumMessage ? bytes.size() : sizes.cbMaximumMessage;
            std::copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n), record.begin() + sizes.cbHeader);
            SecBuffer bufs[4] = {{sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                                 {static_cast<ULONG>(n), SECBUFFER_DATA, record.data() + sizes.cbHeader},
                                 {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes.cbHeader + n},
                                 {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc = {SECBUFFER_VERSION, 4, bufs};
            if (Sspi()->EncryptMessage(&context, 0, &desc, 0) != SEC_E_OK) return Status::kFailed;
            // One send per record: split sends meet delayed ACKs.
            if (Status s = SendRaw(record.data(), bufs[0].cbBuffer + bufs[1].cbBuffer + bufs[2].cbBuffer);
                s != Status::kOk) {
                return s;
            }
            bytes.remove_prefix(n);
        }
        return Status::kOk;
    }

    void SendCloseNotify() {
        DWORD type = SCHANNEL_SHUTDOWN;
        SecBuffer control = {sizeof type, SECBUFFER_TOKEN, &type};
        SecBufferDesc control_desc = {SECBUFFER_VERSION, 1, &control};
        if (Sspi()->ApplyControlToken(&context, &control_desc) != SEC_E_OK) return;
        SecBuffer out_buf = {0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc out_desc = {SECBUFFER_VERSION, 1, &out_buf};
        ULONG attrs = 0;
        SECURITY_STATUS st = Sspi()->InitializeSecurityContextW(&cred, &context, nullptr, kContextFlags, 0, 0, nullptr, 0,
                                                        nullptr, &out_desc, &attrs, nullptr);
        if (st == SEC_E_OK || st == SEC_I_CONTINUE_NEEDED) {
            SendToken(out_buf);
        } else if (out_buf.pvBuffer) {
            Sspi()->FreeContextBuffer(out_buf.pvBuffer);
        }
    }
};

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(std::string_view host, int port, int timeout_ms, Status& status) {
    StartWinsock();
    status = Status::kFailed;
    const std::wstring whost = GbkToWide(host);
    if (whost.empty()) return nullptr;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    ADDRINFOW* found = Resolve(whost, std::to_wstring(port), timeout_ms, status);
    if (!found) return nullptr;
    SOCKET s = INVALID_SOCKET;
    for (const ADDRINFOW* ai = found; ai && s == INVALID_SOCKET; ai = ai->ai_next) {
        int left = Remaining(deadline);
        if (left == 0) {
            status = Status::kTimeout;
            break;
        }
        s = ConnectOne(ai, left, status);
    }
    FreeAddrInfoW(found);
    if (s == INVALID_SOCKET) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->socket = s;
    impl->timeout_ms = timeout_ms;
    status = Status::kOk;
    return std::unique_ptr<Connection>(new Connection(std::move(impl)));
}

Status Connection::Send(std::string_view bytes) {
    if (impl_->tls) return impl_->Encrypted(bytes);
    return impl_->SendRaw(bytes.data(), bytes.size());
}

Status Connection::Receive(std::string& out) {
    if (impl_->tls) return impl_->Decrypted(out);
    return impl_->ReceiveRaw(out);
}

Status Connection::StartTls(std::string_view host) {
    if (impl_->tls || impl_->have_context) return Status::kFailed;
    const std::wstring target = GbkToWide(host);
    if (Status s = impl_->Handshake(target); s != Status::kOk) return s;
    PCCERT_CONTEXT cert = nullptr;
    if (Sspi()->QueryContextAttributesW(&impl_->context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK || !cert) {
        return Status::kCertUntrusted;
    }
    Status verdict = VerifyServerCertificate(cert, target);
    CertFreeCertificateContext(cert);
    if (verdict != Status::kOk) return verdict;
    if (Sspi()->QueryContextAttributesW(&impl_->context, SECPKG_ATTR_STREAM_SIZES, &impl_->sizes) != SEC_E_OK) {
        return Status::kFailed;
    }
    impl_->tls = true;
    return Status::kOk;
}

bool Connection::TlsActive() const { return impl_->tls; }

std::string Connection::LocalAddressLiteral() const {
    sockaddr_storage addr = {};
    int len = sizeof addr;
    if (getsockname(impl_->socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "[127.0.0.1]";
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
        return std::string("[IPv6:") + text + "]";
    }
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
    return std::string("[") + text + "]";
}

}  // namespace pg::net
