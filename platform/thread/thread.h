// Worker threads of the system.
#pragma once

namespace pg {

// Starts `routine` on a new thread (default security and stack, running at once)
// and lets it go; true when the thread was created.
bool StartThread(void (*routine)());

}  // namespace pg
