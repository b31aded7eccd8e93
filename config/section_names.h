// The section lister's reading of a text, shared by the routines that need the
// names without reading the file twice. Internal to config/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pg {

// Joins one line's header name (if the line is a header) onto the "|"-joined names.
void AddSectionName(std::string_view line, std::string& joined);

// The names ReadSectionNames lists for a file holding `bytes`.
std::vector<std::string> SectionNamesOfBytes(std::string_view bytes);

}  // namespace pg
