/*
 * Starts threads the caller lets go. A plain function pointer passes straight through Trampoline
 * as the thread argument, while a std::function is moved to the heap and that copy is owned by the
 * new thread through OwningTrampoline, which deletes it when the routine returns.
 */
#include "platform/thread/thread.h"

#include <windows.h>

#include <memory>

#include "platform/core/unique.h"

namespace pg {

namespace {
DWORD WINAPI Trampoline(void* routine) {
    reinterpret_cast<void (*)()>(routine)();
    return 0;
}

DWORD WINAPI OwningTrampoline(void* routine) {
    // Takes ownership of the heap copy so it is deleted when the routine returns.
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(routine));
    (*owned)();
    return 0;
}
}  // namespace

bool StartThread(void (*routine)()) {
    // The thread runs on without its handle.
    return UniqueHandle(CreateThread(nullptr, 0, Trampoline, reinterpret_cast<void*>(routine), 0, nullptr)).valid();
}

bool StartWorkerThread(std::function<void()> routine) {
    auto owned = std::make_unique<std::function<void()>>(std::move(routine));
    // Until CreateThread succeeds, owned still holds the routine, so on failure it is freed here.
    UniqueHandle thread(CreateThread(nullptr, 0, OwningTrampoline, owned.get(), 0, nullptr));
    if (!thread) return false;
    owned.release();  // the thread's now
    return true;
}

}  // namespace pg
