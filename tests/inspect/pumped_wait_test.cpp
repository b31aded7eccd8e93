// The waiting loop ends once its time has passed, whatever the timer and the wait do.
#include "inspect/pumped_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace pg {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A stand-in for the real wait: gives the scripted outcomes in turn, then `rest`.
// TimedOut and a lost timer take the whole max_ms, as the real wait would.
struct ScriptedWait {
    std::vector<WaitOutcome> script;
    WaitOutcome rest;
    int calls = 0;
    WaitOutcome operator()(std::uint32_t max_ms) {
        const WaitOutcome o = calls < static_cast<int>(script.size()) ? script[calls] : rest;
        ++calls;
        if (o == WaitOutcome::TimedOut) std::this_thread::sleep_for(milliseconds(max_ms));
        return o;
    }
};

struct Case {
    const char* what;
    int ms;
    bool armed;
    std::vector<WaitOutcome> script;
    WaitOutcome rest;
    int min_dispatches;
    bool waits_whole_time;  // false: the timer ended it early on purpose
};

TEST(RunPumpedWait, EndsOnTheTimerOrOnceTheTimeHasPassed) {
    using W = WaitOutcome;
    const std::vector<Case> cases = {
        {"timer fires after three messages", 60, true, {W::MessageArrived, W::MessageArrived, W::MessageArrived},
         W::TimerFired, 3, false},
        {"no timer: ends on the clock", 60, false, {}, W::TimedOut, 0, true},
        {"no timer, messages keep coming", 60, false, {W::MessageArrived, W::MessageArrived}, W::TimedOut, 2, true},
        {"wait fails every time", 60, true, {}, W::Failed, 1, true},
        {"wait fails without a timer", 60, false, {}, W::Failed, 1, true},
        {"armed timer never fires", 60, true, {}, W::TimedOut, 0, true},
    };
    for (const Case& c : cases) {
        ScriptedWait wait{c.script, c.rest};
        int dispatches = 0;
        const auto start = Clock::now();
        RunPumpedWait(c.ms, c.armed, std::ref(wait), [&] { ++dispatches; });
        const auto elapsed = Clock::now() - start;
        EXPECT_GE(dispatches, c.min_dispatches) << c.what;
        if (c.waits_whole_time) {
            EXPECT_GE(elapsed, milliseconds(c.ms)) << c.what;
        } else {
            EXPECT_EQ(wait.calls, static_cast<int>(c.script.size()) + 1) << c.what;
        }
    }
}

TEST(RunPumpedWait, NoTimeMeansNoWait) {
    for (int ms : {0, -1, -100000}) {
        int calls = 0;
        RunPumpedWait(ms, true, [&](std::uint32_t) { ++calls; return WaitOutcome::TimedOut; }, [] {});
        EXPECT_EQ(calls, 0) << ms;
    }
}

}  // namespace
}  // namespace pg
