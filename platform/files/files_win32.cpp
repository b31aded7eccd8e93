/*
 * Windows file calls convert every GBK path to a wide string and open it with the W functions.
 * ReadWholeFile and SharedFileReader open with sharing that lets a replacing rename go ahead.
 * WriteWholeFile writes a uniquely named temporary file in the target's folder and flushes it. It
 * then moves that file over the target, retrying while another process holds the target.
 * DocumentsFolder asks the shell and falls back to the 8.3 short path when the name does not fit
 * GBK.
 */
#include "platform/files/files.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>

#include "platform/core/encoding.h"

namespace pg {

namespace {

// With 20 ms between tries, a blocked replacement is retried for about 25 × 20 = 500 ms before
// giving up.
constexpr int kReplaceAttempts = 25;
constexpr DWORD kReplaceRetryMs = 20;

std::wstring FolderPart(const std::wstring& path) {
    size_t sep = path.find_last_of(L"\\/");
    // The trailing separator is kept so a file name can be appended directly: L"C:\\a\\b.txt"
    // gives L"C:\\a\\". A bare name gives an empty folder, so the temporary file is created
    // relative to the current directory.
    return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

bool WriteAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a DWORD length, so large inputs go in chunks of at most 1 GiB; a
        // zero-byte write counts as a failure so the loop cannot spin forever.
        DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool FileExists(std::string_view path) {
    if (path.empty()) return false;
    WIN32_FIND_DATAW data;
    // FindFirstFileW matches files and folders alike, and UniqueFind closes the search handle
    // again at once.
    return UniqueFind(FindFirstFileW(GbkToWide(path).c_str(), &data)).valid();
}

ReadStatus ReadWholeFile(std::string_view path, std::string& bytes) {
    bytes.clear();
    if (path.empty()) return ReadStatus::kMissing;
    // FILE_SHARE_DELETE lets a replacement by rename go on while we read.
    UniqueFile file(CreateFileW(GbkToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD err = GetLastError();
        return (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) ? ReadStatus::kMissing
                                                                            : ReadStatus::kFailed;
    }
    LARGE_INTEGER size;
    // Reserving up front avoids repeated growth; a size of 1 GiB or more is not reserved but is
    // still read in full.
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 30))
        bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[65536];
    ReadStatus status = ReadStatus::kOk;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            status = ReadStatus::kFailed;
            bytes.clear();
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return status;
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
    if (path.empty()) return false;
    const std::wstring target = GbkToWide(path);
    DWORD attrs = GetFileAttributesW(target.c_str());
    // MoveFileExW may replace a read-only file (Wine does), so check it ourselves.
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    static std::atomic<unsigned> counter{0};
    const std::wstring folder = FolderPart(target);
    std::wstring temp;
    UniqueFile file;
    // Names look like ~pg<pid hex>.<counter hex>.tmp. CREATE_NEW fails with ERROR_FILE_EXISTS on a
    // taken name, which moves on to the next counter, up to 100 tries; any other error ends the
    // write.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        wchar_t name[64];
        wsprintfW(name, L"~pg%lx.%x.tmp", GetCurrentProcessId(), counter++);
        temp = folder + name;
        file.reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (!file) return false;
    // Flushing before the rename puts the data on disk before the target name points to it.
    bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
    file.reset();  // closed before the rename
    if (ok) {
        // Another process reading the file (an editor, a virus scanner) blocks the
        // replacement for a moment; wait for it a little before giving up.
        for (int attempt = 0;; ++attempt) {
            if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return true;
            DWORD err = GetLastError();
            // Only sharing and access-denied errors are retried. Any other error, or a failure on
            // attempt 25 (the 26th try), leads to deleting the temporary file.
            if (attempt >= kReplaceAttempts || (err != ERROR_SHARING_VIOLATION && err != ERROR_ACCESS_DENIED)) break;
            Sleep(kReplaceRetryMs);
        }
    }
    // Every failure after the temporary file exists reaches this line, so no temporary file is
    // left behind.
    DeleteFileW(temp.c_str());
    return false;
}

SharedFileReader::SharedFileReader(std::string_view path) {
    if (path.empty()) return;
    // Unlike ReadWholeFile, write sharing is also granted, so the file stays readable while
    // another process writes to it.
    handle_.reset(CreateFileW(GbkToWide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool SharedFileReader::IsOpen() const { return handle_.valid(); }

size_t SharedFileReader::Read(char* buffer, size_t size) {
    if (!handle_) return 0;
    DWORD got = 0;
    // ReadFile takes a DWORD count, so one call reads at most 0x10000000 bytes; callers get fewer
    // bytes and read again.
    DWORD want = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    if (!ReadFile(handle_.get(), buffer, want, &got, nullptr)) return 0;
    return got;
}

std::string DocumentsFolder() {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE)) return {};
    std::wstring folder = path;
    if (FitsGbk(folder)) return WideToGbk(folder);
    // The system's texts are GBK; the short form of the path is plain ASCII on volumes
    // that keep 8.3 names and still names the same folder.
    wchar_t short_path[MAX_PATH] = {};
    DWORD n = GetShortPathNameW(folder.c_str(), short_path, MAX_PATH);
    // On success n is the length without the terminator. n >= MAX_PATH means the buffer was too
    // small, and a short form may still not fit GBK; both cases give the empty text.
    if (n > 0 && n < MAX_PATH && FitsGbk(short_path)) return WideToGbk(short_path);
    return {};
}

}  // namespace pg
