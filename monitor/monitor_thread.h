// The monitor thread's body on Windows: passes over the program table, each with its own
// look at the desktop, one second apart, until a stop is asked for (monitor_switch.h).
#pragma once

#include "monitor/monitor_round.h"

namespace pg {

inline constexpr int kPauseBetweenPassesMs = 1000;

void MonitorPasses(MonitorActions& actions);

}  // namespace pg
