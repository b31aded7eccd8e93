/*
 * Walks the text one character at a time and stops before the first character that would pass the
 * limit; a lead byte that is the last byte counts alone.
 */
#include "inspect/gbk_limit.h"

namespace pg {

std::string_view GbkPrefixWithin(std::string_view gbk, std::size_t max_bytes) {
    if (gbk.size() <= max_bytes) return gbk;
    std::size_t end = 0;
    while (end < gbk.size()) {
        const auto b = static_cast<unsigned char>(gbk[end]);
        const std::size_t len = (b >= 0x81 && b <= 0xFE && end + 1 < gbk.size()) ? 2 : 1;
        if (end + len > max_bytes) break;
        end += len;
    }
    return gbk.substr(0, end);
}

}  // namespace pg
