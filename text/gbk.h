// Characters of the system's texts, GBK (code page 936) byte strings: the one place
// that says which bytes make a character. Every walk over a text that must not
// take the second byte of a double-byte character for a character of its own
// ("\", "]", "|", "=", ...) steps with these.
#pragma once

#include <cstddef>
#include <string_view>

namespace pg::gbk {

// A byte 0x81..0xFE begins a double-byte character and takes the byte after it
// along, whatever that byte is. Every other byte is a character of its own: ASCII,
// and also 0x80 (the euro sign) and 0xFF, as code page 936 reads them.
constexpr bool IsLeadByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

// Byte length of the character that begins at index i (i < text.size()): 2 for a
// lead byte with a byte after it, else 1 (a lead byte cut off at the end stands alone).
constexpr std::size_t CharLength(std::string_view text, std::size_t i) {
    return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

// The longest leading run of whole characters that fits in `max_bytes`, as an ANSI
// call fills a buffer of that size: never half a double-byte character.
constexpr std::string_view PrefixWithin(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t len = CharLength(text, end);
        if (end + len > max_bytes) break;
        end += len;
    }
    return text.substr(0, end);
}

// Index where the text's last character begins; 0 for the empty text.
constexpr std::size_t LastCharStart(std::string_view text) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) last = i;
    return last;
}

}  // namespace pg::gbk
