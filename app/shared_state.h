// Values shared by several parts of the system, zero at process start. ConfigPath
// lives with the configuration (config/config_path.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "inspect/process_queries.h"
#include "platform/window/window.h"

namespace pg {

// The add dialog's latest process list; used on the user-interface thread only.
std::vector<ProcessEntry>& ProcessListCache();

// Add dialog finder state; user-interface thread only. The last window is never
// reset: not between drags, nor between openings of the dialog.
extern int FinderDragging;
extern WindowHandle FinderLastWindow;

// 1 while a monitor thread exists; written by the user-interface thread when it
// starts one and by the monitor thread when it ends.
extern std::atomic<std::int32_t> MonitorActive;

// The exit routine: releases ConfigPath and ProcessListCache.
void ReleaseSharedState();

}  // namespace pg
