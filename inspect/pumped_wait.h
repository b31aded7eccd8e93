// The loop of PumpedWait, apart from the Windows calls it waits with, so that its
// ending is certain whatever the timer and the wait do.
#pragma once

#include <cstdint>
#include <functional>

namespace pg {

enum class WaitOutcome { TimerFired, MessageArrived, TimedOut, Failed };

// Waits `ms` milliseconds: `wait(max_ms)` blocks until the timer fires, a message
// arrives or max_ms passes; `dispatch` handles the waiting messages. The timer's
// firing ends the wait; without a timer (`timer_armed` false), or when the timer is
// lost or the wait fails, the clock ends it once the time has passed.
void RunPumpedWait(int ms, bool timer_armed, const std::function<WaitOutcome(std::uint32_t max_ms)>& wait,
                   const std::function<void()>& dispatch);

}  // namespace pg
