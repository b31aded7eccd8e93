// Queries on running processes: which ones run, and from which executable. Every
// failure gives the empty result; nothing is cached between calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "inspect/device_path.h"
#include "inspect/process_image_cache.h"
#include "platform/process/process.h"
#include "platform/window/window.h"

namespace pg {

struct ProcessEntry {
    ProcessId id = 0;
    std::string exe_name;  // file name without directory, GBK; "" when the entry has none
};

// Every process of one snapshot, in snapshot order; empty when no snapshot can be taken.
std::vector<ProcessEntry> ListProcesses();
// The ids of ListProcesses alone, in the same order, at a fraction of its cost.
std::vector<ProcessId> ListProcessIds();
// The same with each process's creation time.
std::vector<RunningProcess> ListRunningProcesses();

// Image path of the process in drive-letter form (id 0: this process); empty when
// the process cannot be opened, its name needs more than 260 characters, or its
// device has no drive letter.
std::wstring ProcessImagePathWide(ProcessId id);

// The wide text up to its first NUL, in the given code page; characters that the
// code page cannot show become its default character.
std::string WideToCodePage(std::wstring_view wide, unsigned code_page);

// Image name in device form and creation time, from one opening of the process (id 0:
// this process); both empty when it cannot be opened, the name alone when it needs more
// than 260 characters.
ProcessImage ProcessImageById(ProcessId id);
// An image name in device form as ProcessPathById gives it: in drive-letter form, GBK.
std::string DrivePathOf(std::wstring_view image, const DosDeviceAnswer& devices);

// ProcessImagePathWide in GBK.
std::string ProcessPathById(ProcessId id);
// The same, with the drive letters' devices taken from `devices` (RecordDosDevices)
// instead of asked afresh.
std::string ProcessPathById(ProcessId id, const DosDeviceAnswer& devices);

// Main module path of the process that owns the window (window 0: this process), in
// GBK; "" when its module list cannot be read.
std::string WindowProcessPath(WindowHandle window);

// Executable name as the process snapshot gives it, in GBK; "" for no such process.
std::string ProcessNameById(ProcessId id);
std::string WindowProcessName(WindowHandle window);

}  // namespace pg
