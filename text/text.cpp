/*
 * Searches, slicing and splitting of GBK texts use 1-based byte positions and return -1 when
 * nothing is found. Searching and splitting step one character at a time with gbk::CharLength. A
 * GBK character boundary can only be found by walking from the first byte, so each search starts
 * at index 0 or at a boundary reached that way. This is also why FindTextReverse scans forward and
 * keeps its last hit. TextLeft, TextRight and TextMid count bytes, not characters.
 */
#include "text/text.h"

#include <climits>

#include "text/gbk.h"

namespace pg {

namespace {

using gbk::CharLength;

// Index of the first character boundary at or after `from`, walking from the start so
// the second byte of a double-byte character is never taken for a boundary.
size_t BoundaryAtOrAfter(std::string_view text, size_t from) {
    // Example: text "\xB0\x5Cab" and from 1 gives i 0, then 2, so the search skips the 0x5C second
    // byte.
    size_t i = 0;
    while (i < from && i < text.size()) i += CharLength(text, i);
    return i;
}

}  // namespace

int FindText(std::string_view text, std::string_view sought, int start) {
    if (start < 1) start = 1;
    // A start past the last byte finds nothing.
    if (static_cast<size_t>(start) > text.size()) return -1;
    size_t i = BoundaryAtOrAfter(text, static_cast<size_t>(start) - 1);
    // An empty sought matches at the first boundary, or gives -1 when that boundary is the end.
    if (sought.empty()) return i < text.size() ? static_cast<int>(i) + 1 : -1;
    while (i + sought.size() <= text.size()) {
        if (text.compare(i, sought.size(), sought) == 0) return static_cast<int>(i) + 1;
        // Stepping a whole character means no match ever begins on a second byte.
        i += CharLength(text, i);
    }
    return -1;
}

int FindTextReverse(std::string_view text, std::string_view sought, int start) {
    if (sought.empty() || start <= 1) return -1;
    // The occurrence must end at or before byte start - 1.
    size_t limit = static_cast<size_t>(start) - 1;
    if (limit > text.size()) limit = text.size();
    int found = -1;
    // A backward walk cannot tell where characters begin, so this scans forward and keeps the last
    // hit.
    for (size_t i = 0; i + sought.size() <= limit; i += CharLength(text, i)) {
        if (text.compare(i, sought.size(), sought) == 0) found = static_cast<int>(i) + 1;
    }
    return found;
}

int FindTextReverse(std::string_view text, std::string_view sought) {
    // The start passed on is text.size() + 1, which must fit in an int.
    if (text.size() >= static_cast<size_t>(INT_MAX)) return -1;
    return FindTextReverse(text, sought, static_cast<int>(text.size()) + 1);
}

std::string TextLeft(std::string_view text, int n) {
    if (n <= 0) return {};
    return std::string(text.substr(0, static_cast<size_t>(n)));
}

std::string TextRight(std::string_view text, int n) {
    if (n <= 0) return {};
    size_t count = static_cast<size_t>(n);
    // n at or past the length gives the whole text.
    if (count >= text.size()) return std::string(text);
    return std::string(text.substr(text.size() - count));
}

std::string TextMid(std::string_view text, int start, int n) {
    // substr clamps n, so a count running past the end gives the rest of the text.
    if (start < 1 || static_cast<size_t>(start) > text.size() || n <= 0) return {};
    return std::string(text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(n)));
}

std::vector<std::string> SplitText(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t piece_start = 0;
    size_t i = 0;
    while (i + delimiter.size() <= text.size()) {
        if (text.compare(i, delimiter.size(), delimiter) == 0) {
            // Adjacent delimiters give empty pieces: "a,,b" split on "," gives "a", "", "b".
            pieces.emplace_back(text.substr(piece_start, i - piece_start));
            i += delimiter.size();
            piece_start = i;
        } else {
            i += CharLength(text, i);
        }
    }
    // A trailing delimiter adds no empty piece: "a," gives only "a".
    if (piece_start < text.size()) pieces.emplace_back(text.substr(piece_start));
    return pieces;
}

std::string_view LastCharacter(std::string_view text) { return text.substr(gbk::LastCharStart(text)); }

}  // namespace pg
