/*
 * Reads a file line by line through a SharedFileReader, buffered 64 KiB at a time; the buffer and
 * read position sit behind a pointer so TextFile can be moved. ReadTextLine and AtFileEnd both
 * work through State::Fill. A line ends at LF, NUL or Ctrl-Z. NUL and Ctrl-Z are left unread, so
 * later calls return "" and AtFileEnd reports true. A file that failed to open is marked exhausted
 * at construction, and both functions then act as at end of file.
 */
#include "text/files.h"

#include "platform/files/files.h"

namespace pg {

struct TextFile::State {
    explicit State(std::string_view path) : reader(path) {}

    // Makes sure at least one unread byte is buffered unless the file is exhausted.
    bool Fill() {
        if (pos < buffer.size()) return true;
        buffer.clear();
        pos = 0;
        // Once a read has returned zero bytes, the file is never read again.
        if (exhausted) return false;
        buffer.resize(65536);
        size_t got = reader.Read(buffer.data(), buffer.size());
        buffer.resize(got);
        if (got == 0) exhausted = true;
        return got > 0;
    }

    SharedFileReader reader;
    std::string buffer;
    size_t pos = 0;
    bool exhausted = false;
};

TextFile::TextFile(std::string_view path) : state_(std::make_unique<State>(path)) {
    // Without this, Fill would call Read on a reader that never opened.
    if (!state_->reader.IsOpen()) state_->exhausted = true;
}
TextFile::~TextFile() = default;
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;

bool TextFile::IsOpen() const { return state_ && state_->reader.IsOpen(); }

namespace {
inline bool EndsText(char c) { return c == '\0' || c == '\x1A'; }
}  // namespace

std::string ReadTextLine(TextFile& file) {
    std::string line;
    // A moved-from TextFile has no state and yields "".
    if (!file.state_) return line;
    TextFile::State& s = *file.state_;
    while (s.Fill()) {
        const char* begin = s.buffer.data() + s.pos;
        const char* end = s.buffer.data() + s.buffer.size();
        const char* p = begin;
        while (p < end && *p != '\n' && !EndsText(*p)) ++p;
        line.append(begin, static_cast<size_t>(p - begin));
        s.pos += static_cast<size_t>(p - begin);
        // The line runs past the buffered bytes, so refill and keep appending.
        if (p == end) continue;
        // Only LF is consumed; pos stays on NUL or Ctrl-Z.
        if (*p == '\n') ++s.pos;
        break;
    }
    // The CR is checked after joining the pieces, so a CR and LF split across two refills still
    // drop the CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool AtFileEnd(const TextFile& file) {
    if (!file.state_) return true;
    TextFile::State& s = *file.state_;
    // Fill can refill here even though file is const, because the state sits behind the pointer.
    if (!s.Fill()) return true;
    return EndsText(s.buffer[s.pos]);
}

}  // namespace pg
