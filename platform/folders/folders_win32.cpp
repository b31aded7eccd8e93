#include "platform/folders/folders.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/core/encoding.h"

namespace pg {

std::string DocumentsFolder() {
    // The W call: a folder name outside the ANSI code page still comes through.
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE)) return {};
    std::string folder = WideToGbk(path);
    if (folder.empty()) return {};
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace pg
