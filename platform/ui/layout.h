// Window layouts as data: a window and its controls are described by tables that
// keep the control names of the layout, and the toolkit builds them from those.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace pg::ui {

enum class Kind {
    Button,
    PictureBox,
    Label,       // transparent label: text drawn over the parent's background
    TabControl,  // `items` holds the page titles
    ListView,    // report view; `columns` gives the columns; rows from a ListSource (ui.h)
    GroupBox,
    ComboBox,    // drop-down with edit field; `items` holds its list items
    EditBox,
    Timer,       // not visible; `period` in milliseconds, 0 for stopped
    DropTarget,  // not visible; bound to a window with BindDropTarget
};

// Settings a control may carry beyond what its kind implies.
enum Setting : unsigned {
    kReadOnly = 1u << 0,  // edit box
    kPassword = 1u << 1,  // edit box, masked input
};

struct Column {
    const char* header;
    int width;
};

struct ControlLayout {
    Kind kind;
    const char* name;
    // nullptr: the window's client area; otherwise a tab page title or a control name.
    const char* parent;
    int x, y, width, height;
    const char* text = "";
    unsigned settings = 0;
    std::span<const Column> columns = {};
    std::span<const char* const> items = {};
    int period = 0;
    // Name of an RCDATA resource of the exe holding the picture (PNG), or nullptr.
    const char* picture = nullptr;
};

struct MenuLayout {
    const char* title;
    bool hidden;  // no menu bar entry: the menu serves only as a popup
    std::span<const char* const> items;
};

enum WindowSetting : unsigned {
    kCentered = 1u << 0,
    kMinimizeBox = 1u << 1,
    kMaximizeBox = 1u << 2,
    kResizable = 1u << 3,
    kTopmost = 1u << 4,
};

struct WindowLayout {
    const char* name;  // the window's name, e.g. "MainWindow"
    const char* caption;
    int width, height;  // outer size
    unsigned settings;
    std::span<const ControlLayout> controls;
    const MenuLayout* menu = nullptr;
};

enum class Event {
    Created,          // source: the window's name
    Clicked,          // button
    RightClick,       // list view (NM_RCLICK, or NM_RDBLCLK for a quick second click)
    ItemChosen,       // combo box: a list item confirmed (CBN_SELENDOK)
    MenuChosen,       // source: the menu item's text
    Tick,             // timer
    LeftButtonDown,   // picture box
    KeyDown,          // filter: WM_KEYDOWN / WM_SYSKEYDOWN aimed at the control
    RightButtonDown,  // filter: WM_RBUTTONDOWN aimed at the control (and the rest of
                      // that right click: its double-click press and its release)
    FileDropped,      // drop target
};

struct EventBinding {
    const char* source;
    Event event;
    std::function<void()> handler = {};
    // For KeyDown and RightButtonDown: false discards the message.
    std::function<bool()> filter = {};
    std::function<void(const std::string&)> dropped = {};
};

// Names of a layout and its bindings that fit nothing, each as a line of text: a
// binding whose source is no control of a kind that raises the event (no menu item,
// not the window), a binding without its routine or bound twice, a parent that names
// no earlier control or tab page, a name given twice. Empty when everything fits.
std::vector<std::string> LayoutFaults(const WindowLayout& layout, std::span<const EventBinding> events);

}  // namespace pg::ui
