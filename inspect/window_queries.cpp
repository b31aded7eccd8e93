#include "inspect/window_queries.h"

#include "inspect/process_queries.h"
#include "inspect/pumped_wait.h"
#include "platform/core/encoding.h"
#include "text/gbk.h"

namespace pg {

namespace {
constexpr int kHighlightMs = 100;
// What an ANSI class-name buffer of 260 holds under code page 936.
constexpr std::size_t kClassNameBytes = 259;

std::int64_t Area(const ScreenRect& r) {
    // 64-bit: a huge window must not overflow into a small or negative area.
    return static_cast<std::int64_t>(r.bottom - r.top) * (r.right - r.left);
}

bool Contains(const ScreenRect& r, ScreenPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
}  // namespace

std::string WindowTitle(WindowHandle window) { return WideToCodePage(platform::WindowText(window), 936); }

std::string WindowClassName(WindowHandle window) {
    return std::string(gbk::PrefixWithin(WideToGbk(platform::ClassName(window)), kClassNameBytes));
}

WindowHandle WindowUnderCursor() {
    const auto point = platform::CursorPosition();
    if (!point) return 0;
    const WindowHandle found = platform::WindowAtPoint(*point);
    if (found == 0) return 0;
    const WindowHandle parent = platform::ParentOrOwner(found);
    if (parent == 0) return found;
    WindowHandle best = found;
    std::int64_t best_area = Area(platform::WindowRect(found));
    // Only siblings below the found one; the walk goes on from each sibling, not from best.
    for (WindowHandle s = platform::NextSibling(found); s != 0; s = platform::NextSibling(s)) {
        const ScreenRect r = platform::WindowRect(s);
        if (!Contains(r, *point) || platform::ParentOrOwner(s) != parent || !platform::WindowVisible(s)) continue;
        const std::int64_t area = Area(r);
        if (area < best_area) {
            best = s;
            best_area = area;
        }
    }
    return best;
}

void CaptureMouse(WindowHandle window) { platform::SetMouseCapture(window); }
void ReleaseMouse() { platform::ReleaseMouseCapture(); }

void HighlightWindow(WindowHandle window, int pen_width, std::uint32_t colour) {
    // Taken once: if the window moves during the wait, the erase still hits the frame drawn.
    ScreenRect r = platform::WindowRect(window);
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    platform::DrawInvertedFrame(r, pen_width, colour);
    PumpedWait(kHighlightMs);
    platform::DrawInvertedFrame(r, pen_width, colour);
}

void PumpedWait(int ms) {
    if (ms <= 0) return;
    platform::MessageWaitTimer timer(static_cast<std::uint32_t>(ms));
    RunPumpedWait(
        ms, timer.Armed(),
        [&timer](std::uint32_t max_ms) {
            using R = platform::MessageWaitTimer::Result;
            switch (timer.Wait(max_ms)) {
            case R::Fired: return WaitOutcome::TimerFired;
            case R::Message: return WaitOutcome::MessageArrived;
            case R::TimedOut: return WaitOutcome::TimedOut;
            case R::Failed: break;
            }
            return WaitOutcome::Failed;
        },
        DispatchPendingMessages);
}

void DispatchPendingMessages() { platform::DispatchWaitingMessages(); }

}  // namespace pg
