/*
 * Splits a GBK path into its last component, file name and folder, stepping by whole characters so
 * a double-byte character's second byte is not read as a separator.
 */
#include "programs/program_path.h"

#include "text/gbk.h"
#include "text/text.h"

namespace pg {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }
}  // namespace

std::string_view LastPathComponent(std::string_view path) {
    size_t start = 0;
    // Steps over a double-byte character whole: its second byte may be 0x5C.
    for (size_t i = 0; i < path.size(); i += gbk::CharLength(path, i))
        if (IsSeparator(path[i]) && i + 1 < path.size() && path[i + 1] != '\\' && path[i + 1] != '/') start = i + 1;
    return path.substr(start);
}

std::string FileNameFromPath(std::string_view path) {
    std::string_view name = LastPathComponent(path);
    if (LastCharacter(name) == "\\") return {};
    return std::string(name);
}

std::string DirectoryFromPath(std::string_view path) {
    std::string_view p = path;
    if (LastCharacter(p) == "\\") p.remove_suffix(1);
    return TextLeft(p, FindTextReverse(p, "\\"));
}

}  // namespace pg
