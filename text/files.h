// File operations on paths given as GBK texts. On Windows the path is converted
// from code page 936 and opened through the W calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pg {

// True when the path names an existing file or folder.
bool FileExists(std::string_view path);

// All bytes of the file (opened denying other writers); empty when it cannot be opened.
std::string ReadWholeFile(std::string_view path);

// Replaces the file's contents with `bytes`, all or nothing: a crash or power loss
// leaves either the old or the new file, never a torn one. False when refused.
bool WriteWholeFile(std::string_view path, std::string_view bytes);

// Line-mode reading (opened with sharing open to all).
class TextFile {
public:
    explicit TextFile(std::string_view path);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;

    bool IsOpen() const;

private:
    friend std::string ReadTextLine(TextFile& file);
    friend bool AtFileEnd(const TextFile& file);
    struct State;
    std::unique_ptr<State> state_;
};

// Next line: ends at LF (consumed); a final CR is dropped; NUL or Ctrl-Z ends the line
// without being consumed.
std::string ReadTextLine(TextFile& file);
// End of file in line mode: no byte left, or the next byte is NUL or Ctrl-Z.
bool AtFileEnd(const TextFile& file);

}  // namespace pg
