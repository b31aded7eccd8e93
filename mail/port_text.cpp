/*
 * Turns the port field's GBK text into an int: FoldFullWidth maps full-width ASCII forms and the
 * ideographic space to single bytes, and AtoiText then reads the result the way atoi does,
 * saturating instead of overflowing.
 */
#include "mail/port_text.h"

#include <climits>

#include "text/gbk.h"

namespace pg {

std::string FoldFullWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Steps by whole characters, so a trail byte is never read as a lead byte.
    for (size_t i = 0; i < text.size(); i += gbk::CharLength(text, i)) {
        if (gbk::CharLength(text, i) == 1) {
            out += text[i];
            continue;
        }
        unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned char trail = static_cast<unsigned char>(text[i + 1]);
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            // For example, the full-width digit 0xA3 0xB5 becomes 0xB5 - 0x80 = 0x35, the ASCII
            // '5'.
            out += static_cast<char>(trail - 0x80);
        } else if (lead == 0xA1 && trail == 0xA1) {
            out += ' ';
        } else {
            out.append(text, i, 2);
        }
    }
    return out;
}

int AtoiText(std::string_view text) {
    // Skips the space and the control characters \t through \r, as isspace does in the C locale.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The value is capped at INT_MAX + 1, so a long digit run cannot overflow, and a negative
        // result can still reach INT_MIN exactly.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    // "-2147483648" gives INT_MIN; "99999999999" gives INT_MAX.
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace pg
