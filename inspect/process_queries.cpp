/*
 * Answers process questions through the platform layer. Snapshots give names and ids, and opening
 * a process gives its image name and creation time. Device-form paths become drive-letter paths,
 * and wide text is turned into GBK (code page 936) before it is returned.
 */
#include "inspect/process_queries.h"

#include "inspect/device_path.h"
#include "platform/core/encoding.h"

namespace pg {

namespace {
constexpr unsigned kGbk = 936;
// The character limit passed to every image-name and module-name read below.
constexpr std::size_t kPathChars = 260;
}  // namespace

std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> list;
    platform::ForEachProcess([&list](ProcessId id, std::wstring_view exe) {
        list.push_back({id, WideToGbk(exe)});
        // Returning true keeps the walk going, so every snapshot entry is listed.
        return true;
    });
    return list;
}

namespace {
std::wstring ImagePath(ProcessId id, const DosDeviceAnswer& devices) {
    std::wstring image;
    {
        const auto process = platform::Process::Open(id, platform::ProcessAccess::Query);
        if (!process) return {};
        image = process.ImageFileName(kPathChars);
    }
    return DeviceToDrivePath(image, devices);
}
}  // namespace

ProcessImage ProcessImageById(ProcessId id) {
    const auto process = platform::Process::Open(id, platform::ProcessAccess::Query);
    if (!process) return {};
    // Name and creation time come from one opening, so they describe the same process even if the
    // id is later reused.
    return {process.ImageFileName(kPathChars), process.CreationTime()};
}

std::vector<ProcessId> ListProcessIds() {
    std::vector<ProcessId> ids;
    platform::ForEachProcessId([&ids](ProcessId id, ProcessStart) { ids.push_back(id); });
    return ids;
}

// Pairs each id with its creation time, so that ProcessImageCache::KeepOnly can tell a reused id
// from the process it cached.
std::vector<RunningProcess> ListRunningProcesses() {
    std::vector<RunningProcess> list;
    platform::ForEachProcessId([&list](ProcessId id, ProcessStart started) { list.push_back({id, started}); });
    return list;
}

// Asked afresh every time, so a drive mapped a moment ago counts at once.
std::wstring ProcessImagePathWide(ProcessId id) { return ImagePath(id, platform::QueryDosDeviceAnswer); }

std::string WideToCodePage(std::wstring_view wide, unsigned code_page) {
    // Cutting at the first NUL drops a terminator and anything after it before the conversion.
    return ConvertFromWide(wide.substr(0, wide.find(L'\0')), code_page);
}

std::string ProcessPathById(ProcessId id) { return WideToCodePage(ProcessImagePathWide(id), kGbk); }

// Works like the one-argument overload, with the device answers supplied by the caller, for
// example a RecordDosDevices record shared by one pass.
std::string ProcessPathById(ProcessId id, const DosDeviceAnswer& devices) {
    return WideToCodePage(ImagePath(id, devices), kGbk);
}

std::string DrivePathOf(std::wstring_view image, const DosDeviceAnswer& devices) {
    return WideToCodePage(DeviceToDrivePath(image, devices), kGbk);
}

std::string WindowProcessPath(WindowHandle window) {
    // Window 0 maps to id 0, which the open below takes as this process.
    const ProcessId id = window == 0 ? 0 : platform::OwnerOf(window).process_id;
    // A window whose owner cannot be read must not fall back to this process (id 0).
    if (window != 0 && id == 0) return {};
    const auto process = platform::Process::Open(id, platform::ProcessAccess::QueryAndRead);
    if (!process) return {};
    return WideToCodePage(process.MainModuleFileName(kPathChars), kGbk);
}

std::string ProcessNameById(ProcessId id) {
    std::string name;
    platform::ForEachProcess([&](ProcessId entry_id, std::wstring_view exe) {
        if (entry_id != id) return true;
        name = WideToGbk(exe);
        // Returning false ends the walk at the first entry with the id.
        return false;
    });
    return name;
}

std::string WindowProcessName(WindowHandle window) {
    const ProcessId id = platform::OwnerOf(window).process_id;
    // An owner id of 0 gives an empty name instead of a lookup of id 0.
    return id == 0 ? std::string() : ProcessNameById(id);
}

}  // namespace pg
