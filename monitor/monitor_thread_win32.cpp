#include "monitor/monitor_thread.h"

#include "inspect/window_queries.h"
#include "monitor/desktop_win32.h"
#include "monitor/monitor_switch.h"
#include "monitor/program_rows.h"
#include "platform/shell/shell.h"

namespace pg {

void MonitorPasses(MonitorActions& actions) {
    // The shell asks its callers for a single-threaded apartment.
    const platform::ComApartment apartment;
    ProgramTableRows rows(Programs());
    ProfileConfig config;
    ProcessImageCache images;  // the processes met so far, as long as they run
    RunMonitoring(
        [&] {
            WindowsDesktop desktop(DesktopLook::PerPass, &images);  // the pass's own lists, dropped at its end
            MonitorRound(rows, desktop, config, actions);
        },
        // The thread's queue is handled while it pauses (the shell may leave it windows).
        [] { PumpedWait(kPauseBetweenPassesMs); });
}

}  // namespace pg
