// The window search over one list of the top-level windows: the winner rule of
// FindProcessWindow (topmost, same process, unowned, visible when asked, both fragments).
#include "monitor/window_search.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace pg {
namespace {

// Answers the search's visibility and ownership questions from handle sets, and records every
// handle asked about, so the test can check that the search probes only windows of the process it
// looks for.
struct Probe : WindowProbe {
    std::set<WindowHandle> hidden, owned, gone;
    std::vector<WindowHandle> asked;
    // A window in gone counts as not visible, so one that vanished after the list was taken is
    // passed over when only visible windows are wanted.
    bool Visible(WindowHandle w) override {
        asked.push_back(w);
        return !hidden.count(w) && !gone.count(w);
    }
    bool Owned(WindowHandle w) override {
        asked.push_back(w);
        return owned.count(w) != 0;
    }
};

TEST(FindProcessWindowIn, WinnerRule) {
    // z-order from the top.
    const WindowList windows = {
        {1, 7, 70, "Other process", "AppMain"},
        {2, 5, 50, "Owned dialog", "AppMain"},
        {3, 5, 50, "Hidden main", "AppMain"},
        {4, 5, 50, "Main window", "AppMain"},
        {5, 5, 50, "Second main", "AppMain"},
        {6, 5, 50, "", "appmain"},
        {7, 5, 50, "记事本", "Notepad"},
        {8, 5, 50, "", "Blank"},
    };
    struct Case {
        const char* name;
        ProcessId id;
        const char* title;
        bool match_title;
        const char* cls;
        bool match_class;
        bool visible_only;
        WindowHandle expected;
    };
    // Window 2 is owned and window 3 hidden in every case, so with visible-only the topmost
    // candidate of process 5 is window 4; "owned windows never" gives 0 even with hidden windows
    // allowed, since only the owned window 2 has Owned in its title.
    const Case cases[] = {
        {"topmost candidate of the process wins", 5, "", false, "AppMain", true, true, 4},
        {"hidden windows count when not visible-only", 5, "", false, "AppMain", true, false, 3},
        {"owned windows never", 5, "Owned", true, "AppMain", true, false, 0},
        {"title picks a lower one", 5, "Second", true, "AppMain", true, true, 5},
        {"letter case counts", 5, "", false, "appmain", true, true, 6},
        {"double-byte title", 5, "事", true, "Note", true, true, 7},
        {"empty title fragment needs a title", 5, "", true, "Blank", true, true, 0},
        {"empty title fragment finds any title", 5, "", true, "", true, true, 4},
        {"neither flag: topmost candidate", 5, "x", false, "x", false, true, 4},
        {"other process", 7, "", false, "AppMain", true, true, 1},
        {"no such process", 9, "", false, "AppMain", true, true, 0},
        {"a window gone since the list was taken", 6, "", false, "", false, true, 0},
    };
    for (const Case& tc : cases) {
        Probe probe;
        probe.owned = {2};
        probe.hidden = {3};
        probe.gone = {};
        WindowList list = windows;
        // Only the process 6 case adds window 9 at the end, marked gone, so its one window fails
        // the visibility test and the search gives 0.
        if (tc.id == 6) {  // one window of process 6, gone since
            list.push_back({9, 6, 60, "Gone", "Gone"});
            probe.gone = {9};
        }
        EXPECT_EQ(FindProcessWindowIn(list, probe, tc.id, tc.title, tc.match_title, tc.cls, tc.match_class,
                                      tc.visible_only),
                  tc.expected)
            << tc.name;
        // Handles run 1 to 9 in list order, so handle w sits at index w - 1; handle 9 is at index
        // 8.
        for (WindowHandle w : probe.asked) {
            EXPECT_EQ(list[w - 1].process_id, tc.id) << tc.name << ": only the process's windows are asked about";
        }
    }
}

}  // namespace
}  // namespace pg
