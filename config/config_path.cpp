#include "config/config_path.h"

#include "platform/files/files.h"

namespace pg {

namespace {
std::string& ConfigPathValue() {
    static std::string path;
    return path;
}
}  // namespace

const std::string& ConfigPath() { return ConfigPathValue(); }
void SetConfigPath(std::string path) { ConfigPathValue() = std::move(path); }

namespace {
// True when the last character is a backslash; a 0x5C that is the second byte of a
// double-byte character is no backslash.
bool EndsWithBackslash(std::string_view path) {
    size_t last = 0;
    for (size_t i = 0; i < path.size(); i += (static_cast<unsigned char>(path[i]) >= 0x80 ? 2 : 1)) last = i;
    return !path.empty() && last == path.size() - 1 && path[last] == '\\';
}
}  // namespace

std::string MakeConfigPath(std::string_view documents_folder) {
    std::string path(documents_folder);
    if (!path.empty() && !EndsWithBackslash(path)) path += '\\';
    return path + kConfigFileName;
}

std::string LocateConfigPath() { return MakeConfigPath(DocumentsFolder()); }

}  // namespace pg
