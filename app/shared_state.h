// Values shared by several parts of the system, zero at process start. ConfigPath
// lives with the configuration (config/config_path.h), MonitorActive with the monitor
// (monitor/monitor_active.h).
#pragma once

#include <vector>

#include "inspect/process_queries.h"
#include "monitor/monitor_active.h"
#include "platform/window/window.h"

namespace pg {

// The add dialog's latest process list; used on the user-interface thread only.
std::vector<ProcessEntry>& ProcessListCache();

// Add dialog finder state; user-interface thread only. The last window is never
// reset: not between drags, nor between openings of the dialog.
extern int FinderDragging;
extern WindowHandle FinderLastWindow;

// The exit routine: releases ConfigPath and ProcessListCache.
void ReleaseSharedState();

}  // namespace pg
