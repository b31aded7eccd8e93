#include "platform/net/name_lookup.h"

#include "platform/thread/thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace pg::net {

namespace {

// GetAddrInfoW has no time limit of its own (an unreachable name server can hold
// it for long), so it runs on a helper thread that is abandoned at the deadline.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    bool abandoned = false;
    UniqueAddrInfo result;
};

}  // namespace

UniqueAddrInfo LookUpName(const std::wstring& host, const std::wstring& port, int ms, Status& status) {
    auto lookup = std::make_shared<Lookup>();
    const bool started = StartWorkerThread([lookup, host, port] {
        ADDRINFOW hints = {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        UniqueAddrInfo found;
        if (GetAddrInfoW(host.c_str(), port.c_str(), &hints, found.put()) != 0) found.reset();
        std::lock_guard<std::mutex> lock(lookup->mutex);
        if (lookup->abandoned) return;  // nobody waits for the addresses: they go here
        lookup->result = std::move(found);
        lookup->done = true;
        lookup->done_signal.notify_all();
    });
    if (!started) return {};
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->done_signal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return lookup->done; })) {
        lookup->abandoned = true;
        status = Status::kTimeout;
        return {};
    }
    return std::move(lookup->result);
}

}  // namespace pg::net
