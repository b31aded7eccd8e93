// Queries on windows of any program, and the finder's on-screen frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace pg {

// Title through the UTF-16 calls, in GBK; "" for no title or a window that has gone.
std::string WindowTitle(WindowHandle window);
// Class name in GBK, at most 259 bytes, cut at a whole character (the bytes an ANSI
// buffer of 260 gets under code page 936); "" on failure.
std::string WindowClassName(WindowHandle window);

// The window that WindowFromPoint finds under the cursor, or the smallest visible
// sibling below it in z-order that also contains the cursor; 0 for none.
WindowHandle WindowUnderCursor();

void CaptureMouse(WindowHandle window);
void ReleaseMouse();

// Frames the window on the screen with an inverting pen (left and top clamped to
// the screen's origin), keeps the frame for 100 ms while handling messages, and
// erases it: every pixel is as before when it returns.
void HighlightWindow(WindowHandle window, int pen_width, std::uint32_t colour);

// Waits `ms` milliseconds while the calling thread keeps handling its messages.
// Always returns once the time has passed, even without a working timer.
void PumpedWait(int ms);

// Handles every message waiting for the calling thread, leaving a WM_QUIT queued.
void DispatchPendingMessages();

}  // namespace pg
