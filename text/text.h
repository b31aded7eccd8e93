// Text operations on the system's texts: GBK byte strings without NUL bytes.
// Positions are 1-based byte positions; a search that finds nothing gives -1.
// Searching and splitting step over double-byte characters (text/gbk.h: a byte
// 0x81..0xFE takes the next byte with it), so no match begins on the second byte of one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pg {

// First occurrence of `sought` that begins at or after `start` (below 1 counts as 1).
int FindText(std::string_view text, std::string_view sought, int start = 1);
// Last occurrence lying wholly within bytes 1 .. start-1; the whole text without a start.
int FindTextReverse(std::string_view text, std::string_view sought, int start);
int FindTextReverse(std::string_view text, std::string_view sought);

std::string TextLeft(std::string_view text, int n);
std::string TextRight(std::string_view text, int n);
std::string TextMid(std::string_view text, int start, int n);

// Pieces between delimiters; empty pieces count except an empty last one.
std::vector<std::string> SplitText(std::string_view text, std::string_view delimiter);

// The text's last character: its two bytes when it is a double-byte character (so a
// 0x5C that is a second byte is no backslash), one byte otherwise, empty for "".
std::string_view LastCharacter(std::string_view text);

}  // namespace pg
