// The window toolkit. Windows and controls are addressed by the names of their
// layout tables; texts are GBK. Every control operation may be called from any
// thread: it is carried out synchronously on the user-interface thread (the thread
// that called Initialize), so from a worker it waits for that thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "platform/ui/layout.h"
#include "platform/window/window.h"

namespace pg::ui {

// A control of a live window; a null control makes every operation a no-op that
// gives the empty result.
struct Control {
    void* handle = nullptr;
    explicit operator bool() const { return handle != nullptr; }
};

// Sets up the toolkit on the calling thread, which becomes the user-interface thread.
bool Initialize();
// Runs after the message loop has ended, before RunMessageLoop returns.
void SetExitRoutine(void (*routine)());

// Builds the window and its controls, raises its Created event, then shows it.
// False when the window could not be created.
bool CreateFromLayout(const WindowLayout& layout, std::span<const EventBinding> events);
// Opens the window in dialog mode: the other windows of the thread are disabled
// while it is open; returns when it has been closed. User-interface thread only
// (elsewhere it does nothing): the nested loop must run on the windows' thread.
void RunModal(const WindowLayout& layout, std::span<const EventBinding> events);
void CloseWindow(std::string_view window);
// Runs the message loop until the last window is gone, then the exit routine, then
// ends the process with exit code 0 (worker threads end with it, before any static
// object they might still use is destroyed).
[[noreturn]] void RunMessageLoop();
// The message loop of the calling thread until `done` holds or `milliseconds` pass;
// true when `done` held. For tests and nested waits.
bool PumpMessagesUntil(bool (*done)(void*), void* context, unsigned milliseconds);

// Runs `fn` on the user-interface thread and waits for it (at once when called
// there). From another thread it runs nothing once the message loop has ended.
void RunOnUiThread(const std::function<void()>& fn);

// The control of that name in the window; a null control when the window is not
// open. A window or control name that no layout has is a fault (below).
Control Find(std::string_view window, std::string_view control);
// The control's own window, 0 for none (a timer, a drop target, a control gone).
WindowHandle ControlWindow(Control c);

// A disabled control takes no input from the user (its events still come from code).
void SetEnabled(Control c, bool enabled);
bool IsEnabled(Control c);

// Text of an edit box, label, combo box edit field or button caption. Setting a
// text raises no event.
std::string GetText(Control c);
void SetText(Control c, std::string_view text);

// List control. Its rows live outside it, in a source that it asks for the text of
// each cell it shows; another program that reads a cell, the row count or the
// selection through the list's messages gets the source's rows all the same.

// What changed in a source since the list last caught up with it.
struct ListChanges {
    std::vector<int> removed;    // indexes of rows gone, as the list shows them now, ascending
    int count = 0;               // rows after the change (those left, then the ones appended)
    bool cells_changed = false;  // texts of rows that stay may differ
};

// The rows behind a list. The list calls it on the user-interface thread only.
class ListSource {
public:
    virtual ~ListSource() = default;
    // Takes up the changes since the last call: from now on the list's rows are the
    // new ones.
    virtual ListChanges CatchUp() = 0;
    // Text of a cell of the rows as of the last CatchUp; the empty text out of range.
    virtual std::string CellText(int row, int column) = 0;

    // The toolkit's own: a catch-up is on its way to the user-interface thread.
    std::atomic<bool> catch_up_posted{false};
};

// Shows the source's rows in the list (and catches up at once); nullptr leaves the
// list empty. A source shows in one list at a time, and must outlive its binding.
void ListBindSource(Control list, ListSource* source);
// Tells the list of a source that its rows changed; callable from any thread, never
// waits. On the user-interface thread the list catches up at once; from another
// thread a message is posted, one at a time, so a thousand changes cost one
// catch-up and one repaint. Nothing happens when no live list shows the source.
void ListSourceChanged(ListSource& source);

int ListRowCount(Control list);
// The text of a cell as the list gives it to any reader; the empty text for a row
// that does not exist.
std::string ListCell(Control list, int row, int column);
int ListSelection(Control list);  // first selected row, -1 for none

// Combo box.
void ComboReset(Control combo);  // items and edit text
int ComboAddItem(Control combo, std::string_view text, std::int32_t value);
int ComboSelection(Control combo);
std::int32_t ComboItemValue(Control combo, int index);  // -1 out of range

// Menu of a window (its layout's menu).
void SetMenuItemVisible(std::string_view window, std::string_view item, bool visible);
// Pops the visible items up at the cursor, 3 pixels right and down; the chosen
// item's event follows after the menu has closed.
void ShowPopupMenu(std::string_view window);

// Timer: 0 stops it, a positive period (re)starts it.
void SetTimerPeriod(Control timer, int milliseconds);

// Picture box: an encoded image (PNG, BMP, ICO...) scaled into the box; empty
// data removes the picture.
void SetPicture(Control picture, std::string_view image_data);
// Mouse pointer over the control, from cursor file data (.cur); empty for the default.
void SetPointer(Control control, std::string_view cursor_data);

// Binds a drop target to the window of another control: files dropped there raise
// its FileDropped event with the path, or every path followed by CR LF when
// several are dropped. The event comes once the drop itself has ended, so the
// program the files come from never waits on its handler. False when the window
// cannot take drops (it stays unbound).
bool BindDropTarget(Control target, Control window);

// Message box without owner; `style` takes the MessageBox flags. Returns the button.
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style);
// The MessageBox flags the system uses, with their Windows values.
inline constexpr unsigned kMessageOk = 0x0;             // MB_OK
inline constexpr unsigned kMessageExclamation = 0x30;  // MB_ICONEXCLAMATION
inline constexpr unsigned kMessageTaskModal = 0x2000;  // MB_TASKMODAL: the thread's windows disabled

// Bytes of an RCDATA resource of the exe (empty when missing).
std::string ResourceData(const char* name);

// Names that fit nothing are faults of the program, never quietly ignored: a binding
// that LayoutFaults (layout.h) finds wrong when a window is declared or built, and a
// Find, menu item or window operation naming a window no layout has, or a control or
// menu item its window's layout lacks. Each fault goes to the handler: by default to
// the debugger's output and, in a debug build, into a message box, after which the
// process aborts. Tests install their own. The handler runs on the user-interface
// thread; set it there, before any window is built.
using NameFaultHandler = std::function<void(std::string_view fault)>;
void SetNameFaultHandler(NameFaultHandler handler);  // empty: the default
// Makes a window's names known and checks its layout and bindings now, before it is
// built (a dialog opened later): the start-up declares every window, so a wrong name
// shows at once. Building a window declares it too.
void DeclareWindow(const WindowLayout& layout, std::span<const EventBinding> events);

}  // namespace pg::ui
