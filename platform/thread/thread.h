// Worker threads of the system.
#pragma once

#include <functional>

namespace pg {

// Starts `task` on a new thread (default security and stack, running at once) and
// lets it go; true when the thread was created, false when `task` will never run.
// Threads that are let go are made here and not with a detached std::thread: this
// toolchain's winpthreads was seen to start such a thread without its argument
// (a crash) or never to start it at all.
bool StartThread(std::function<void()> task);

}  // namespace pg
