// Reading the configuration file's bytes the way the Windows profile calls do:
// lines end at CR LF, LF or a bare CR; blanks around a line, a name and a value are
// ignored; names match ignoring ASCII letter case (second bytes of double-byte
// characters are never folded); the first matching section and key win.
// Internal to config/.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pg::ini {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Offset where the text proper begins: after a UTF-8 byte order mark, if any.
size_t TextStart(std::string_view bytes);

struct Line {
    size_t start = 0;        // first byte of the line
    size_t content_end = 0;  // first byte of its line end (or the file's end)
    size_t next = 0;         // first byte of the following line
};

// The line that begins at `pos` (pos < bytes.size()).
Line LineAt(std::string_view bytes, size_t pos);

bool IsBlank(char c);
std::string_view Trim(std::string_view s);

// For a trimmed line: true when it is a section header; `name` gets the bytes between
// the "[" and the first "]" that is not the second byte of a double-byte character,
// without blanks around them.
bool HeaderName(std::string_view trimmed_line, std::string_view& name);

// ASCII-case-insensitive equality; double-byte characters compare exactly.
bool NamesEqual(std::string_view a, std::string_view b);

// Where a section and a key stand in the bytes.
struct Location {
    bool section_found = false;
    size_t insert_at = 0;  // where a new key line of the section goes (after its last non-blank line)
    bool key_found = false;
    Line key_line;
    size_t equals = std::string_view::npos;  // the key line's "=", npos when it has none
};

// `section` and `key` must already be trimmed and not empty.
Location Locate(std::string_view bytes, std::string_view section, std::string_view key);

// The key's line in the section whose lines begin at `body` (the byte after its
// header line), as Locate finds it once it has found the section.
Location LocateKey(std::string_view bytes, size_t body, std::string_view key);

// A name folded so that two names are equal under NamesEqual exactly when their
// folded forms are equal byte for byte.
std::string FoldedName(std::string_view name);

// Every header of a text, read once, for a reader that looks up many sections: where
// the first section of each name begins, as Locate finds it.
class SectionIndex {
public:
    explicit SectionIndex(std::string_view bytes);
    // The start of the lines of the first section named `section` (trimmed, not
    // empty), or npos when there is none.
    size_t BodyOf(std::string_view section) const;

private:
    std::vector<std::pair<std::string, size_t>> bodies_;  // sorted by folded name, first header only
};

// The value part of a located key line: trimmed, cut at a NUL, outer matching quotes removed.
std::string_view ValueOf(std::string_view bytes, const Location& loc);

// Leading control bytes and blanks (0x01..0x20) dropped.
std::string_view SkipLeadingControls(std::string_view s);
// Argument names: leading control bytes and blanks (0x01..0x20) and trailing blanks dropped.
std::string_view NormalizeName(std::string_view name);

// A section name (trimmed, not empty) that a header line can hold so that it reads
// back: no line break, no "]", no double-byte character cut off at the end (it would
// swallow the closing "]").
bool IsWritableSection(std::string_view section);
// A key (trimmed, not empty) that reads back as itself: no line break, no "=", not
// beginning with "[".
bool IsWritableKey(std::string_view key);

// Gives the text a complete line end before lines are appended (a final bare CR
// gets its LF). An empty text, or one holding only the byte order mark, stays.
void CompleteLastLine(std::string& text);

}  // namespace pg::ini
