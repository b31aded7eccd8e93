/*
 * Picks from a window list taken once the first record of the process that passes the visibility,
 * ownership and fragment tests, or 0 when none does.
 */
#include "monitor/window_search.h"

#include "monitor/fragment.h"

namespace pg {

WindowHandle FindProcessWindowIn(const WindowList& windows, WindowProbe& probe, ProcessId id,
                                 std::string_view title_fragment, bool match_title,
                                 std::string_view class_fragment, bool match_class, bool visible_only) {
    for (const WindowRecord& w : windows) {
        // The id test runs first, so the live probes are asked only about the wanted process's
        // windows.
        if (w.process_id != id) continue;
        if (visible_only && !probe.Visible(w.window)) continue;
        if (probe.Owned(w.window)) continue;
        if (match_class && !FragmentFound(w.class_name, class_fragment)) continue;
        if (match_title && !FragmentFound(w.title, title_fragment)) continue;
        return w.window;
    }
    return 0;
}

}  // namespace pg
