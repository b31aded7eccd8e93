// The loops of the user-interface thread: the main loop, the modal loop and the
// bounded wait. Each takes its messages through the one pump of platform/window,
// which applies the key and right-button filters installed here.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/ui/internal.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

namespace pg::ui {

using namespace detail;

namespace {

void (*g_exit_routine)() = nullptr;

// A worker thread that handles its own messages has no controls to filter, and the
// control tables belong to the user-interface thread.
bool Pretranslate(void* msg) { return OnUiThread() && Discarded(*static_cast<const MSG*>(msg)); }

}  // namespace

namespace detail {

void InstallMessageFilter() { platform::SetMessagePretranslator(Pretranslate); }

}  // namespace detail

void SetExitRoutine(void (*routine)()) { g_exit_routine = routine; }

void RunModal(const WindowLayout& layout, std::span<const EventBinding> events) {
    if (!OnUiThread()) return;
    std::vector<HWND> disabled;
    ForEachWindow([&](WindowState& w) {
        if (w.hwnd && IsWindowEnabled(w.hwnd)) {
            EnableWindow(w.hwnd, FALSE);
            disabled.push_back(w.hwnd);
        }
    });
    HWND dialog = BuildWindow(layout, events);
    while (dialog && IsWindow(dialog) && platform::PumpMessage(true) == platform::Pumped::kMessage) {
    }
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    if (!disabled.empty() && IsWindow(disabled.front())) SetForegroundWindow(disabled.front());
}

void RunMessageLoop() {
    while (HasWindows() && platform::PumpMessage(true) == platform::Pumped::kMessage) {
    }
    StopInvoking();
    if (g_exit_routine) g_exit_routine();
    ExitProcess(0);
}

bool PumpMessagesUntil(bool (*done)(void*), void* context, unsigned milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done(context)) return true;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(milliseconds - elapsed, 10), QS_ALLINPUT);
        for (platform::Pumped p; (p = platform::PumpMessage(false)) != platform::Pumped::kNothing;)
            if (p == platform::Pumped::kQuit) return done(context);
    }
}

}  // namespace pg::ui
