// The window search of FindProcessWindow made over a list of the top-level windows taken
// once, instead of a walk over the live windows for every search: a monitor pass takes
// one list and every program's search reads it. Same winner: the first window in the
// list's z-order of the process, unowned, visible when asked, holding the fragments.
#pragma once

#include <string_view>

#include "monitor/window_checks.h"

namespace pg {

// What is asked live about a listed window of the wanted process: whether it shows,
// and whether it has an owner (or parent). A window gone since the list was taken is
// not visible.
class WindowProbe {
public:
    virtual ~WindowProbe() = default;
    virtual bool Visible(WindowHandle window) = 0;
    virtual bool Owned(WindowHandle window) = 0;
};

// Process id 0 is not "this process" here: the caller passes the real id.
WindowHandle FindProcessWindowIn(const WindowList& windows, WindowProbe& probe, ProcessId id,
                                 std::string_view title_fragment, bool match_title,
                                 std::string_view class_fragment, bool match_class, bool visible_only = true);

}  // namespace pg
