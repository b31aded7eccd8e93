// Threads that are let go, and the connections whose name lookups run on them:
// many at once from two threads, and every one must run and answer in time.
#include "platform/net/connection.h"
#include "platform/thread/thread.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace pg {
namespace {

using namespace std::chrono_literals;

struct Signal {
    std::mutex mutex;
    std::condition_variable changed;
    int value = -1;
};

TEST(StartWorkerThread, EveryRoutineRunsWithWhatItCarries) {
    constexpr int kPerStarter = 300;
    std::atomic<int> not_started{0}, lost{0}, garbled{0};
    auto starter = [&](int first) {
        for (int i = first; i < first + kPerStarter; ++i) {
            auto signal = std::make_shared<Signal>();
            if (!StartWorkerThread([signal, i] {
                    std::lock_guard<std::mutex> lock(signal->mutex);
                    signal->value = i;
                    signal->changed.notify_all();
                })) {
                ++not_started;
                continue;
            }
            std::unique_lock<std::mutex> lock(signal->mutex);
            if (!signal->changed.wait_for(lock, 10s, [&] { return signal->value != -1; })) {
                ++lost;
                return;
            }
            if (signal->value != i) ++garbled;
        }
    };
    std::thread a(starter, 0), b(starter, kPerStarter);
    a.join();
    b.join();
    EXPECT_EQ(not_started, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(garbled, 0);
}

// A port on this machine where nothing listens (bound, then let go).
int ClosedPort() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        closesocket(s);
        return 0;
    }
    closesocket(s);
    return ntohs(addr.sin_port);
}

TEST(ConnectionLookups, EachAnswersWithinTheLimit) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const int port = ClosedPort();
    ASSERT_NE(port, 0);
    // Refused at once after the lookup: a lookup that never answers shows as a timeout.
    constexpr int kPerCaller = 100;
    std::atomic<int> timeouts{0}, others{0};
    auto caller = [&] {
        for (int i = 0; i < kPerCaller; ++i) {
            net::Status status = net::Status::kOk;
            auto c = net::Connection::Open("localhost", port, 10000, status);
            if (status == net::Status::kTimeout) ++timeouts;
            else if (c || status != net::Status::kFailed) ++others;
        }
    };
    std::thread a(caller), b(caller);
    a.join();
    b.join();
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(others, 0);
    WSACleanup();
}

}  // namespace
}  // namespace pg
