#pragma once

#include <string_view>

namespace pg {

// Whether a stored title or class fragment occurs in a window's text, byte for byte
// (letter case counts), never starting on the second byte of a double-byte
// character. The empty fragment is in every text but the empty one.
bool FragmentFound(std::string_view text, std::string_view fragment);

}  // namespace pg
