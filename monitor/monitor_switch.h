// The monitor switch 按钮1 and the monitor thread's loop. The caption says whether
// monitoring is on ("停止") or off ("监视"); the stop request is a flag set together
// with the caption on the user-interface thread and read by the monitor thread after
// each pause, so the monitor thread never waits for the window to learn it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "monitor/monitor_active.h"

namespace pg {

// The caption of 按钮1.
class MonitorButton {
public:
    virtual ~MonitorButton() = default;
    virtual std::string Caption() = 0;
    virtual void SetCaption(std::string_view text) = 0;
};

// The click handler's work: a caption other than "监视" asks the running thread to stop;
// "监视" starts a thread with `start_thread` unless one still exists. At most one monitor
// thread at a time. User-interface thread only.
void ToggleMonitoring(MonitorButton& button, const std::function<bool()>& start_thread);

// The monitor thread's routine: a pass, a pause, and another pass as long as no stop has
// been asked for; then clears MonitorActive.
void RunMonitoring(const std::function<void()>& pass, const std::function<void()>& pause);

}  // namespace pg
