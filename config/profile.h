// The two keyed operations on the configuration file: the only way a single value
// is read or written. Our own reader and writer, compatible with the Windows
// profile calls. All texts are GBK.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

// The value, or the empty text for anything missing. Leading control bytes and blanks
// of the arguments are skipped. Names match ignoring ASCII letter case; blanks around
// names and values and a pair of matching quotes around a value are dropped; the first
// of duplicate sections or keys counts; lines may end in CR LF, LF or CR. At most
// 10239 bytes, never ending inside a double-byte character.
std::string ReadProfileValue(std::string_view file, std::string_view section, std::string_view key);

// One reading of the file for many keyed reads: ProfileValueIn (ReadProfileFile (file),
// section, key) is ReadProfileValue (file, section, key) as long as the file stays as it
// was read. The bytes are empty when the file cannot be read.
std::string ReadProfileFile(std::string_view file);
std::string ProfileValueIn(std::string_view bytes, std::string_view section, std::string_view key);

// Replaces the key's value in its line, or adds the key at the end of its section,
// or the section at the end of the file, or creates the file; every other byte of
// the file stays. New lines end in CR LF. The value is one line: it is cut at its
// first CR, LF or NUL. False when refused: a read-only or unreadable file, a missing
// folder, or a section or key that could not be read back (line breaks, "]" in a
// section, "=" in a key, a key beginning with "[").
bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value);

// One section as the loader of the list sees it.
struct SectionValues {
    std::string name;                 // as ReadSectionNames lists it
    std::vector<std::string> values;  // ReadProfileValue (file, name, key) for each key, in order
};

// Every section name that ReadSectionNames lists (in file order, duplicates
// included) with the values that ReadProfileValue gives for it and each key, from one
// reading of the file instead of one per value.
std::vector<SectionValues> ReadAllSections(std::string_view file, std::span<const std::string_view> keys);

// The same sections handed one at a time to `take`, which may move the texts out;
// `count` is how many there are in all.
void ReadAllSections(std::string_view file, std::span<const std::string_view> keys,
                     const std::function<void(SectionValues& section, size_t count)>& take);

}  // namespace pg
