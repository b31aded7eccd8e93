/*
 * Keeps the configuration file's path in one function-local static string, replaced by
 * SetConfigPath and returned by ConfigPath.
 */
#include "config/config_path.h"

#include "platform/files/files.h"
#include "text/text.h"

namespace pg {

namespace {
std::string& ConfigPathValue() {
    static std::string path;
    return path;
}
}  // namespace

const std::string& ConfigPath() { return ConfigPathValue(); }
void SetConfigPath(std::string path) { ConfigPathValue() = std::move(path); }

std::string MakeConfigPath(std::string_view documents_folder) {
    std::string path(documents_folder);
    // "C:\Docs" gives "C:\Docs\" plus the file name; an empty folder gives the bare file name.
    if (!path.empty() && LastCharacter(path) != "\\") path += '\\';
    return path + kConfigFileName;
}

std::string LocateConfigPath() { return MakeConfigPath(DocumentsFolder()); }

}  // namespace pg
