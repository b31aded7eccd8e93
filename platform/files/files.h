// The file operations. Paths are GBK texts; on Windows they are converted from code
// page 936 and opened through the W calls. Reading line by line: text/files.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#ifdef _WIN32
#include "platform/core/unique.h"
#endif

namespace pg {

// True when the path names an existing file or folder.
bool FileExists(std::string_view path);

enum class ReadStatus { kOk, kMissing, kFailed };

// All bytes of the file, opened denying other writers. kMissing when neither the file
// nor its folder exists, kFailed when it exists but cannot be read.
ReadStatus ReadWholeFile(std::string_view path, std::string& bytes);
// The same bytes; empty when the file cannot be read.
inline std::string ReadWholeFile(std::string_view path) {
    std::string bytes;
    if (ReadWholeFile(path, bytes) != ReadStatus::kOk) bytes.clear();
    return bytes;
}

// Replaces the file's contents with `bytes`, all or nothing: a temporary file in the
// same folder is written and flushed, then renamed over the file with write-through,
// so a crash or power loss leaves either the old or the new file, never a torn one.
// A read-only file or a folder is refused (false). No temporary file is left behind
// on failure.
bool WriteWholeFile(std::string_view path, std::string_view bytes);

// Sequential reading with sharing open to all.
class SharedFileReader {
public:
    explicit SharedFileReader(std::string_view path);
#ifndef _WIN32
    ~SharedFileReader();
#endif
    SharedFileReader(const SharedFileReader&) = delete;
    SharedFileReader& operator=(const SharedFileReader&) = delete;

    bool IsOpen() const;
    // Bytes read into `buffer` (at most `size`); 0 at the end or on an error.
    size_t Read(char* buffer, size_t size);

private:
#ifdef _WIN32
    UniqueFile handle_;
#else
    int fd_;
#endif
};

// The user's documents folder as a GBK text, without a final backslash; empty when the
// shell cannot give it. A folder whose name GBK cannot hold is given in its short
// (8.3) form, which reaches the same folder.
std::string DocumentsFolder();

}  // namespace pg
