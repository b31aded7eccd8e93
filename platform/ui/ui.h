// The window toolkit. Windows and controls are addressed by the names of their
// layout tables; texts are GBK. Every control operation may be called from any
// thread: it is carried out synchronously on the user-interface thread (the thread
// that called Initialize), so from a worker it waits for that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "platform/ui/layout.h"

namespace pg::ui {

// A control of a live window; a null control makes every operation a no-op that
// gives the empty result.
struct Control {
    void* handle = nullptr;
    explicit operator bool() const { return handle != nullptr; }
};

// Identity of a list row, unique for the run; it stays with the row when other
// rows move.
using RowId = std::intptr_t;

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

Control Find(std::string_view window, std::string_view control);

// A disabled control takes no input from the user (its events still come from code).
void SetEnabled(Control c, bool enabled);
bool IsEnabled(Control c);

// Text of an edit box, label, combo box edit field or button caption. Setting a
// text raises no event.
std::string GetText(Control c);
void SetText(Control c, std::string_view text);

// List control. Rows are appended with an empty first cell; reading a row that
// does not exist gives the empty text, writing one does nothing.
int ListRowCount(Control list);
// `id`, when given, receives the new row's identity.
int ListAppendRow(Control list, RowId* id = nullptr);
// Appends a row with its cells (column 0 first) in one step: nobody sees it half filled.
int ListAppendRowWith(Control list, std::span<const std::string> cells, RowId* id = nullptr);
// Appends several such rows in one step; gives how many went in (fewer only when
// the list is gone).
int ListAppendRows(Control list, std::span<const std::vector<std::string>> rows);
std::string ListCell(Control list, int row, int column);
void ListSetCell(Control list, int row, int column, std::string_view text);
void ListDeleteRow(Control list, int row);
int ListSelection(Control list);  // first selected row, -1 for none
RowId ListRowId(Control list, int row);  // 0 for a row that does not exist
int ListFindRow(Control list, RowId id);  // -1 when no row has it
// Cell access by row identity, found and used in one step on the user-interface
// thread, so a row moved meanwhile by another thread is still the one addressed.
std::string ListCellById(Control list, RowId id, int column);
void ListSetCellById(Control list, RowId id, int column, std::string_view text);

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
// several are dropped.
void BindDropTarget(Control target, Control window);

// Message box without owner; `style` takes the MessageBox flags. Returns the button.
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style);

// Bytes of an RCDATA resource of the exe (empty when missing).
std::string ResourceData(const char* name);

}  // namespace pg::ui
