#include "platform/thread/thread.h"

#include <windows.h>

namespace pg {

namespace {
DWORD WINAPI Trampoline(void* routine) {
    reinterpret_cast<void (*)()>(routine)();
    return 0;
}
}  // namespace

bool StartThread(void (*routine)()) {
    HANDLE h = CreateThread(nullptr, 0, Trampoline, reinterpret_cast<void*>(routine), 0, nullptr);
    if (!h) return false;
    CloseHandle(h);
    return true;
}

}  // namespace pg
