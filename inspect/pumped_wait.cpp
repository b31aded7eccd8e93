#include "inspect/pumped_wait.h"

#include <chrono>
#include <thread>

namespace pg {

void RunPumpedWait(int ms, bool timer_armed, const std::function<WaitOutcome(std::uint32_t)>& wait,
                   const std::function<void()>& dispatch) {
    if (ms <= 0) return;
    using Clock = std::chrono::steady_clock;
    // The timer decides; the clock only ends a wait whose timer is missing or lost,
    // so it gets a margin while the timer is armed.
    const auto give_up = Clock::now() + std::chrono::milliseconds(ms) +
                         std::chrono::milliseconds(timer_armed ? 50 : 0);
    for (;;) {
        const auto now = Clock::now();
        if (now >= give_up) return;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - now).count();
        switch (wait(static_cast<std::uint32_t>(left))) {
        case WaitOutcome::TimerFired:
            return;
        case WaitOutcome::MessageArrived:
            dispatch();
            break;
        case WaitOutcome::TimedOut:
            break;
        case WaitOutcome::Failed:
            // No way to wait for messages: keep handling them, without spinning hot.
            dispatch();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            break;
        }
    }
}

}  // namespace pg
