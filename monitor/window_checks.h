// What the monitor pass asks of the window system and the process table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/process.h"
#include "platform/window/window.h"

namespace pg {

struct WindowRecord {
    WindowHandle window = 0;
    ProcessId process_id = 0;
    std::uint32_t thread_id = 0;
    std::string title;       // GBK, "" when it cannot be read
    std::string class_name;  // GBK, "" when it cannot be read
};

using WindowList = std::vector<WindowRecord>;

// Replaces the list's records by one per top-level window (visible or not, owned or
// not, of every process), in enumeration order; returns their number.
std::size_t ListTopLevelWindows(WindowList& list);

// The same records for the windows of the given processes only (`ids` sorted); the
// other windows cost one owner query each and no text.
std::size_t ListTopLevelWindowsOf(WindowList& list, const std::vector<ProcessId>& ids);

inline constexpr std::int64_t kDefaultWindowSearchLimitMs = 31536000;

// The topmost top-level window without owner of process `id` (0: this process) whose
// class name and title hold the fragments asked for, or 0. With neither match flag the
// first candidate wins. A negative or missing limit is the default; a limit of 0 looks
// at no window. The calling thread's messages are handled during the walk.
WindowHandle FindProcessWindow(ProcessId id, std::string_view title_fragment, bool match_title,
                               std::string_view class_fragment, bool match_class,
                               std::optional<std::int64_t> time_limit_ms = std::nullopt,
                               bool visible_only = true);

// True when the handle names an existing window; false for 0.
bool IsWindow(WindowHandle window);

inline constexpr std::uint32_t kWindowAnswerLimitMs = 3000;

// The hung test: sends WM_NULL and waits up to `limit_ms` for it to be handled. False
// when the window did not answer in time, is already counted as hung, or is gone.
bool WindowAnswers(WindowHandle window, std::uint32_t limit_ms = kWindowAnswerLimitMs);

// Ends the process with exit code 0 (id 0: this process). Does not wait for it.
bool TerminateProcessById(ProcessId id);

}  // namespace pg
