// The desktop of a monitor pass on Windows: processes, paths, windows and the answer test.
#pragma once

#include "inspect/device_path.h"
#include "monitor/monitor_round.h"

namespace pg {

enum class DesktopLook {
    // One look per pass: the process ids without their names; the drive letters' devices
    // asked once for all the path queries; one window list for the error-dialog step and
    // every window search (taken again for a search only once it is older than
    // kWindowListFreshMs), with the texts of the watched processes' windows only.
    PerPass,
    // Every query as it stands: a process snapshot walk, the devices for every path, all
    // windows with their texts, a walk over the live windows for every search. Kept to
    // show that both give the same outcomes.
    PerQuery,
};

inline constexpr std::uint32_t kWindowListFreshMs = 100;

// One per pass: its lists are the pass's own.
class WindowsDesktop : public MonitorDesktop {
public:
    explicit WindowsDesktop(DesktopLook look = DesktopLook::PerPass) : look_(look) {}

    std::vector<ProcessId> ProcessIds() override;
    std::string ProcessPath(ProcessId id) override;
    const WindowList& TopLevelWindows(const std::vector<ProcessId>& watched) override;
    WindowHandle FindProgramWindow(ProcessId id, std::string_view title_fragment, bool match_title,
                                   std::string_view class_fragment) override;
    bool WindowExists(WindowHandle window) override;
    WindowAnswer AskWindow(WindowHandle window, std::uint32_t limit_ms) override;
    void Wait(std::uint32_t ms) override;
    ProcessId OwnProcessId() override;

private:
    void TakeWindowList();

    DesktopLook look_;
    DosDeviceAnswer devices_;
    std::vector<ProcessId> watched_;
    WindowList windows_;
    bool windows_taken_ = false;
    std::uint32_t windows_taken_at_ = 0;
};

}  // namespace pg
