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
// A snapshot handle: "none" is INVALID_HANDLE_VALUE, unlike process handles.
struct Snapshot {
    HANDLE handle;
    explicit Snapshot(HANDLE h) : handle(h) {}
    ~Snapshot() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
};

DWORD AccessRights(ProcessAccess access) {
    switch (access) {
    case ProcessAccess::Query: return PROCESS_QUERY_INFORMATION;
    case ProcessAccess::QueryAndRead: return PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
    case ProcessAccess::Terminate: return PROCESS_TERMINATE;
    }
    return 0;
}
}  // namespace

ProcessId CurrentProcessId() { return GetCurrentProcessId(); }

Process::~Process() { Close(); }

Process::Process(Process&& other) noexcept : handle_(other.handle_), owned_(other.owned_) {
    other.handle_ = nullptr;
    other.owned_ = false;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        owned_ = other.owned_;
        other.handle_ = nullptr;
        other.owned_ = false;
    }
    return *this;
}

void Process::Close() {
    if (handle_ && owned_) CloseHandle(handle_);
    handle_ = nullptr;
    owned_ = false;
}

Process Process::Open(ProcessId id, ProcessAccess access) {
    if (id == 0) return Process(GetCurrentProcess(), false);
    return Process(OpenProcess(AccessRights(access), FALSE, id), true);
}

std::wstring Process::ImageFileName(std::size_t max_chars) const {
    if (!handle_ || max_chars == 0) return {};
    std::vector<wchar_t> buf(max_chars + 1, L'\0');
    DWORD n = GetProcessImageFileNameW(handle_, buf.data(), static_cast<DWORD>(max_chars));
    if (n == 0 || n >= max_chars + 1) return {};
    return std::wstring(buf.data(), n);
}

std::wstring Process::MainModuleFileName(std::size_t max_chars) const {
    if (!handle_ || max_chars == 0) return {};
    std::vector<wchar_t> buf(max_chars + 1, L'\0');
    DWORD n = GetModuleFileNameExW(handle_, nullptr, buf.data(), static_cast<DWORD>(max_chars));
    if (n == 0) return {};
    return std::wstring(buf.data());
}

bool Process::Terminate(unsigned exit_code) const {
    return handle_ && TerminateProcess(handle_, exit_code) != FALSE;
}

std::wstring QueryDosDeviceAnswer(wchar_t letter) {
    const wchar_t drive[3] = {letter, L':', L'\0'};
    wchar_t names[MAX_PATH + 1] = {};
    DWORD c = QueryDosDeviceW(drive, names, MAX_PATH);
    if (c == 0 || c > MAX_PATH) return {};
    return std::wstring(names, c);
}

bool ForEachProcess(const std::function<bool(ProcessId, std::wstring_view)>& visit) {
    Snapshot snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snap.handle == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32FirstW(snap.handle, &entry); ok; ok = Process32NextW(snap.handle, &entry)) {
        entry.szExeFile[MAX_PATH - 1] = L'\0';
        if (!visit(entry.th32ProcessID, entry.szExeFile)) break;
    }
    return true;
}

bool ForEachProcessId(const std::function<void(ProcessId)>& visit) {
    constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
    // Room for some 1000 processes at once; grown when the list is longer.
    std::vector<unsigned char> buffer(256 * 1024);
    NTSTATUS status;
    for (;;) {
        ULONG needed = 0;
        status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                                          &needed);
        if (status != kInfoLengthMismatch || buffer.size() >= (64u << 20)) break;
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 64 * 1024));
    }
    if (!NT_SUCCESS(status)) return false;
    for (std::size_t at = 0;;) {
        const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
        visit(static_cast<ProcessId>(reinterpret_cast<std::uintptr_t>(entry->UniqueProcessId)));
        if (entry->NextEntryOffset == 0) break;
        at += entry->NextEntryOffset;
        if (at + sizeof(SYSTEM_PROCESS_INFORMATION) > buffer.size()) break;
    }
    return true;
}

}  // namespace pg::platform
