/*
 * Runs a TLS 1.2 client through Schannel on top of a RawChannel. Start runs the handshake, checks
 * the server certificate with VerifyServerCertificate and reads the record sizes; only then does
 * it mark the stream active. The handshake and Receive share encrypted_, which holds received
 * bytes not yet consumed, so data arriving with the last handshake message is not lost. plain_
 * holds decrypted bytes not yet handed out. Send encrypts in records of at most cbMaximumMessage
 * bytes. The destructor sends close_notify only for an active stream.
 */
#include "platform/net/tls_stream.h"

#include <vector>

#include "platform/net/tls_verify.h"

namespace pg::net {

namespace {

// ISC_REQ_ALLOCATE_MEMORY makes the provider allocate each output token, which
// UniqueSecurityBuffer releases; ISC_REQ_STREAM selects stream rather than datagram mode.
constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;

}  // namespace

TlsStream::~TlsStream() {
    if (active_) SendCloseNotify();
}

Status TlsStream::Start(const std::wstring& host) {
    // A stream runs at most one handshake: a context from an earlier try, even a failed one,
    // refuses a restart.
    if (active_ || HasContext()) return Status::kFailed;
    if (Status s = Handshake(host); s != Status::kOk) return s;
    const SecurityFunctionTableW* sspi = SecurityInterface();
    UniqueCertContext cert;
    if (sspi->QueryContextAttributesW(context_.addressof(), SECPKG_ATTR_REMOTE_CERT_CONTEXT, cert.put()) !=
            SEC_E_OK ||
        !cert) {
        // A server that presents no certificate is reported as untrusted, not as a generic
        // failure.
        return Status::kCertUntrusted;
    }
    if (Status verdict = VerifyServerCertificate(cert.get(), host); verdict != Status::kOk) return verdict;
    // sizes_ gives the header, trailer and maximum message lengths that Send needs to frame
    // records.
    if (sspi->QueryContextAttributesW(context_.addressof(), SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK) {
        return Status::kFailed;
    }
    // active_ is set last, so after a failed verification or size query the destructor sends no
    // close_notify.
    active_ = true;
    return Status::kOk;
}

Status TlsStream::SendToken(const SecBuffer& token) {
    // A step may produce no output token, and then nothing is sent.
    if (!token.pvBuffer || token.cbBuffer == 0) return Status::kOk;
    return channel_.SendRaw(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
}

Status TlsStream::Handshake(const std::wstring& target) {
    const SecurityFunctionTableW* sspi = SecurityInterface();
    if (!sspi) return Status::kFailed;
    SCHANNEL_CRED sc = {};
    sc.dwVersion = SCHANNEL_CRED_VERSION;
    // Only TLS 1.2 is offered.
    sc.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    // Schannel under Wine checks nothing itself; we verify the peer ourselves, and
    // do the same on Windows so both behave alike.
    sc.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    wchar_t package[] = UNISP_NAME_W;
    CredHandle cred;
    if (sspi->AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &sc, nullptr, nullptr,
                                        &cred, &expiry) != SEC_E_OK) {
        return Status::kFailed;
    }
    // From here on the credentials are held, so they are freed on every later return.
    credentials_.reset(cred);

    wchar_t* name = const_cast<wchar_t*>(target.c_str());
    SecBuffer out_buf = {0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc out_desc = {SECBUFFER_VERSION, 1, &out_buf};
    ULONG attrs = 0;
    CtxtHandle context;
    // The first call has no context and no input, and produces the ClientHello in out_buf.
    SECURITY_STATUS st = sspi->InitializeSecurityContextW(&cred, nullptr, name, kContextFlags, 0, 0, nullptr, 0,
                                                          &context, &out_desc, &attrs, nullptr);
    // What the provider allocated is let go of on every way out, a failure too.
    UniqueSecurityBuffer token(out_buf.pvBuffer);
    // A context is stored only when the provider made one; from then on Start refuses to run
    // again.
    if (st == SEC_E_OK || st == SEC_I_CONTINUE_NEEDED) context_.reset(context);
    // The first step must ask to continue; any other status, SEC_E_OK included, ends the
    // handshake.
    if (st != SEC_I_CONTINUE_NEEDED) return Status::kFailed;
    if (Status s = SendToken(out_buf); s != Status::kOk) return s;

    // Bytes already buffered are used before anything more is read from the socket.
    bool need_more = encrypted_.empty();
    // The 64-round cap ends the exchange with a server that never finishes.
    for (int round = 0; round < 64; ++round) {
        if (need_more) {
            if (Status s = channel_.ReceiveRaw(encrypted_); s != Status::kOk) return s;
        }
        // The second buffer comes back as SECBUFFER_EXTRA when the input held more than this step
        // consumed.
        SecBuffer in_bufs[2] = {{static_cast<ULONG>(encrypted_.size()), SECBUFFER_TOKEN, encrypted_.data()},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc in_desc = {SECBUFFER_VERSION, 2, in_bufs};
        out_buf = {0, SECBUFFER_TOKEN, nullptr};
        st = sspi->InitializeSecurityContextW(&cred, context_.addressof(), name, kContextFlags, 0, 0, &in_desc, 0,
                                              nullptr, &out_desc, &attrs, nullptr);
        token.reset(out_buf.pvBuffer);
        // On a partial record, more bytes are read, and ReceiveRaw appends them to encrypted_
        // before the retry.
        if (st == SEC_E_INCOMPLETE_MESSAGE) {
            need_more = true;
            continue;
        }
        if (st == SEC_I_INCOMPLETE_CREDENTIALS) {
            // The server asks for a client certificate: go on without one, same input.
            need_more = false;
            continue;
        }
        if (st != SEC_E_OK && st != SEC_I_CONTINUE_NEEDED) return Status::kFailed;
        if (Status s = SendToken(out_buf); s != Status::kOk) return s;
        // What the server sent beyond this step (the implicit-TLS greeting may
        // already be here) stays for the next step or for Receive.
        if (in_bufs[1].BufferType == SECBUFFER_EXTRA && in_bufs[1].cbBuffer > 0) {
            // The extra bytes are the tail of encrypted_: with 300 bytes buffered and cbBuffer 40,
            // the first 260 are dropped and the last 40 kept.
            encrypted_.erase(0, encrypted_.size() - in_bufs[1].cbBuffer);
        } else {
            encrypted_.clear();
        }
        if (st == SEC_E_OK) return Status::kOk;
        // Leftover bytes are tried again before more are read.
        need_more = encrypted_.empty();
    }
    return Status::kFailed;
}

Status TlsStream::Receive(std::string& out) {
    for (;;) {
        // Decrypted bytes from an earlier round are handed out first, all at once, appended to
        // out.
        if (!plain_.empty()) {
            out += plain_;
            plain_.clear();
            return Status::kOk;
        }
        if (!encrypted_.empty()) {
            // DecryptMessage works in place. Its four buffers come back as header, data, trailer
            // and any extra bytes that belong to the next record.
            SecBuffer bufs[4] = {{static_cast<ULONG>(encrypted_.size()), SECBUFFER_DATA, encrypted_.data()},
                                 {0, SECBUFFER_EMPTY, nullptr},
                                 {0, SECBUFFER_EMPTY, nullptr},
                                 {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc = {SECBUFFER_VERSION, 4, bufs};
            SECURITY_STATUS st = SecurityInterface()->DecryptMessage(context_.addressof(), &desc, 0, nullptr);
            if (st == SEC_E_OK) {
                std::string extra;
                for (const SecBuffer& b : bufs) {
                    // Both data and extra point into encrypted_, so each is copied before
                    // encrypted_ is replaced.
                    if (b.BufferType == SECBUFFER_DATA && b.pvBuffer) plain_.append(static_cast<char*>(b.pvBuffer), b.cbBuffer);
                    if (b.BufferType == SECBUFFER_EXTRA && b.pvBuffer) extra.assign(static_cast<char*>(b.pvBuffer), b.cbBuffer);
                }
                encrypted_ = std::move(extra);
                // Looping back returns plain_. A record with no data leaves plain_ empty, and the
                // loop then decrypts the extra bytes or reads more.
                continue;
            }
            // SEC_I_CONTEXT_EXPIRED means the peer sent close_notify.
            if (st == SEC_I_CONTEXT_EXPIRED) return Status::kClosed;
            if (st != SEC_E_INCOMPLETE_MESSAGE) return Status::kFailed;
        }
        // This is reached with nothing buffered or with an incomplete record. The read appends to
        // encrypted_, and the loop decrypts again.
        if (Status s = channel_.ReceiveRaw(encrypted_); s != Status::kOk) return s;
    }
}

Status TlsStream::Send(std::string_view bytes) {
    // One buffer sized for a full record is reused for every chunk.
    std::vector<char> record(sizes_.cbHeader + sizes_.cbMaximumMessage + sizes_.cbTrailer);
    while (!bytes.empty()) {
        // Example: with cbMaximumMessage 16384, 40000 bytes go out as records of 16384, 16384 and
        // 7232.
        size_t n = bytes.size() < sizes_.cbMaximumMessage ? bytes.size() : sizes_.cbMaximumMessage;
        std::copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n), record.begin() + sizes_.cbHeader);
        SecBuffer bufs[4] = {{sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                             {static_cast<ULONG>(n), SECBUFFER_DATA, record.data() + sizes_.cbHeader},
                             {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes_.cbHeader + n},
                             {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, bufs};
        if (SecurityInterface()->EncryptMessage(context_.addressof(), 0, &desc, 0) != SEC_E_OK) return Status::kFailed;
        // One send per record: split sends meet delayed ACKs.
        if (Status s = channel_.SendRaw(record.data(), bufs[0].cbBuffer + bufs[1].cbBuffer + bufs[2].cbBuffer);
            s != Status::kOk) {
            return s;
        }
        bytes.remove_prefix(n);
    }
    return Status::kOk;
}

void TlsStream::SendCloseNotify() {
    const SecurityFunctionTableW* sspi = SecurityInterface();
    // SCHANNEL_SHUTDOWN tells the context to produce a close_notify alert on the next
    // InitializeSecurityContextW call.
    DWORD type = SCHANNEL_SHUTDOWN;
    SecBuffer control = {sizeof type, SECBUFFER_TOKEN, &type};
    SecBufferDesc control_desc = {SECBUFFER_VERSION, 1, &control};
    if (sspi->ApplyControlToken(context_.addressof(), &control_desc) != SEC_E_OK) return;
    SecBuffer out_buf = {0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc out_desc = {SECBUFFER_VERSION, 1, &out_buf};
    ULONG attrs = 0;
    CredHandle cred = credentials_.get();
    SECURITY_STATUS st = sspi->InitializeSecurityContextW(&cred, context_.addressof(), nullptr, kContextFlags, 0, 0,
                                                          nullptr, 0, nullptr, &out_desc, &attrs, nullptr);
    UniqueSecurityBuffer token(out_buf.pvBuffer);
    // Failures are ignored and nothing is returned, since this runs from the destructor.
    if (st == SEC_E_OK || st == SEC_I_CONTINUE_NEEDED) SendToken(out_buf);
}

}  // namespace pg::net
