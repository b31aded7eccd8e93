#include "config/config_path.h"

#include <gtest/gtest.h>

namespace pg {
namespace {

TEST(MakeConfigPath, Table) {
    struct {
        std::string folder, expected;
    } cases[] = {
        {"C:\\Users\\a\\Documents", "C:\\Users\\a\\Documents\\进程守护.ini"},
        {"C:\\Users\\a\\Documents\\", "C:\\Users\\a\\Documents\\进程守护.ini"},
        {"D:\\文档", "D:\\文档\\进程守护.ini"},
        {"C:\\", "C:\\进程守护.ini"},
        {"", "进程守护.ini"},  // no documents folder: the bare name
        // A last character whose second byte is 0x5C does not end the folder.
        {"D:\\\x81\x5C", "D:\\\x81\x5C\\进程守护.ini"},
        {"D:\\\x81\x5C\\", "D:\\\x81\x5C\\进程守护.ini"},
        {"D:\\\x81\x5C\x5C", "D:\\\x81\x5C\x5C进程守护.ini"},
        {"D:\\a\xD6", "D:\\a\xD6\\进程守护.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeConfigPath(c.folder), c.expected) << c.folder;
    EXPECT_EQ(std::string(kConfigFileName), "\xBD\xF8\xB3\xCC\xCA\xD8\xBB\xA4.ini");  // GBK bytes
}

}  // namespace
}  // namespace pg
