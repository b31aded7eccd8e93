/*
 * Implements the process layer with Win32 calls and one native query. Process::Open turns an id
 * into either the calling process's pseudo-handle (id 0) or a handle opened with the rights
 * AccessRights picks. Every query then goes through Handle() and reports failure as an empty
 * string, 0 or false. ForEachProcess walks a toolhelp snapshot, while ForEachProcessId reads the
 * whole list at once with NtQuerySystemInformation into a buffer that grows until the list fits.
 */
#include "platform/process/process.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pg::platform {

namespace {
DWORD AccessRights(ProcessAccess access) {
    switch (access) {
    case ProcessAccess::Query: return PROCESS_QUERY_INFORMATION;
    case ProcessAccess::QueryAndRead: return PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
    case ProcessAccess::Terminate: return PROCESS_TERMINATE;
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}
}  // namespace

ProcessId CurrentProcessId() { return GetCurrentProcessId(); }

Process Process::Open(ProcessId id, ProcessAccess access) {
    Process p;
    // Id 0 never calls OpenProcess; when OpenProcess fails, handle_ stays invalid and the Process
    // tests false.
    if (id == 0) p.self_ = true;
    else p.handle_.reset(OpenProcess(AccessRights(access), FALSE, id));
    return p;
}

// The pseudo-handle is fetched anew on each use and is never stored in handle_, so it is never
// closed.
void* Process::Handle() const { return self_ ? GetCurrentProcess() : handle_.get(); }

std::wstring Process::ImageFileName(std::size_t max_chars) const {
    if (!*this || max_chars == 0) return {};
    std::vector<wchar_t> buf(max_chars + 1, L'\0');
    // The buffer has one slot more than the count offered to the call, so a terminator always
    // fits: max_chars 260 gives 261 slots with 260 offered.
    DWORD n = GetProcessImageFileNameW(Handle(), buf.data(), static_cast<DWORD>(max_chars));
    // A count of 0 is failure; a count beyond the offered room is refused rather than used.
    if (n == 0 || n >= max_chars + 1) return {};
    return std::wstring(buf.data(), n);
}

std::wstring Process::MainModuleFileName(std::size_t max_chars) const {
    if (!*this || max_chars == 0) return {};
    std::vector<wchar_t> buf(max_chars + 1, L'\0');
    DWORD n = GetModuleFileNameExW(Handle(), nullptr, buf.data(), static_cast<DWORD>(max_chars));
    if (n == 0) return {};
    // The string is read up to its first NUL rather than by n, and the zeroed spare slot bounds it
    // in the worst case.
    return std::wstring(buf.data());
}

ProcessStart Process::CreationTime() const {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!*this || !GetProcessTimes(Handle(), &created, &exited, &kernel, &user)) return 0;
    // The FILETIME halves are joined into one 64-bit count, for example high 0x1 and low 0x2 give
    // 0x100000002.
    return (static_cast<ProcessStart>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

bool Process::Terminate(unsigned exit_code) const {
    return *this && TerminateProcess(Handle(), exit_code) != FALSE;
}

std::wstring QueryDosDeviceAnswer(wchar_t letter) {
    const wchar_t drive[3] = {letter, L':', L'\0'};
    wchar_t names[MAX_PATH + 1] = {};
    // names has a spare slot beyond the MAX_PATH offered, and c counts every stored character, so
    // the returned string keeps the embedded and final NULs.
    DWORD c = QueryDosDeviceW(drive, names, MAX_PATH);
    // A count above MAX_PATH cannot lie within the offered room and is refused.
    if (c == 0 || c > MAX_PATH) return {};
    return std::wstring(names, c);
}

bool ForEachProcess(const std::function<bool(ProcessId, std::wstring_view)>& visit) {
    UniqueFile snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));  // "none" is INVALID_HANDLE_VALUE
    if (!snap) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32FirstW(snap.get(), &entry); ok; ok = Process32NextW(snap.get(), &entry)) {
        // Forces a terminator in the fixed-size name, so the view built from it next never runs
        // past the array.
        entry.szExeFile[MAX_PATH - 1] = L'\0';
        // Stopping early still returns true: only a missing snapshot is failure.
        if (!visit(entry.th32ProcessID, entry.szExeFile)) break;
    }
    return true;
}

bool ForEachProcessId(const std::function<void(ProcessId, ProcessStart)>& visit) {
    // The one status that asks for a larger buffer; any other status ends the loop.
    constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
    // Room for some 1000 processes at once; grown when the list is longer.
    std::vector<unsigned char> buffer(256 * 1024);
    NTSTATUS status;
    for (;;) {
        ULONG needed = 0;
        status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                                          &needed);
        // Also stops once the buffer reaches 64 MiB, so a list that keeps growing cannot loop
        // forever; that last mismatch then fails NT_SUCCESS below.
        if (status != kInfoLengthMismatch || buffer.size() >= (64u << 20)) break;
        // Grows to twice the size or to the reported need plus 64 KiB of slack, whichever is
        // larger: 256 KiB with 600000 needed becomes max(524288, 665536) = 665536 bytes.
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 64 * 1024));
    }
    if (!NT_SUCCESS(status)) return false;
    for (std::size_t at = 0;;) {
        const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
        // UniqueProcessId is a handle-sized field holding the id; CreateTime is already a count in
        // ProcessStart's 100-ns units.
        visit(static_cast<ProcessId>(reinterpret_cast<std::uintptr_t>(entry->UniqueProcessId)),
              static_cast<ProcessStart>(entry->CreateTime.QuadPart));
        if (entry->NextEntryOffset == 0) break;
        at += entry->NextEntryOffset;
        // Stops rather than read an entry that would not fit inside the buffer.
        if (at + sizeof(SYSTEM_PROCESS_INFORMATION) > buffer.size()) break;
    }
    return true;
}

}  // namespace pg::platform
