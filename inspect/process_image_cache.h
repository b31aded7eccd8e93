// The image names of running processes, remembered from one monitor pass to the next.
// An image never changes while its process lives, and an id taken again by a later
// process comes with another creation time: a pass asks the system only about the
// processes it has not met before.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/process/process.h"

namespace pg {

// A process of one process list: its id and when it was created.
struct RunningProcess {
    ProcessId id = 0;
    ProcessStart started = 0;
};

// What the system says of an opened process: its image name in device form ("" when
// unreadable) and its creation time (0 when unreadable).
struct ProcessImage {
    std::wstring image;
    ProcessStart started = 0;
};

class ProcessImageCache {
public:
    using Ask = std::function<ProcessImage(ProcessId)>;

    // The image name of process `id` created at `started`, asking `ask` unless it is known.
    // What `ask` says is returned as it stands, and kept only when it is not empty and
    // names the same process: the process may have ended, its id gone to another, since
    // the list was read. A creation time of 0 is never kept.
    std::wstring Image(ProcessId id, ProcessStart started, const Ask& ask);

    // Forgets every process that is not in `running`, the list of the pass.
    void KeepOnly(const std::vector<RunningProcess>& running);

    std::size_t Size() const { return known_.size(); }

private:
    std::unordered_map<ProcessId, ProcessImage> known_;
};

}  // namespace pg
