// Cutting a GBK text to a byte limit without splitting a double-byte character.
#pragma once

#include <cstddef>
#include <string_view>

namespace pg {

// The longest leading run of whole characters of `gbk` that fits in `max_bytes`, as the
// ANSI calls fill a buffer of that size under code page 936: a byte 0x81..0xFE starts a
// double-byte character; any other byte (0x80, the euro sign, included) stands alone.
std::string_view GbkPrefixWithin(std::string_view gbk, std::size_t max_bytes);

}  // namespace pg
