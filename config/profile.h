// The two keyed operations on the configuration file: the only way a single value
// is read or written. Our own reader and writer, compatible with the Windows
// profile calls. All texts are GBK.
#pragma once

#include <string>
#include <string_view>

namespace pg {

// The value, or the empty text for anything missing; cut at 10239 bytes.
std::string ReadProfileValue(std::string_view file, std::string_view section, std::string_view key);

// Replaces the key's value in its line, or adds the key at the end of its section,
// or the section at the end of the file, or creates the file. False when refused.
bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value);

}  // namespace pg
