#include "monitor/monitor_switch.h"

#include "monitor/monitor_texts.h"

namespace pg {

std::atomic<std::int32_t> MonitorActive{0};

namespace {
// True while the caption reads "停止": the monitor thread makes another pass only then.
std::atomic<bool> g_keep_monitoring{false};
}  // namespace

void ToggleMonitoring(MonitorButton& button, const std::function<bool()>& start_thread) {
    if (button.Caption() != kCaptionMonitor) {
        g_keep_monitoring = false;
        button.SetCaption(kCaptionMonitor);
        return;
    }
    if (MonitorActive != 0) return;  // asked to stop, not ended yet
    // Both are set before the thread runs, so that it cannot see a stop that was never
    // asked for, nor clear MonitorActive before it is set.
    g_keep_monitoring = true;
    MonitorActive = 1;
    if (!start_thread()) {
        MonitorActive = 0;
        g_keep_monitoring = false;
        return;
    }
    button.SetCaption(kCaptionStop);
}

void RunMonitoring(const std::function<void()>& pass, const std::function<void()>& pause) {
    do {
        pass();
        pause();
    } while (g_keep_monitoring);
    MonitorActive = 0;
}

}  // namespace pg
