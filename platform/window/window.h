// Thin layer over the Windows window calls. Handles of other programs' windows are
// plain values that may go stale at any moment; every call tolerates that.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/unique.h"
#include "platform/process/process.h"

namespace pg {

// A window handle (HWND) as an opaque value; 0 is no window.
using WindowHandle = std::uintptr_t;

// Screen rectangle as GetWindowRect gives it.
struct ScreenRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct ScreenPoint {
    std::int32_t x = 0, y = 0;
};

namespace platform {

struct WindowOwner {
    ProcessId process_id = 0;  // 0 when the window has gone
    std::uint32_t thread_id = 0;
};

// Top-level windows in z-order from the top. `visit` returns false to stop.
void ForEachTopLevelWindow(const std::function<bool(WindowHandle)>& visit);
// The top-level window below `after` in z-order; the topmost for 0; 0 past the last.
WindowHandle NextTopLevelWindow(WindowHandle after);
// The sibling below `window` in z-order, 0 when none.
WindowHandle NextSibling(WindowHandle window);

WindowOwner OwnerOf(WindowHandle window);
// Parent of a child window, owner of an owned pop-up, 0 for an unowned top-level window.
WindowHandle ParentOrOwner(WindowHandle window);
bool WindowExists(WindowHandle window);
// SendMessageTimeoutA(WM_NULL, SMTO_ABORTIFHUNG): true when the window's thread handled
// it within `timeout_ms`; false when it is busy, counted as hung, or gone.
bool AnswersNull(WindowHandle window, std::uint32_t timeout_ms);
bool WindowVisible(WindowHandle window);

// The window text through the UTF-16 calls; empty when there is none or on failure.
std::wstring WindowText(WindowHandle window);
// The class name (up to 256 characters); empty on failure.
std::wstring ClassName(WindowHandle window);
// GetWindowRect; an empty rectangle for a window that has gone.
ScreenRect WindowRect(WindowHandle window);

std::optional<ScreenPoint> CursorPosition();
WindowHandle WindowAtPoint(ScreenPoint point);

void SetMouseCapture(WindowHandle window);
void ReleaseMouseCapture();
// GetAsyncKeyState (VK_LBUTTON) is not 0: the button is down, or was pressed since
// the last call.
bool LeftButtonHeld();

// Draws a rectangle on the whole screen with the pen NOT(pen XOR screen) and the
// inside left alone; drawing the same rectangle twice gives back every pixel.
void DrawInvertedFrame(const ScreenRect& rect, int pen_width, std::uint32_t colour);

// Milliseconds since the system started (wraps after 49.7 days).
std::uint32_t TickCount();

// A one-shot waitable timer due `ms` milliseconds after its making, waited on
// together with the calling thread's message queue.
class MessageWaitTimer {
public:
    explicit MessageWaitTimer(std::uint32_t ms);
    MessageWaitTimer(const MessageWaitTimer&) = delete;
    MessageWaitTimer& operator=(const MessageWaitTimer&) = delete;

    // False when the timer could not be made or set; Wait then only watches the queue.
    bool Armed() const { return timer_.valid(); }

    enum class Result { Fired, Message, TimedOut, Failed };
    // Waits for the timer or a message, at most `max_ms`.
    Result Wait(std::uint32_t max_ms);

private:
    UniqueHandle timer_;
};

// What the calling thread's queue gave to PumpMessage.
enum class Pumped {
    kMessage,  // one message, handled
    kQuit,     // a WM_QUIT, left for the outermost loop
    kNothing,  // nothing waiting (or the queue failed)
};
// The one step of every message loop of the system: takes the calling thread's next
// message (waiting for one when `wait`) through the pretranslator, TranslateMessage
// and DispatchMessageW. A WM_QUIT belongs to the outermost loop: it is posted again
// with its exit code and reported, so that a nested loop meeting it ends and the
// loop outside still sees it.
Pumped PumpMessage(bool wait);

// Handles the calling thread's waiting messages as its message loop does, leaving
// a WM_QUIT in the queue.
void DispatchWaitingMessages();

// The message loop's own translation step (accelerators, dialog keys, the key and
// right-button filters), applied to each message before TranslateMessage and
// DispatchMessage; true when it handled or discarded the message. The window toolkit
// installs it when it is initialised, so every loop filters alike; none before that.
using MessagePretranslator = bool (*)(void* msg);
void SetMessagePretranslator(MessagePretranslator hook);

}  // namespace platform
}  // namespace pg
