#include "platform/window/window.h"

#include <windows.h>

#include "platform/core/unique.h"

namespace pg::platform {

namespace {
HWND H(WindowHandle w) { return reinterpret_cast<HWND>(w); }
WindowHandle W(HWND h) { return reinterpret_cast<WindowHandle>(h); }

BOOL CALLBACK VisitTopLevel(HWND h, LPARAM param) {
    auto& visit = *reinterpret_cast<const std::function<bool(WindowHandle)>*>(param);
    return visit(W(h)) ? TRUE : FALSE;
}

// Screen DC with our raster mode and pen, all restored and released on exit.
class ScreenPen {
public:
    ScreenPen(int width, COLORREF colour) : dc_(TakeWindowDc(GetDesktopWindow())) {
        if (!dc_) return;
        old_mode_ = SetROP2(dc(), R2_NOTXORPEN);
        pen_.reset(CreatePen(PS_SOLID, width, colour));
        selected_ = SelectInto(dc(), pen_.get());
    }
    ~ScreenPen() {
        if (old_mode_) SetROP2(dc(), old_mode_);
    }
    HDC dc() const { return dc_.get().dc; }

private:
    // Let go of in reverse: the old pen back in, the pen deleted, the DC released.
    UniqueWindowDc dc_;
    UniquePen pen_;
    UniqueSelection selected_;
    int old_mode_ = 0;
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

}  // namespace pg::platform
