// Cross-thread invocation: a worker's control operation is carried out on the
// user-interface thread through a message-only window, and waits for it there.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui {

using namespace detail;

namespace {

// Window class name shared by RegisterClassExW and CreateWindowExW in StartInvoking.
constexpr wchar_t kInvokeClass[] = L"PgInvoke";

// Thread id stored by BecomeUiThread; OnUi and OnUiThread compare the caller's id against it.
DWORD g_ui_thread = 0;
// Atomic because worker threads read it while the user-interface thread may clear it in
// StopInvoking.
std::atomic<HWND> g_invoke{nullptr};

struct DroppedEvent {
    ControlInfo* target;
    std::string text;
};

LRESULT CALLBACK InvokeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kInvokeMessage) {
        (*reinterpret_cast<const std::function<void()>*>(lp))();
        return 0;
    }
    if (msg == kDroppedMessage) {
        // Taking ownership here frees the event whether or not its target control still exists.
        std::unique_ptr<DroppedEvent> event(reinterpret_cast<DroppedEvent*>(lp));
        if (ControlInfo* c = Live(Control{event->target})) RaiseDropped(c->window, c->name, event->text);
        return 0;
    }
    if (msg == kCatchUpMessage) {
        CatchUpPosted(lp);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace detail {

void BecomeUiThread() { g_ui_thread = GetCurrentThreadId(); }

bool StartInvoking() {
    const WNDCLASSEXW ic = ClassOf(kInvokeClass, InvokeProc);
    RegisterClassExW(&ic);
    g_invoke = CreateWindowExW(0, kInvokeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ic.hInstance, nullptr);
    return g_invoke.load() != nullptr;
}

void StopInvoking() {
    // exchange clears the handle before the window goes, so a later OnUi from a worker finds
    // nullptr.
    HWND invoke = g_invoke.exchange(nullptr);
    if (invoke) DestroyWindow(invoke);
}

bool OnUiThread() { return GetCurrentThreadId() == g_ui_thread; }

HWND InvokeWindow() { return g_invoke.load(); }

void OnUi(const std::function<void()>& fn) {
    if (GetCurrentThreadId() == g_ui_thread) {
        fn();
        return;
    }
    HWND target = g_invoke.load();
    // With no invoke window the function never runs and the caller's captured outputs keep their
    // initial values.
    if (target) SendMessageW(target, kInvokeMessage, 0, reinterpret_cast<LPARAM>(&fn));
}

void WakeUiThread() {
    if (HWND invoke = g_invoke.load()) PostMessageW(invoke, WM_NULL, 0, 0);
}

void PostDropped(ControlInfo* target, std::string text) {
    auto event = std::make_unique<DroppedEvent>(DroppedEvent{target, std::move(text)});
    HWND invoke = g_invoke.load();
    // Ownership passes to the message only when the post succeeds; otherwise the unique_ptr frees
    // the event here.
    if (invoke && PostMessageW(invoke, kDroppedMessage, 0, reinterpret_cast<LPARAM>(event.get()))) event.release();
}

}  // namespace detail

void RunOnUiThread(const std::function<void()>& fn) { OnUi(fn); }

}  // namespace pg::ui
