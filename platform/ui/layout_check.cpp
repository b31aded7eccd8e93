/*
 * Checks a window layout and its event bindings, returning each mismatch as a line prefixed with
 * the window's name. LayoutFaults walks the controls in order, collecting control names and tab
 * page titles so that a parent can refer only to something declared before it. It then gathers the
 * menu items and tests every binding against these lists. Raises decides which control kinds can
 * raise an event, and HasRoutine decides which callback member a binding needs. Nothing is
 * reported here: the caller decides what to do with the returned lines.
 */
#include <algorithm>
#include <string_view>

#include "platform/ui/layout.h"

namespace pg::ui {

namespace {

const char* EventName(Event e) {
    switch (e) {
    case Event::Created: return "Created";
    case Event::Clicked: return "Clicked";
    case Event::RightClick: return "RightClick";
    case Event::ItemChosen: return "ItemChosen";
    case Event::MenuChosen: return "MenuChosen";
    case Event::Tick: return "Tick";
    case Event::LeftButtonDown: return "LeftButtonDown";
    case Event::KeyDown: return "KeyDown";
    case Event::RightButtonDown: return "RightButtonDown";
    case Event::FileDropped: return "FileDropped";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

// Whether a control of the kind raises the event (the filters see any control).
bool Raises(Kind kind, Event e) {
    switch (e) {
    case Event::Clicked: return kind == Kind::Button;
    case Event::RightClick: return kind == Kind::ListView;
    case Event::ItemChosen: return kind == Kind::ComboBox;
    case Event::Tick: return kind == Kind::Timer;
    case Event::LeftButtonDown: return kind == Kind::PictureBox;
    case Event::FileDropped: return kind == Kind::DropTarget;
    case Event::KeyDown:
    case Event::RightButtonDown: return kind != Kind::Timer && kind != Kind::DropTarget;
    // These two are matched against the window name and the menu items in LayoutFaults, never
    // against controls.
    case Event::Created:
    case Event::MenuChosen: return false;
    }
    return false;
}

// A binding that sets only the wrong member, such as `handler` on a KeyDown, counts as bound
// without its routine.
bool HasRoutine(const EventBinding& b) {
    switch (b.event) {
    case Event::KeyDown:
    case Event::RightButtonDown: return static_cast<bool>(b.filter);
    case Event::FileDropped: return static_cast<bool>(b.dropped);
    default: return static_cast<bool>(b.handler);
    }
}

std::string Quoted(const char* name) { return name ? "\"" + std::string(name) + "\"" : std::string("(none)"); }

}  // namespace

std::vector<std::string> LayoutFaults(const WindowLayout& layout, std::span<const EventBinding> events) {
    std::vector<std::string> faults;
    const std::string window = layout.name ? layout.name : "(unnamed window)";
    auto fault = [&](const std::string& what) { faults.push_back(window + ": " + what); };

    std::vector<std::string_view> names;  // controls so far
    std::vector<std::string_view> pages;  // tab pages so far
    for (const ControlLayout& c : layout.controls) {
        // A nameless control is skipped entirely: its parent goes unchecked and its tab pages are
        // not collected.
        if (!c.name || !*c.name) {
            fault("a control without a name");
            continue;
        }
        // A repeated name is reported once per repetition, and the control is still checked and
        // recorded.
        if (std::find(names.begin(), names.end(), c.name) != names.end()) fault("control " + Quoted(c.name) + " twice");
        if (c.parent && std::find(names.begin(), names.end(), c.parent) == names.end() &&
            std::find(pages.begin(), pages.end(), c.parent) == pages.end())
            fault("control " + Quoted(c.name) + " in " + Quoted(c.parent) + ", which is no control or page before it");
        names.push_back(c.name);
        if (c.kind == Kind::TabControl)
            for (const char* page : c.items) pages.push_back(page ? page : "");
    }
    std::vector<std::string_view> items;
    if (layout.menu)
        for (const char* item : layout.menu->items) {
            if (item && std::find(items.begin(), items.end(), item) != items.end())
                fault("menu item " + Quoted(item) + " twice");
            // Null menu items are recorded as empty strings but never reported as repeats.
            items.push_back(item ? item : "");
        }

    for (size_t i = 0; i < events.size(); ++i) {
        const EventBinding& b = events[i];
        const std::string what = std::string(EventName(b.event)) + " of " + Quoted(b.source);
        if (!b.source) {
            fault(what + ": no source");
            continue;
        }
        const std::string_view source = b.source;
        bool fits = false;
        if (b.event == Event::Created) {
            fits = layout.name && source == layout.name;
        } else if (b.event == Event::MenuChosen) {
            fits = std::find(items.begin(), items.end(), source) != items.end();
        } else {
            // The loop does not stop at the first match, so the last control of a repeated name
            // decides. A Clicked binding on "ok" fails if the last "ok" is a Label, even when an
            // earlier one is a Button.
            for (const ControlLayout& c : layout.controls)
                if (c.name && source == c.name) fits = Raises(c.kind, b.event);
        }
        if (!fits) fault(what + ": the window has no " + (b.event == Event::MenuChosen ? "menu item" : "source") +
                         " of that name that raises it");
        if (!HasRoutine(b)) fault(what + ": bound without its routine");
        // Only earlier bindings are compared: of three identical bindings, the second and third
        // each give one fault and the first none.
        for (size_t j = 0; j < i; ++j)
            if (events[j].event == b.event && events[j].source && source == events[j].source) {
                fault(what + ": bound twice (only the first runs)");
                break;
            }
    }
    return faults;
}

}  // namespace pg::ui
