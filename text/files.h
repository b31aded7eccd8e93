// Reading a file line by line, as the section lister reads the configuration file.
// The path is a GBK text (platform/files/files.h opens it); the whole-file
// operations are there too.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pg {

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
