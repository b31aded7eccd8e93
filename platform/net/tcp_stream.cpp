/*
 * Gives Windows TCP streams a single time limit. Connect starts Winsock once and resolves the name
 * within the limit. It then tries each address in turn with whatever is left of the same deadline.
 * Each connect is made non-blocking and waited on with select; the socket then goes back to
 * blocking mode with a send timeout. Each receive waits with select for the full limit. SendRaw
 * and ReceiveRaw carry raw bytes and also serve TlsStream as its channel.
 */
#include "platform/net/tcp_stream.h"

#include <mutex>

#include "platform/net/name_lookup.h"

namespace pg::net {

namespace {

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
    // Example: a deadline of 5000 at now 4200 gives 800; at now 5100 it gives 0, which the caller
    // treats as timed out.
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

timeval ToTimeval(int ms) {
    timeval tv;
    tv.tv_sec = ms / 1000;
    // Example: 1500 ms gives 1 s and 500000 µs.
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Connects one address within `ms`; none when it does not answer.
UniqueSocket ConnectOne(const ADDRINFOW* ai, int ms, Status& status) {
    UniqueSocket s(socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol));
    if (!s) return s;
    u_long nonblocking = 1;
    ioctlsocket(s.get(), FIONBIO, &nonblocking);
    if (connect(s.get(), ai->ai_addr, static_cast<int>(ai->ai_addrlen)) != 0) {
        // WSAEWOULDBLOCK means the connect is in progress; any other error fails this address at
        // once.
        if (WSAGetLastError() != WSAEWOULDBLOCK) return {};
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s.get(), &writable);
        FD_SET(s.get(), &failed);
        timeval tv = ToTimeval(ms);
        // Winsock ignores the first argument. Writable means connected, and the exceptfds set
        // reports a failed connect.
        int n = select(0, nullptr, &writable, &failed, &tv);
        int error = 0;
        int len = sizeof error;
        // SO_ERROR catches a connect that failed even though select reported the socket.
        getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len);
        if (n <= 0 || !FD_ISSET(s.get(), &writable) || error != 0) {
            // Only a wait that ran out sets kTimeout; a refusal leaves status as it was, and the
            // caller moves on to the next address.
            if (n == 0) status = Status::kTimeout;
            return {};
        }
    }
    nonblocking = 0;
    ioctlsocket(s.get(), FIONBIO, &nonblocking);
    // Commands are small and each waits for its reply: Nagle would only add delay.
    BOOL nodelay = TRUE;
    setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&nodelay), sizeof nodelay);
    // Sends share the same limit. SO_SNDTIMEO of 0 would mean no timeout, so a spent limit becomes
    // 1 ms.
    DWORD send_limit = static_cast<DWORD>(ms > 0 ? ms : 1);
    setsockopt(s.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&send_limit), sizeof send_limit);
    return s;
}

}  // namespace

std::unique_ptr<TcpStream> TcpStream::Connect(const std::wstring& host, int port, int timeout_ms, Status& status) {
    StartWinsock();
    // The deadline is taken before the lookup, so the name lookup and all connects share one
    // timeout_ms.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    UniqueAddrInfo found = LookUpName(host, std::to_wstring(port), timeout_ms, status);
    if (!found) return nullptr;
    UniqueSocket s;
    // The loop stops at the first socket that connects; when none does, status holds what the last
    // failing address set.
    for (const ADDRINFOW* ai = found.get(); ai && !s; ai = ai->ai_next) {
        int left = Remaining(deadline);
        if (left == 0) {
            status = Status::kTimeout;
            break;
        }
        s = ConnectOne(ai, left, status);
    }
    if (!s) return nullptr;
    return std::unique_ptr<TcpStream>(new TcpStream(std::move(s), timeout_ms));
}

Status TcpStream::SendRaw(const char* data, std::size_t size) {
    while (size > 0) {
        int n = send(socket_.get(), data, static_cast<int>(size), 0);
        // A send cut off by SO_SNDTIMEO reports WSAETIMEDOUT; every other failure, or a zero
        // return, is treated as the connection gone.
        if (n <= 0) return WSAGetLastError() == WSAETIMEDOUT ? Status::kTimeout : Status::kClosed;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return Status::kOk;
}

Status TcpStream::ReceiveRaw(std::string& out) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_.get(), &readable);
    timeval tv = ToTimeval(timeout_ms_);
    // Each receive gets the full timeout_ms, not a remainder of a shared deadline.
    int ready = select(0, &readable, nullptr, nullptr, &tv);
    if (ready == 0) return Status::kTimeout;
    if (ready < 0) return Status::kFailed;
    char buf[16384];
    int n = recv(socket_.get(), buf, sizeof buf, 0);
    if (n == 0) return Status::kClosed;
    // A reset by the peer counts as closed, like an orderly shutdown.
    if (n < 0) return WSAGetLastError() == WSAECONNRESET ? Status::kClosed : Status::kFailed;
    out.append(buf, static_cast<std::size_t>(n));
    return Status::kOk;
}

std::string TcpStream::LocalAddressLiteral() const {
    sockaddr_storage addr = {};
    int len = sizeof addr;
    // When the local address cannot be read, the loopback literal is returned instead of a
    // failure.
    if (getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "[127.0.0.1]";
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
        return std::string("[IPv6:") + text + "]";
    }
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
    return std::string("[") + text + "]";
}

}  // namespace pg::net
