#include "platform/thread/thread.h"

#include <windows.h>

#include <memory>

namespace pg {

namespace {
DWORD WINAPI Trampoline(void* routine) {
    reinterpret_cast<void (*)()>(routine)();
    return 0;
}

DWORD WINAPI OwningTrampoline(void* routine) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(routine));
    (*owned)();
    return 0;
}
}  // namespace

bool StartThread(void (*routine)()) {
    HANDLE h = CreateThread(nullptr, 0, Trampoline, reinterpret_cast<void*>(routine), 0, nullptr);
    if (!h) return false;
    CloseHandle(h);
    return true;
}

bool StartWorkerThread(std::function<void()> routine) {
    auto owned = std::make_unique<std::function<void()>>(std::move(routine));
    HANDLE h = CreateThread(nullptr, 0, OwningTrampoline, owned.get(), 0, nullptr);
    if (!h) return false;
    owned.release();  // the thread's now
    CloseHandle(h);
    return true;
}

}  // namespace pg
