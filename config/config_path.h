// Where the configuration file lies. Set once when the main window is created,
// only read afterwards.
#pragma once

#include <string>
#include <string_view>

namespace pg {

inline constexpr const char kConfigFileName[] = "进程守护.ini";

// The shared value: the full path of the configuration file (empty until set).
const std::string& ConfigPath();
void SetConfigPath(std::string path);

// Documents folder text (may be empty) + backslash when missing + the file name.
std::string MakeConfigPath(std::string_view documents_folder);

// MakeConfigPath of the current user's documents folder, as the shell gives it.
std::string LocateConfigPath();

}  // namespace pg
