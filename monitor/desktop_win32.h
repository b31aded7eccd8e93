// The desktop of a monitor pass on Windows: processes, paths, windows and the answer test.
#pragma once

#include <unordered_map>

#include "inspect/device_path.h"
#include "inspect/process_image_cache.h"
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

// One per pass: its lists are the pass's own. With `images` (PerPass only), the image
// names of processes met in earlier passes are taken from there instead of asked again.
class WindowsDesktop : public MonitorDesktop {
public:
    explicit WindowsDesktop(DesktopLook look = DesktopLook::PerPass, ProcessImageCache* images = nullptr)
        : look_(look), images_(look == DesktopLook::PerPass ? images : nullptr) {}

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
    ProcessImageCache* images_;
    std::unordered_map<ProcessId, ProcessStart> started_;  // of the pass's process list
    DosDeviceAnswer devices_;
    std::vector<ProcessId> watched_;
    WindowList windows_;
    bool windows_taken_ = false;
    std::uint32_t windows_taken_at_ = 0;
};

}  // namespace pg
