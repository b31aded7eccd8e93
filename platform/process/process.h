// Thin layer over the Windows process calls. Every handle it opens is owned by a
// value that closes it; none outlives the routine that asked for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/unique.h"

namespace pg {

// Windows process id; 0 stands for the calling process in the queries below.
using ProcessId = std::uint32_t;

// When a process was created, in the system's 100-ns units; 0 when unknown. Ids are
// reused, but an id with its creation time names one process for good.
using ProcessStart = std::uint64_t;

namespace platform {

ProcessId CurrentProcessId();

enum class ProcessAccess { Query, QueryAndRead, Terminate };

// An open process. The calling process (id 0) is its pseudo-handle, which needs no close.
class Process {
public:
    Process() = default;

    static Process Open(ProcessId id, ProcessAccess access);

    explicit operator bool() const { return self_ || handle_.valid(); }

    // Image name in NT device form (\Device\HarddiskVolume1\...); empty when the
    // call fails, also when the name does not fit in `max_chars` with its terminator.
    std::wstring ImageFileName(std::size_t max_chars) const;
    // Path of the main module in drive-letter form; empty on failure.
    std::wstring MainModuleFileName(std::size_t max_chars) const;
    // 0 when the call fails.
    ProcessStart CreationTime() const;
    bool Terminate(unsigned exit_code) const;

private:
    void* Handle() const;
    UniqueHandle handle_;  // an opened process
    bool self_ = false;    // the calling process: its pseudo-handle, never closed
};

// What QueryDosDeviceW stores for a drive letter ("C:"): every character it
// reports, both terminating NULs included; empty when the letter has no device.
std::wstring QueryDosDeviceAnswer(wchar_t letter);

// Walks a fresh process snapshot in its order. `visit` gets each entry's id and
// executable name and returns false to stop. False when no snapshot could be taken.
bool ForEachProcess(const std::function<bool(ProcessId, std::wstring_view)>& visit);

// The ids of the same list, in its order, with each process's creation time, from one
// system call: without a snapshot's per-entry cost (under Wine each step of a snapshot
// walk is two server calls). False when the list could not be read.
bool ForEachProcessId(const std::function<void(ProcessId, ProcessStart)>& visit);

}  // namespace platform
}  // namespace pg
