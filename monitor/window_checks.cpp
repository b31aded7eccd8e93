#include "monitor/window_checks.h"

#include "inspect/window_queries.h"
#include "monitor/fragment.h"

namespace pg {

std::size_t ListTopLevelWindows(WindowList& list) {
    list.clear();
    platform::ForEachTopLevelWindow([&list](WindowHandle w) {
        const platform::WindowOwner owner = platform::OwnerOf(w);
        list.push_back({w, owner.process_id, owner.thread_id, WindowTitle(w), WindowClassName(w)});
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
    // One enumeration gives the same z-order walk as FindWindowEx(.., after, ..) but
    // without fetching the whole window list again for every step.
    platform::ForEachTopLevelWindow([&](WindowHandle h) {
        if (static_cast<std::uint32_t>(platform::TickCount() - start) >= limit) return false;
        if (visible_only && !platform::WindowVisible(h)) return true;
        if (platform::OwnerOf(h).process_id == id && platform::ParentOrOwner(h) == 0) {
            const std::string cls = WindowClassName(h);
            const std::string ttl = WindowTitle(h);
            if ((!match_class || FragmentFound(cls, class_fragment)) &&
                (!match_title || FragmentFound(ttl, title_fragment))) {
                result = h;
                return false;
            }
        }
        DispatchPendingMessages();
        return true;
    });
    return result;
}

bool IsWindow(WindowHandle window) { return platform::WindowExists(window); }

bool TerminateProcessById(ProcessId id) {
    const auto process = platform::Process::Open(id, platform::ProcessAccess::Terminate);
    return process && process.Terminate(0);
}

}  // namespace pg
