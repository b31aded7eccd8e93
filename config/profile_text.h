// Text routines on the configuration file: listing sections, the next free program
// number, and cutting a key line or a whole section out of the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pg {

// Replaces `names` with the section names in file order; leaves it alone when the
// file does not exist.
void ReadSectionNames(std::string_view path, std::vector<std::string>& names);

// True when `name` is one of the section names of ConfigPath().
bool SectionExists(std::string_view name);

// Smallest n >= 1 with no section named by its decimal text in ConfigPath(), as the
// lister sees the file or as WriteProfileValue would find it.
int NextFreeProgramNumber();

// Cuts the key's line (the one WriteProfileValue would change) and its line end out
// of the file. A missing key changes nothing; a missing section is left at the end of
// the file as an empty header. No file, no write.
void DeleteProfileKey(std::string_view path, std::string_view section, std::string_view key);

// Cuts the first line beginning with "[" + section + "]" and everything after it up
// to the next line that begins with "[" (blanks before it allowed). Nothing else.
void DeleteProfileSection(std::string_view path, std::string_view section);

// Each routine holds one process-wide lock for its whole read-and-write, so a keyed
// write by another thread is never lost; every write replaces the file atomically.

}  // namespace pg
