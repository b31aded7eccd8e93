/*
 * Defines the finder state and the process list cache, and releases both at exit.
 */
#include "app/shared_state.h"

#include "config/config_path.h"

namespace pg {

int FinderDragging = 0;
WindowHandle FinderLastWindow = 0;

std::vector<ProcessEntry>& ProcessListCache() {
    static std::vector<ProcessEntry> cache;
    return cache;
}

void ReleaseSharedState() {
    SetConfigPath(std::string());
    // Swapping with an empty vector frees the capacity too, which clear() would keep.
    std::vector<ProcessEntry>().swap(ProcessListCache());
}

}  // namespace pg
