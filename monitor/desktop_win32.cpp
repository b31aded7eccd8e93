/*
 * Answers a monitor pass's questions about processes and windows on Windows, in one of two modes.
 * In PerPass mode, ProcessIds records start times and prunes the image cache, and ProcessPath
 * resolves images through drive-letter devices asked once. One window list, holding only watched
 * processes' texts, serves both TopLevelWindows and FindProgramWindow until it is too old or a new
 * process is searched. In PerQuery mode every call asks the system afresh.
 */
#include "monitor/desktop_win32.h"

#include <algorithm>

#include "inspect/process_queries.h"
#include "inspect/window_queries.h"
#include "monitor/window_search.h"
#include "platform/process/process.h"
#include "platform/window/window.h"

namespace pg {

namespace {
// Probes live windows for FindProcessWindowIn; a window with any parent or owner counts as owned.
class LiveProbe : public WindowProbe {
public:
    bool Visible(WindowHandle window) override { return platform::WindowVisible(window); }
    bool Owned(WindowHandle window) override { return platform::ParentOrOwner(window) != 0; }
};
}  // namespace

std::vector<ProcessId> WindowsDesktop::ProcessIds() {
    if (images_) {
        const std::vector<RunningProcess> running = ListRunningProcesses();
        // Drops cache entries of processes no longer running, then this pass's start times replace
        // those of the previous list.
        images_->KeepOnly(running);
        std::vector<ProcessId> ids;
        ids.reserve(running.size());
        started_.clear();
        for (const RunningProcess& p : running) {
            ids.push_back(p.id);
            started_.emplace(p.id, p.started);
        }
        return ids;
    }
    if (look_ == DesktopLook::PerPass) return ListProcessIds();  // without the names, which the pass does not read
    std::vector<ProcessId> ids;
    for (const ProcessEntry& entry : ListProcesses()) ids.push_back(entry.id);
    return ids;
}

std::string WindowsDesktop::ProcessPath(ProcessId id) {
    if (look_ == DesktopLook::PerQuery) return ProcessPathById(id);
    // The devices are asked once per desktop object, at its first path query.
    if (!devices_) devices_ = RecordDosDevices(platform::QueryDosDeviceAnswer);
    if (!images_) return ProcessPathById(id, devices_);
    // The image is remembered in device form: a drive letter mapped since counts at once.
    const auto started = started_.find(id);
    // An id missing from the pass's process list is looked up with start 0.
    const ProcessStart when = started == started_.end() ? 0 : started->second;
    return DrivePathOf(images_->Image(id, when, ProcessImageById), devices_);
}

void WindowsDesktop::TakeWindowList() {
    if (look_ == DesktopLook::PerQuery) {
        ListTopLevelWindows(windows_);
    } else {
        ListTopLevelWindowsOf(windows_, watched_);
    }
    windows_taken_ = true;
    windows_taken_at_ = platform::TickCount();
}

const WindowList& WindowsDesktop::TopLevelWindows(const std::vector<ProcessId>& watched) {
    watched_ = watched;
    TakeWindowList();
    return windows_;
}

WindowHandle WindowsDesktop::FindProgramWindow(ProcessId id, std::string_view title_fragment, bool match_title,
                                               std::string_view class_fragment) {
    if (look_ == DesktopLook::PerQuery) {
        return FindProcessWindow(id, title_fragment, match_title, class_fragment, true);
    }
    if (id == 0) id = platform::CurrentProcessId();
    // Tick counts are unsigned, so the age stays correct when the counter wraps.
    bool stale = !windows_taken_ || platform::TickCount() - windows_taken_at_ > kWindowListFreshMs;
    // watched_ must stay sorted for binary_search, so a new id is inserted in order. The list only
    // holds watched processes' texts, so a new id forces it to be taken again.
    if (!std::binary_search(watched_.begin(), watched_.end(), id)) {
        watched_.insert(std::upper_bound(watched_.begin(), watched_.end(), id), id);
        stale = true;
    }
    // A list taken before a wait (a busy window's 3000 ms, a start, a mail) is taken again.
    if (stale) TakeWindowList();
    LiveProbe probe;
    return FindProcessWindowIn(windows_, probe, id, title_fragment, match_title, class_fragment, true);
}

bool WindowsDesktop::WindowExists(WindowHandle window) { return IsWindow(window); }

WindowAnswer WindowsDesktop::AskWindow(WindowHandle window, std::uint32_t limit_ms) {
    const std::uint32_t start = platform::TickCount();
    const bool answered = WindowAnswers(window, limit_ms);
    // Elapsed time comes from unsigned tick subtraction, which stays correct across a wrap.
    // WindowAnswersConfirmed compares it with half the limit.
    return {answered, platform::TickCount() - start};
}

// The monitor thread's queue is handled while it waits (the shell may have left it
// windows of its apartment).
void WindowsDesktop::Wait(std::uint32_t ms) { PumpedWait(static_cast<int>(ms)); }

ProcessId WindowsDesktop::OwnProcessId() { return platform::CurrentProcessId(); }

}  // namespace pg
