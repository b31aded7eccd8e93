// The calling thread's message queue: waiting on it, and taking its messages.
#include <windows.h>

#include "platform/window/window.h"

namespace pg::platform {

namespace {
MessagePretranslator g_pretranslator = nullptr;
}  // namespace

MessageWaitTimer::MessageWaitTimer(std::uint32_t ms) {
    UniqueHandle t(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    if (!t) return;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(ms) * 10000;  // negative: relative to now
    if (SetWaitableTimer(t.get(), &due, 0, nullptr, nullptr, FALSE)) timer_ = std::move(t);
}

MessageWaitTimer::Result MessageWaitTimer::Wait(std::uint32_t max_ms) {
    // 0xFF: keys, mouse, posted and sent messages, timers, paint, hot keys.
    HANDLE t = timer_.get();
    DWORD r = MsgWaitForMultipleObjects(t ? 1 : 0, t ? &t : nullptr, FALSE, max_ms, 0xFF);
    if (t && r == WAIT_OBJECT_0) return Result::Fired;
    if (r == WAIT_OBJECT_0 + (t ? 1 : 0)) return Result::Message;
    if (r == WAIT_TIMEOUT) return Result::TimedOut;
    return Result::Failed;
}

Pumped PumpMessage(bool wait) {
    MSG msg;
    if (wait) {
        // 0 is WM_QUIT, taken below like any other; -1 a failed queue.
        if (GetMessageW(&msg, nullptr, 0, 0) == -1) return Pumped::kNothing;
    } else if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        return Pumped::kNothing;
    }
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return Pumped::kQuit;
    }
    if (g_pretranslator && g_pretranslator(&msg)) return Pumped::kMessage;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return Pumped::kMessage;
}

void DispatchWaitingMessages() {
    while (PumpMessage(false) == Pumped::kMessage) {
    }
}

void SetMessagePretranslator(MessagePretranslator hook) { g_pretranslator = hook; }

}  // namespace pg::platform
