// The port field as a number: full-width GBK forms folded to ASCII, then read the
// way atoi reads a text.
#pragma once

#include <string>
#include <string_view>

namespace pg {

// 0xA3 0xA1..0xFE becomes the ASCII byte (second byte - 0x80), 0xA1 0xA1 a space;
// other double-byte characters stay as they are.
std::string FoldFullWidth(std::string_view gbk);

// Leading white space, an optional sign, the digits up to the first non-digit; 0
// without digits. Saturates instead of overflowing.
int AtoiText(std::string_view text);

inline int PortFromText(std::string_view gbk) { return AtoiText(FoldFullWidth(gbk)); }

}  // namespace pg
