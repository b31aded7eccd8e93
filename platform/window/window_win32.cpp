#include "platform/window/window.h"

#include <windows.h>

namespace pg::platform {

namespace {
HWND H(WindowHandle w) { return reinterpret_cast<HWND>(w); }
WindowHandle W(HWND h) { return reinterpret_cast<WindowHandle>(h); }

MessagePretranslator g_pretranslator = nullptr;

BOOL CALLBACK VisitTopLevel(HWND h, LPARAM param) {
    auto& visit = *reinterpret_cast<const std::function<bool(WindowHandle)>*>(param);
    return visit(W(h)) ? TRUE : FALSE;
}

// Screen DC with our raster mode and pen, all restored and released on exit.
class ScreenPen {
public:
    ScreenPen(int width, COLORREF colour)
        : desktop_(GetDesktopWindow()), dc_(GetWindowDC(desktop_)) {
        if (!dc_) return;
        old_mode_ = SetROP2(dc_, R2_NOTXORPEN);
        pen_ = CreatePen(PS_SOLID, width, colour);
        if (pen_) old_pen_ = SelectObject(dc_, pen_);
    }
    ~ScreenPen() {
        if (!dc_) return;
        if (old_mode_) SetROP2(dc_, old_mode_);
        if (old_pen_) SelectObject(dc_, old_pen_);
        if (pen_) DeleteObject(pen_);
        ReleaseDC(desktop_, dc_);
    }
    ScreenPen(const ScreenPen&) = delete;
    ScreenPen& operator=(const ScreenPen&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND desktop_;
    HDC dc_;
    int old_mode_ = 0;
    HPEN pen_ = nullptr;
    HGDIOBJ old_pen_ = nullptr;
};
}  // namespace

void ForEachTopLevelWindow(const std::function<bool(WindowHandle)>& visit) {
    EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&visit));
}

WindowHandle NextTopLevelWindow(WindowHandle after) {
    return W(FindWindowExW(nullptr, H(after), nullptr, nullptr));
}

WindowHandle NextSibling(WindowHandle window) { return W(GetWindow(H(window), GW_HWNDNEXT)); }

WindowOwner OwnerOf(WindowHandle window) {
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(H(window), &pid);
    return {pid, tid};
}

WindowHandle ParentOrOwner(WindowHandle window) { return W(GetParent(H(window))); }
bool WindowExists(WindowHandle window) { return window != 0 && IsWindow(H(window)) != FALSE; }
bool AnswersNull(WindowHandle window, std::uint32_t timeout_ms) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(H(window), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeout_ms, &result) != 0;
}
bool WindowVisible(WindowHandle window) { return IsWindowVisible(H(window)) != FALSE; }

std::wstring WindowText(WindowHandle window) {
    // One call for any usual title; the length is asked for only when the text may
    // not have fitted (each call on another process's window is a round trip).
    wchar_t small[512];
    int got = GetWindowTextW(H(window), small, 512);
    if (got <= 0) return {};
    if (got < 511) return std::wstring(small, static_cast<std::size_t>(got));
    const int n = GetWindowTextLengthW(H(window));
    if (n <= 0) return {};
    std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
    got = GetWindowTextW(H(window), buf.data(), n + 1);
    if (got <= 0) return {};
    buf.resize(static_cast<std::size_t>(got));
    return buf;
}

std::wstring ClassName(WindowHandle window) {
    wchar_t buf[258] = {};
    int n = GetClassNameW(H(window), buf, 257);
    if (n <= 0) return {};
    return std::wstring(buf, static_cast<std::size_t>(n));
}

ScreenRect WindowRect(WindowHandle window) {
    RECT r{};
    if (!GetWindowRect(H(window), &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
}

std::optional<ScreenPoint> CursorPosition() {
    POINT p{};
    if (!GetCursorPos(&p)) return std::nullopt;
    return ScreenPoint{p.x, p.y};
}

WindowHandle WindowAtPoint(ScreenPoint point) { return W(WindowFromPoint(POINT{point.x, point.y})); }

void SetMouseCapture(WindowHandle window) { SetCapture(H(window)); }
void ReleaseMouseCapture() { ReleaseCapture(); }
bool LeftButtonHeld() { return GetAsyncKeyState(VK_LBUTTON) != 0; }

void DrawInvertedFrame(const ScreenRect& rect, int pen_width, std::uint32_t colour) {
    ScreenPen pen(pen_width, colour);
    // The default white brush fills the inside, which NOTXORPEN leaves untouched.
    if (pen.dc()) Rectangle(pen.dc(), rect.left, rect.top, rect.right, rect.bottom);
}

std::uint32_t TickCount() { return GetTickCount(); }

MessageWaitTimer::MessageWaitTimer(std::uint32_t ms) {
    HANDLE t = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    if (!t) return;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(ms) * 10000;  // negative: relative to now
    if (!SetWaitableTimer(t, &due, 0, nullptr, nullptr, FALSE)) {
        CloseHandle(t);
        return;
    }
    timer_ = t;
}

MessageWaitTimer::~MessageWaitTimer() {
    if (timer_) CloseHandle(timer_);
}

MessageWaitTimer::Result MessageWaitTimer::Wait(std::uint32_t max_ms) {
    // 0xFF: keys, mouse, posted and sent messages, timers, paint, hot keys.
    HANDLE t = timer_;
    DWORD r = MsgWaitForMultipleObjects(t ? 1 : 0, t ? &t : nullptr, FALSE, max_ms, 0xFF);
    if (t && r == WAIT_OBJECT_0) return Result::Fired;
    if (r == WAIT_OBJECT_0 + (t ? 1 : 0)) return Result::Message;
    if (r == WAIT_TIMEOUT) return Result::TimedOut;
    return Result::Failed;
}

void DispatchWaitingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) break;
        if (msg.message == WM_QUIT) {  // came in between the two peeks: leave it for the loop
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (g_pretranslator && g_pretranslator(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void SetMessagePretranslator(MessagePretranslator hook) { g_pretranslator = hook; }

}  // namespace pg::platform
