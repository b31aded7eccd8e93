// The control registry: the live windows of the toolkit and their controls, found by
// name (from the layouts' names) or by window handle (from messages).
#include <windows.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui {

using namespace detail;

namespace {

// Timer ids start at 1 and are handed out by NewTimerId, counting up and never reused, so they are
// unique across every window of the toolkit.
constexpr UINT_PTR kFirstTimerId = 1;

// Each WindowState is owned here through its unique_ptr, so the pointer AddWindow returns stays
// valid until RemoveWindow erases that entry, however the vector grows.
std::vector<std::unique_ptr<WindowState>> g_windows;
std::unordered_map<HWND, ControlInfo*> g_by_hwnd;
// Holds every control added and not yet forgotten; Live checks a Control's handle against it, so a
// handle kept after its window went gives nullptr.
std::unordered_set<const ControlInfo*> g_live;
UINT_PTR g_next_timer = kFirstTimerId;

}  // namespace

namespace detail {

WindowState* AddWindow(std::unique_ptr<WindowState> window) {
    g_windows.push_back(std::move(window));
    return g_windows.back().get();
}

// The result is true when no window is left, which WindowProc turns into the quit message; a
// pointer not in the list erases nothing.
bool RemoveWindow(WindowState* window) {
    auto it = std::find_if(g_windows.begin(), g_windows.end(), [window](auto& p) { return p.get() == window; });
    if (it != g_windows.end()) g_windows.erase(it);
    return g_windows.empty();
}

bool HasWindows() { return !g_windows.empty(); }

void ForEachWindow(const std::function<void(WindowState&)>& visit) {
    for (auto& w : g_windows) visit(*w);
}

// Searches newest first and skips windows whose hwnd is null, so of two open windows with one name
// the later one wins.
WindowState* WindowByName(std::string_view name) {
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
        if ((*it)->name == name && (*it)->hwnd) return it->get();
    return nullptr;
}

void AddControl(WindowState* window, std::unique_ptr<ControlInfo> control) {
    g_live.insert(control.get());
    window->controls.push_back(std::move(control));
}

void MapControlWindow(ControlInfo* control, HWND hwnd) {
    control->hwnd = hwnd;
    g_by_hwnd[hwnd] = control;
}

void ForgetControl(ControlInfo* control) {
    if (control->hwnd) g_by_hwnd.erase(control->hwnd);
    g_live.erase(control);
}

ControlInfo* Live(Control c) {
    auto* info = static_cast<ControlInfo*>(c.handle);
    return info && g_live.count(info) ? info : nullptr;
}

ControlInfo* ByHwnd(HWND h) {
    auto it = g_by_hwnd.find(h);
    return it == g_by_hwnd.end() ? nullptr : it->second;
}

UINT_PTR NewTimerId() { return g_next_timer++; }

}  // namespace detail

// The first control of that name in the newest open window of that name; out stays null when none
// is open.
Control Find(std::string_view window, std::string_view control) {
    Control out;
    OnUi([&] {
        CheckControlName("Find", window, control);
        if (WindowState* w = WindowByName(window))
            for (auto& c : w->controls)
                if (c->name == control) {
                    out.handle = c.get();
                    return;
                }
    });
    return out;
}

}  // namespace pg::ui
