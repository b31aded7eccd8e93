// Toolkit internals shared by its source files. Everything here lives on the
// user-interface thread.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace pg::ui::detail {

struct WindowState;

struct ControlInfo {
    Kind kind{};
    std::string name;
    WindowState* window = nullptr;
    HWND hwnd = nullptr;
    HWND tab = nullptr;  // tab control whose page holds the control
    int page = -1;
    std::vector<std::string> pages;  // tab control: page titles
    UINT_PTR timer_id = 0;
    HBITMAP picture = nullptr;  // premultiplied 32-bit, already scaled to the box
    HCURSOR pointer = nullptr;
    IDropTarget* drop = nullptr;
    HWND drop_window = nullptr;
    ListSource* source = nullptr;  // list view: where its rows live
};

struct MenuItemState {
    std::string text;
    bool visible = true;
    UINT id = 0;
};

struct WindowState {
    std::string name;
    HWND hwnd = nullptr;
    std::vector<std::unique_ptr<ControlInfo>> controls;
    std::vector<EventBinding> events;
    std::vector<MenuItemState> menu;
    HFONT tab_font = nullptr;
};

// Carries `fn` out on the user-interface thread and waits for it (directly when
// called there; through a message to the invoke window from other threads).
void OnUi(const std::function<void()>& fn);
bool OnUiThread();
HWND InvokeWindow();  // nullptr once the message loop has ended
ControlInfo* Live(Control c);  // the control, if it still exists
WindowState* WindowByName(std::string_view name);

// Messages to the invoke window: a call carried out for another thread, a list
// source's changes to catch up with (lParam: the ListSource), and files dropped on a
// drop target, raised once the drop itself has ended.
constexpr UINT kInvokeMessage = WM_APP + 1;
constexpr UINT kCatchUpMessage = WM_APP + 2;
constexpr UINT kDroppedMessage = WM_APP + 3;  // lParam: a DroppedEvent, owned by the message
void CatchUpPosted(LPARAM source);
// A list view's notifications that its source answers (cell texts, type-ahead).
bool ListNotify(ControlInfo* info, NMHDR* hdr, LRESULT* result);

// Raises an event of a named source of the window; false when nothing is bound.
bool Raise(WindowState* w, std::string_view source, Event event);
void RaiseDropped(WindowState* w, std::string_view source, const std::string& text);
// Raises the drop target's FileDropped event later, from the message loop, if the
// control still exists then.
void PostDropped(ControlInfo* target, std::string text);

// Name checks (name_faults.cpp): each reports a fault when the name is unknown.
void CheckWindowName(std::string_view operation, std::string_view window);
void CheckControlName(std::string_view operation, std::string_view window, std::string_view control);
void CheckMenuItem(std::string_view operation, std::string_view window, std::string_view item);

// Pictures (WIC): decodes and scales an image into a premultiplied bitmap.
HBITMAP MakeScaledBitmap(std::string_view data, int width, int height);
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
extern const wchar_t kPictureClass[];

// Drop targets (OLE).
IDropTarget* NewDropTarget(ControlInfo* c);

}  // namespace pg::ui::detail
