// MonitorActive: 1 from the moment a monitor thread is started until that thread, told
// to stop, ends. Written by the user-interface thread (start) and the monitor thread (end).
#pragma once

#include <atomic>
#include <cstdint>

namespace pg {

extern std::atomic<std::int32_t> MonitorActive;

}  // namespace pg
