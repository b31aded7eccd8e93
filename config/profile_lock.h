// One lock for every operation on the configuration file in this process, so a
// routine that reads the file and writes it back never loses another thread's write.
// Internal to config/.
#pragma once

#include <mutex>

namespace pg {
std::mutex& ProfileFileLock();
}
