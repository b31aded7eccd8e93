// The two halves of a path that a program's section stores.
#include "programs/program_path.h"

#include <gtest/gtest.h>

#include <string>

namespace pg {
namespace {

// 深淺 in GBK: C9 EE 9C 5C, the second byte of its last character is a backslash.
const std::string kDeepShallow = "\xC9\xEE\x9C\x5C";

TEST(ProgramPath, FileNameAndDirectoryTable) {
    const struct {
        std::string path, file_name, directory;
    } cases[] = {
        // The examples of the dialog's description.
        {"C:\\Tools\\app.exe", "app.exe", "C:\\Tools\\"},
        {"C:\\Tools", "Tools", "C:\\"},
        {"C:\\Tools\\", "", "C:\\"},
        {"C:\\", "", ""},
        // Roots, bare names and odd separators.
        {"", "", ""},
        {"C:", "C:", ""},
        {"C:app.exe", "app.exe", ""},
        {"app.exe", "app.exe", ""},
        {"\\", "", ""},
        {"C:\\\\", "", "C:\\"},  // only one trailing backslash is dropped
        {"C:\\Tools\\\\app.exe", "app.exe", "C:\\Tools\\\\"},
        {"C:/Tools/app.exe", "app.exe", ""},          // "/" ends a component; the folder is cut at "\"
        {"C:\\Tools/sub\\app.exe", "app.exe", "C:\\Tools/sub\\"},
        {"C:\\Tools\\app", "app", "C:\\Tools\\"},
        {"C:\\My Tools\\a b.c.exe", "a b.c.exe", "C:\\My Tools\\"},
        // UNC-like paths.
        {"\\\\server\\share\\dir\\app.exe", "app.exe", "\\\\server\\share\\dir\\"},
        {"\\\\server\\share", "share", "\\\\server\\"},
        {"\\\\server\\share\\", "", "\\\\server\\"},
        {"\\\\server", "server", "\\\\"},
        {"\\\\?\\C:\\Tools\\app.exe", "app.exe", "\\\\?\\C:\\Tools\\"},
        // GBK names.
        {"D:\\工具\\记事本.exe", "记事本.exe", "D:\\工具\\"},
        {"D:\\工具", "工具", "D:\\"},
        {"D:\\工具\\", "", "D:\\"},
        // A last character whose second byte is 0x5C is no backslash: the name stays.
        {"D:\\" + kDeepShallow, kDeepShallow, "D:\\"},
        {"D:\\" + kDeepShallow + "\\", "", "D:\\"},
        {"D:\\a\\" + kDeepShallow, kDeepShallow, "D:\\a\\"},
        {"D:\\" + kDeepShallow + "\\app.exe", "app.exe", "D:\\" + kDeepShallow + "\\"},
        {"D:\\" + kDeepShallow + "\\" + kDeepShallow, kDeepShallow, "D:\\" + kDeepShallow + "\\"},
        // ... nor does it split a name, whatever the code page: 淺 then "a.exe".
        {"D:\\x\\\x9C\x5C" "a.exe", "\x9C\x5C" "a.exe", "D:\\x\\"},
        {kDeepShallow, kDeepShallow, ""},
        // A lead byte cut off at the end stands alone.
        {"D:\\a\xD6", "a\xD6", "D:\\"},
        // 0x80 and 0xFF stand alone: a backslash after them separates.
        {"D:\\a\x80\\b.exe", "b.exe", "D:\\a\x80\\"},
        {"D:\\a\xFF\\", "", "D:\\"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << cases[i].path);
        EXPECT_EQ(FileNameFromPath(cases[i].path), cases[i].file_name);
        EXPECT_EQ(DirectoryFromPath(cases[i].path), cases[i].directory);
    }
}

}  // namespace
}  // namespace pg
