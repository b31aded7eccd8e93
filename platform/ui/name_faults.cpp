// The names each declared window's layout holds, and what happens when a name fits
// none of them.
#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/core/encoding.h"
#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui {

namespace {

// Control names and menu item texts declared for one window, searched linearly by Has.
struct KnownNames {
    std::vector<std::string> controls, menu_items;
};

// Kept after a window has closed: a late Find on it is no fault, only a miss.
std::map<std::string, KnownNames, std::less<>>& Known() {
    // std::less<> lets find take a string_view directly; declaring a window again replaces its
    // entry.
    static std::map<std::string, KnownNames, std::less<>> known;
    return known;
}

NameFaultHandler& Handler() {
    static NameFaultHandler handler;
    return handler;
}

// The fault always goes to the debugger output; only builds without NDEBUG also show a task-modal
// message box and abort the process.
void DefaultHandler(std::string_view fault) {
    const std::wstring text = L"名称错误: " + GbkToWide(fault);
    OutputDebugStringW((text + L"\n").c_str());
#ifndef NDEBUG
    MessageBoxW(nullptr, text.c_str(), L"ProcessGuardian", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    std::abort();
#endif
}

void Report(std::string_view fault) {
    // A handler set with SetNameFaultHandler replaces the default entirely; setting an empty one
    // brings the default back.
    if (Handler()) Handler()(fault);
    else DefaultHandler(fault);
}

const KnownNames* NamesOf(std::string_view operation, std::string_view window) {
    auto it = Known().find(window);
    if (it != Known().end()) return &it->second;
    // An unknown window is reported once and yields nullptr, so the control and menu checks skip a
    // second report.
    Report(std::string(operation) + ": no window \"" + std::string(window) + "\" is known");
    return nullptr;
}

bool Has(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

void SetNameFaultHandler(NameFaultHandler handler) { Handler() = std::move(handler); }

void DeclareWindow(const WindowLayout& layout, std::span<const EventBinding> events) {
    // Runs through OnUi, so a worker that declares a window waits until the user-interface thread
    // has stored the names.
    detail::OnUi([&] {
        KnownNames names;
        for (const ControlLayout& c : layout.controls)
            if (c.name) names.controls.emplace_back(c.name);
        if (layout.menu)
            for (const char* item : layout.menu->items)
                if (item) names.menu_items.emplace_back(item);
        // A layout without a name is stored under the empty string. The names are stored before
        // the layout's faults are reported, so a handler that checks names already finds them.
        Known()[layout.name ? layout.name : ""] = std::move(names);
        for (const std::string& fault : LayoutFaults(layout, events)) Report(fault);
    });
}

namespace detail {

// Only the report matters here; the names that were looked up are discarded.
void CheckWindowName(std::string_view operation, std::string_view window) { NamesOf(operation, window); }

void CheckControlName(std::string_view operation, std::string_view window, std::string_view control) {
    const KnownNames* names = NamesOf(operation, window);
    if (names && !Has(names->controls, control))
        Report(std::string(operation) + ": window \"" + std::string(window) + "\" has no control \"" +
               std::string(control) + "\"");
}

void CheckMenuItem(std::string_view operation, std::string_view window, std::string_view item) {
    const KnownNames* names = NamesOf(operation, window);
    if (names && !Has(names->menu_items, item))
        Report(std::string(operation) + ": window \"" + std::string(window) + "\" has no menu item \"" +
               std::string(item) + "\"");
}

}  // namespace detail

}  // namespace pg::ui
