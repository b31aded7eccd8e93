#include "monitor/window_checks.h"

#include <algorithm>

#include "inspect/window_queries.h"
#include "monitor/fragment.h"

namespace pg {

namespace {
constexpr std::uint32_t kDispatchEveryMs = 5;
}  // namespace

std::size_t ListTopLevelWindows(WindowList& list) {
    list.clear();
    platform::ForEachTopLevelWindow([&list](WindowHandle w) {
        const platform::WindowOwner owner = platform::OwnerOf(w);
        list.push_back({w, owner.process_id, owner.thread_id, WindowTitle(w), WindowClassName(w)});
        return true;
    });
    return list.size();
}

std::size_t ListTopLevelWindowsOf(WindowList& list, const std::vector<ProcessId>& ids) {
    list.clear();
    platform::ForEachTopLevelWindow([&](WindowHandle w) {
        const platform::WindowOwner owner = platform::OwnerOf(w);
        if (std::binary_search(ids.begin(), ids.end(), owner.process_id)) {
            list.push_back({w, owner.process_id, owner.thread_id, WindowTitle(w), WindowClassName(w)});
        }
        return true;
    });
    return list.size();
}

WindowHandle FindProcessWindow(ProcessId id, std::string_view title_fragment, bool match_title,
                               std::string_view class_fragment, bool match_class,
                               std::optional<std::int64_t> time_limit_ms, bool visible_only) {
    const std::uint32_t start = platform::TickCount();
    const std::int64_t limit =
        time_limit_ms && *time_limit_ms >= 0 ? *time_limit_ms : kDefaultWindowSearchLimitMs;
    if (id == 0) id = platform::CurrentProcessId();
    WindowHandle result = 0;
    // Due at the first window that does not match, so that even a short walk handles
    // the calling thread's queue, as a walk dispatching after every window would.
    std::uint32_t last_dispatch = start - kDispatchEveryMs;
    // One enumeration gives the same z-order walk as FindWindowEx(.., after, ..) but
    // without fetching the whole window list again for every step.
    platform::ForEachTopLevelWindow([&](WindowHandle h) {
        const std::uint32_t now = platform::TickCount();
        if (static_cast<std::uint32_t>(now - start) >= limit) return false;
        // The owner first: under Wine every query on another process's window is a
        // server round trip, and most windows fail this test before any other.
        if (platform::OwnerOf(h).process_id == id && (!visible_only || platform::WindowVisible(h)) &&
            platform::ParentOrOwner(h) == 0) {
            // Each text is asked for only when it is matched (a round trip each).
            if ((!match_class || FragmentFound(WindowClassName(h), class_fragment)) &&
                (!match_title || FragmentFound(WindowTitle(h), title_fragment))) {
                result = h;
                return false;
            }
        }
        // The calling thread's messages are handled a few times a second during a
        // long walk, not after every window: each look at the queue costs a round trip.
        if (static_cast<std::uint32_t>(now - last_dispatch) >= kDispatchEveryMs) {
            DispatchPendingMessages();
            last_dispatch = now;
        }
        return true;
    });
    return result;
}

bool IsWindow(WindowHandle window) { return platform::WindowExists(window); }

bool WindowAnswers(WindowHandle window, std::uint32_t limit_ms) { return platform::AnswersNull(window, limit_ms); }

bool TerminateProcessById(ProcessId id) {
    const auto process = platform::Process::Open(id, platform::ProcessAccess::Terminate);
    return process && process.Terminate(0);
}

}  // namespace pg
