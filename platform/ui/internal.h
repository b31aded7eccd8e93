// Toolkit internals shared by its source files. Everything here lives on the
// user-interface thread.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/unique.h"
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
    UniqueBitmap picture;  // premultiplied 32-bit, already scaled to the box
    UniqueCursor pointer;
    // A drop target and its registration with the window it serves; the
    // registration goes first (OLE holds a reference of its own until then).
    ComPtr<IDropTarget> drop;
    UniqueDropRegistration drop_registration;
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
    UniqueFont tab_font;
};

// A window class of this exe with its name and procedure, the rest left to fill in.
inline WNDCLASSEXW ClassOf(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    return wc;
}

// ---- Cross-thread invocation (invoke.cpp)

void BecomeUiThread();  // the calling thread
// Opens the way in for the other threads (the invoke window); false when that
// window cannot be made.
bool StartInvoking();
// From now on a worker that calls in gets the empty result instead of waiting.
void StopInvoking();
// Carries `fn` out on the user-interface thread and waits for it (directly when
// called there; through a message to the invoke window from other threads).
void OnUi(const std::function<void()>& fn);
bool OnUiThread();
HWND InvokeWindow();  // nullptr once the message loop has ended
// Wakes a loop of the user-interface thread that waits in GetMessage.
void WakeUiThread();
// Messages to the invoke window: a call carried out for another thread, a list
// source's changes to catch up with (lParam: the ListSource), and files dropped on a
// drop target, raised once the drop itself has ended.
constexpr UINT kInvokeMessage = WM_APP + 1;
constexpr UINT kCatchUpMessage = WM_APP + 2;
constexpr UINT kDroppedMessage = WM_APP + 3;  // lParam: a DroppedEvent, owned by the message
// Raises the drop target's FileDropped event later, from the message loop, if the
// control still exists then.
void PostDropped(ControlInfo* target, std::string text);

// ---- The control registry (registry.cpp): the live windows and their controls

WindowState* AddWindow(std::unique_ptr<WindowState> window);
// Lets go of the window's state; true when no window is left.
bool RemoveWindow(WindowState* window);
bool HasWindows();
void ForEachWindow(const std::function<void(WindowState&)>& visit);
WindowState* WindowByName(std::string_view name);
// Makes the control live (and findable by its window, if it has one).
void AddControl(WindowState* window, std::unique_ptr<ControlInfo> control);
void MapControlWindow(ControlInfo* control, HWND hwnd);
// The control is no longer live: operations on it do nothing from now on.
void ForgetControl(ControlInfo* control);
ControlInfo* Live(Control c);  // the control, if it still exists
ControlInfo* ByHwnd(HWND h);
UINT_PTR NewTimerId();

// ---- Building windows from layouts (window_build.cpp)

// Builds the window and its controls, raises its Created event, then shows it;
// nullptr when it could not be created or its Created handler closed it.
HWND BuildWindow(const WindowLayout& layout, std::span<const EventBinding> events);

// ---- Window procedures and events (window_events.cpp)

extern const wchar_t kWindowClass[];
bool RegisterWindowClass();
// Tab controls and group boxes: they pass their children's messages on.
LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
void ShowPage(ControlInfo* tab, int page);
// Raises an event of a named source of the window; false when nothing is bound.
bool Raise(WindowState* w, std::string_view source, Event event);
void RaiseDropped(WindowState* w, std::string_view source, const std::string& text);
// True when a key or right-button filter of the control the message is aimed at
// discards it.
bool Discarded(const MSG& m);

// ---- The message loops (message_loop.cpp)

// Every loop of the user-interface thread filters alike from now on.
void InstallMessageFilter();

// ---- List views (list_view.cpp)

void CatchUpPosted(LPARAM source);
// A list view's notifications that its source answers (cell texts, type-ahead).
bool ListNotify(ControlInfo* info, NMHDR* hdr, LRESULT* result);

// ---- Name checks (name_faults.cpp): each reports a fault when the name is unknown.

void CheckWindowName(std::string_view operation, std::string_view window);
void CheckControlName(std::string_view operation, std::string_view window, std::string_view control);
void CheckMenuItem(std::string_view operation, std::string_view window, std::string_view item);

// ---- Pictures (picture.cpp): WIC decodes and scales an image into a premultiplied bitmap.

UniqueBitmap MakeScaledBitmap(std::string_view data, int width, int height);
void RegisterPictureClass();
extern const wchar_t kPictureClass[];

// ---- Drop targets (drop_target.cpp, OLE)

ComPtr<IDropTarget> NewDropTarget(ControlInfo* c);

}  // namespace pg::ui::detail
