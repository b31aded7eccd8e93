#include "platform/thread/thread.h"

#include <windows.h>

#include <memory>

namespace pg {

namespace {
DWORD WINAPI Trampoline(void* parameter) {
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(parameter));
    (*task)();
    return 0;
}
}  // namespace

bool StartThread(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    HANDLE h = CreateThread(nullptr, 0, Trampoline, owned.get(), 0, nullptr);
    if (!h) return false;
    owned.release();  // the new thread owns it now
    CloseHandle(h);
    return true;
}

}  // namespace pg
