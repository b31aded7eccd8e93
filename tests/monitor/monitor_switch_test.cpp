// 按钮1 and the monitor thread's loop: the caption, MonitorActive, one thread at most,
// and a stop seen after the pass and its pause.
#include "monitor/monitor_switch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "monitor/monitor_texts.h"

namespace pg {
namespace {

using namespace std::chrono_literals;

struct Button : MonitorButton {
    std::string caption = kCaptionMonitor;
    std::string Caption() override { return caption; }
    void SetCaption(std::string_view text) override { caption = text; }
};

TEST(ToggleMonitoring, CaptionAndMonitorActive) {
    const struct {
        const char* name;
        std::string caption;
        int active;
        bool thread_starts;
        std::string caption_after;
        int active_after;
        int starts;
    } cases[] = {
        {"off: a click starts the thread", kCaptionMonitor, 0, true, kCaptionStop, 1, 1},
        {"off: the thread cannot be made", kCaptionMonitor, 0, false, kCaptionMonitor, 0, 1},
        {"on: a click asks it to stop", kCaptionStop, 1, true, kCaptionMonitor, 1, 0},
        {"stopping: a click changes nothing", kCaptionMonitor, 1, true, kCaptionMonitor, 1, 0},
        {"any caption but 监视 asks to stop", "监视 ", 0, true, kCaptionMonitor, 0, 0},
    };
    for (const auto& tc : cases) {
        Button button;
        button.caption = tc.caption;
        MonitorActive = tc.active;
        int starts = 0;
        ToggleMonitoring(button, [&] {
            ++starts;
            EXPECT_EQ(MonitorActive, 1) << tc.name << ": set before the thread runs";
            return tc.thread_starts;
        });
        EXPECT_EQ(button.caption, tc.caption_after) << tc.name;
        EXPECT_EQ(MonitorActive, tc.active_after) << tc.name;
        EXPECT_EQ(starts, tc.starts) << tc.name;
    }
    MonitorActive = 0;
    // Leave the stop flag down for the other tests.
    Button button;
    button.caption = kCaptionStop;
    ToggleMonitoring(button, [] { return false; });
}

// A pass the test holds open until it lets it go, and a count of passes.
class HeldPasses {
public:
    void Pass() {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_ >= started_; });
    }
    void WaitStarted(int n) {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, 10s, [&] { return started_ >= n; })) << "pass " << n << " never began";
    }
    void Release() {
        std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    int started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    int released_ = 0;
};

TEST(RunMonitoring, TwoQuickClicksDuringAPassEndMonitoringAfterIt) {
    MonitorActive = 0;
    Button button;
    HeldPasses passes;
    std::thread worker;
    std::atomic<int> pauses{0};
    auto start = [&] {
        worker = std::thread([&] {
            RunMonitoring([&] { passes.Pass(); }, [&] { ++pauses; });
        });
        return true;
    };

    ToggleMonitoring(button, start);
    ASSERT_EQ(button.caption, kCaptionStop);
    passes.Release();  // pass 1 may end at once
    passes.WaitStarted(2);
    // Two clicks while pass 2 runs: the first asks to stop, the second changes nothing.
    ToggleMonitoring(button, start);
    ToggleMonitoring(button, start);
    EXPECT_EQ(button.caption, kCaptionMonitor);
    EXPECT_EQ(MonitorActive, 1) << "the thread is still in its pass";
    passes.Release();
    worker.join();
    EXPECT_EQ(passes.started(), 2) << "no pass after the stop";
    EXPECT_EQ(pauses, 2) << "the pass ends with its pause";
    EXPECT_EQ(MonitorActive, 0);

    // Now it can be switched on again, and a new thread runs.
    ToggleMonitoring(button, start);
    EXPECT_EQ(button.caption, kCaptionStop);
    passes.WaitStarted(3);
    ToggleMonitoring(button, start);
    passes.Release();
    worker.join();
    EXPECT_EQ(MonitorActive, 0);
    EXPECT_EQ(passes.started(), 3);
}

TEST(RunMonitoring, StopDuringThePauseIsSeenAtTheNextCheck) {
    MonitorActive = 0;
    Button button;
    int passes = 0;
    std::thread worker;
    auto start = [&] {
        worker = std::thread([&] {
            RunMonitoring([&] { ++passes; },
                          [&] {
                              // The user clicks while the thread pauses after its third pass.
                              if (passes == 3) ToggleMonitoring(button, [] { return false; });
                          });
        });
        return true;
    };
    ToggleMonitoring(button, start);
    worker.join();
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(button.caption, kCaptionMonitor);
    EXPECT_EQ(MonitorActive, 0);
}

}  // namespace
}  // namespace pg
