// An executable's path split as a program's section stores it: the file name and
// the folder apart. Both are GBK texts; a 0x5C that is the second byte of a
// double-byte character is no backslash, whatever the system's code page.
#pragma once

#include <string>
#include <string_view>

namespace pg {

// The last component of the path, as PathFindFileNameA finds it: after the last
// "\", "/" or ":" that something other than a separator follows; the whole path
// when there is none.
std::string_view LastPathComponent(std::string_view path);

// The last component with its extension; "" when it ends with a backslash.
// C:\Tools\app.exe gives app.exe, C:\Tools gives Tools, C:\Tools\ gives "".
std::string FileNameFromPath(std::string_view path);

// Everything up to and including the last backslash, after one trailing backslash
// is dropped; "" without one. C:\Tools\app.exe gives C:\Tools\, C:\Tools and
// C:\Tools\ give C:\, C:\ gives "".
std::string DirectoryFromPath(std::string_view path);

}  // namespace pg
