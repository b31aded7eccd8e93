// Worker threads of the system. Threads that are let go are made here and never as
// a detached std::thread: under Wine this toolchain's winpthreads was seen to start
// such a thread without its argument (a crash) or never to start it at all.
#pragma once

#include <functional>

namespace pg {

// Starts `routine` on a new thread (default security and stack, running at once)
// and lets it go; true when the thread was created.
bool StartThread(void (*routine)());
// The same for a routine with state (a separate name: a lambda without captures
// would fit both); the thread owns the routine and releases it when done.
bool StartWorkerThread(std::function<void()> routine);

}  // namespace pg
