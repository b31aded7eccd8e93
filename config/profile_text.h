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

// Smallest n >= 1 with no section named by its decimal text in ConfigPath().
int NextFreeProgramNumber();

void DeleteProfileKey(std::string_view path, std::string_view section, std::string_view key);
void DeleteProfileSection(std::string_view path, std::string_view section);

}  // namespace pg
