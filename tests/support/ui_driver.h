// Drives the real guardian from another process, as a user would: starts it in
// the test's prefix, finds its windows and controls, reads and sets texts, reads
// list cells across the process boundary, clicks, right-clicks and picks menu
// items with keys. Wide strings are UTF-16; the guardian's own bytes are GBK.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/unique.h"
#include "tests/support/test_env.h"

namespace pg::test {

// --- environment and files ------------------------------------------------

std::wstring DocumentsFolder();  // the test's documents folder (PG_TEST_DOCS)
std::wstring ConfigFile();       // ...\进程守护.ini in it
std::wstring GuardianExe();      // build/win32/ProcessGuardian.exe (PG_BUILD_DIR, else above this exe)

bool FileExists(const std::wstring& path);
// All bytes, or nullopt-like: `ok` false when the file cannot be read.
std::string ReadBytes(const std::wstring& path, bool* ok = nullptr);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
bool DeleteFileIfAny(const std::wstring& path);

// GBK <-> UTF-16 (code page 936, whatever the ANSI code page is).
std::wstring FromGbk(const std::string& gbk);
std::string ToGbk(const std::wstring& wide);

// Polls `done` every few milliseconds until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(10));

// --- the guardian process -------------------------------------------------

class Guardian {
public:
    Guardian() = default;
    ~Guardian();
    Guardian(const Guardian&) = delete;
    Guardian& operator=(const Guardian&) = delete;

    // Starts the exe and waits for its visible main window.
    bool Start(std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // Another exe, waiting for its visible top-level window of that class.
    bool StartExe(const std::wstring& exe, const wchar_t* window_class, std::chrono::milliseconds deadline);
    // Closes the main window as the user would and waits for the process to end.
    bool Close(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    bool Running() const;

    HWND window() const { return window_; }
    HANDLE process() const { return process_.get(); }
    DWORD pid() const { return pid_; }
    // Moments (QueryPerformanceCounter seconds) of the start call and the window seen.
    double started_at = 0, shown_at = 0;

private:
    pg::UniqueHandle process_;
    DWORD pid_ = 0;
    HWND window_ = nullptr;
};

double Now();  // seconds, QueryPerformanceCounter

// Top-level visible window of the process with that class (nullptr = any).
HWND FindProcessWindow(DWORD pid, const wchar_t* cls, const wchar_t* caption = nullptr);

// --- controls ---------------------------------------------------------------

struct ChildInfo {
    HWND hwnd;
    HWND parent;
    std::wstring cls;
    RECT rect;  // in the parent's client coordinates
    DWORD style, ex_style;
};
std::vector<ChildInfo> Descendants(HWND top);
// The child of `parent` of class `cls` whose top-left corner is at x, y.
HWND ChildAt(HWND parent, const wchar_t* cls, int x, int y);
RECT RectInParent(HWND h);

std::wstring Text(HWND h);
void SetTextOf(HWND h, const std::wstring& text);
void Click(HWND button);  // BM_CLICK: returns when the click has been handled

// A real right click (the X server's mouse, through xdotool, which Wine starts
// like a Windows program) at a point of a control's client area. Two clicks at one
// spot within the double-click time make a double click: move a few pixels.
void RightClickAt(HWND h, int x, int y);
// Posted left-button messages at a point of a control's client area.
void LeftClickAt(HWND h, int x, int y);
// Runs a command line of the Linux side through /bin/sh and waits until it has
// ended; true when it exited with 0. No quotes in the command.
bool RunUnix(const std::string& command, std::chrono::milliseconds deadline = std::chrono::seconds(20));
// Runs xdotool with the arguments and waits for it.
bool RunXdotool(const std::string& args);
// The screen point of a point in a window's client area, as xdotool arguments " X Y".
std::string XdoPoint(HWND h, int x, int y);
std::string XdoPoint(POINT screen);

// What shows on the screen and who holds the mouse.
COLORREF ScreenPixel(int x, int y);
// The window holding the mouse capture in the thread that owns `window`, or nullptr.
HWND CaptureHolder(HWND window);
// The cursor shown now (its handle in the process that set it), nullptr when hidden.
HCURSOR CurrentCursor();

// A message box of the process (class #32770), read from outside.
struct MessageBoxView {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring caption, text;
    std::vector<std::wstring> buttons;
    RECT icon{};  // screen rectangle of its icon; empty when it shows none
};
HWND WaitForMessageBox(DWORD pid, std::chrono::milliseconds deadline = std::chrono::seconds(10));
MessageBoxView ReadMessageBox(HWND box);
// Clicks its first button and waits until it is gone.
bool DismissMessageBox(HWND box);

// An OLE drag of files from this process, as the shell makes one: the left button
// goes down at `from` (screen), the mouse moves to `to` in steps and lets go there.
// The drop source ends the drag when GetAsyncKeyState sees the button up. Returns
// the drop effect that the target reported (0 where no target takes files).
DWORD DragFiles(const std::vector<std::wstring>& paths, POINT from, POINT to);

// Memory inside the target process, for the messages Wine does not copy.
class RemoteBuffer {
public:
    RemoteBuffer(HANDLE process, size_t size);
    ~RemoteBuffer();
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    void* at(size_t offset = 0) const { return static_cast<char*>(base_) + offset; }
    bool Write(const void* data, size_t size, size_t offset = 0);
    bool Read(void* data, size_t size, size_t offset = 0) const;

private:
    HANDLE process_;
    void* base_;
};

// List view.
int ListCount(HWND list);
std::wstring ListCell(HANDLE process, HWND list, int row, int column);
std::vector<std::vector<std::wstring>> ListRows(HANDLE process, HWND list, int columns);
int ListSelected(HWND list);
bool ListSelect(HANDLE process, HWND list, int row);  // -1 clears the selection
RECT ListItemRect(HANDLE process, HWND list, int row);
std::wstring ListHeader(HANDLE process, HWND list, int column);
int ListColumnFormat(HANDLE process, HWND list, int column);

// Tab control.
int TabCount(HWND tab);
std::wstring TabTitle(HANDLE process, HWND tab, int index);
RECT TabItemRect(HANDLE process, HWND tab, int index);

// Combo box (W messages: Wine copies CB_GETLBTEXT between processes).
int ComboCount(HWND combo);
std::wstring ComboItem(HWND combo, int index);
// Opens the drop-down list and clicks the item, as a user picks one.
bool ComboChoose(HWND combo, int index);

// Popup menu of the process: its window, and keys sent to it.
HWND WaitForPopupMenu(DWORD pid, std::chrono::milliseconds deadline = std::chrono::seconds(10));
bool PopupMenuGone(DWORD pid);
void SendKeysToMenu(HWND menu, const std::vector<WORD>& keys);

}  // namespace pg::test
