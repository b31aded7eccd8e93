// Proves the Wine harness: the code page and documents folder it promises are real.
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_env.h"

namespace {

using pg::test::Env;

TEST(Harness, AnsiCodePageIsTheOneAskedFor) {
    const std::string cp = Env("PG_TEST_CP");
    ASSERT_FALSE(cp.empty());
    EXPECT_EQ(std::to_string(GetACP()), cp);
}

TEST(Harness, DocumentsFolderIsThePrivateOne) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE));
    // A file made through the Windows path shows up in the Linux folder of the test.
    std::wstring probe = std::wstring(path) + L"\\harness-probe.txt";
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    const std::string linux_path = Env("PG_TEST_DOCS") + "/harness-probe.txt";
    wchar_t unix_name[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, ("\\\\?\\unix" + linux_path).c_str(), -1, unix_name, MAX_PATH);
    EXPECT_NE(GetFileAttributesW(unix_name), INVALID_FILE_ATTRIBUTES);
}

// The harness hands Linux paths over as UTF-8 bytes: a name with Chinese and accented
// letters reaches, through its Windows path, the Linux folder of exactly those bytes.
TEST(Harness, NonAsciiLinuxPathsReachTheirOwnFolder) {
    const std::string tmp = Env("PG_TEST_TMP");
    ASSERT_FALSE(tmp.empty());
    const std::string linux_folder = tmp + "/" + reinterpret_cast<const char*>(u8"进程守护 é");
    const std::wstring folder = pg::test::WindowsPath(linux_folder);
    EXPECT_EQ(folder, pg::test::WindowsPathFromEnv("PG_TEST_TMP") + L"\\进程守护 é");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    wchar_t unix_name[MAX_PATH];
    ASSERT_GT(MultiByteToWideChar(CP_UTF8, 0, ("\\\\?\\unix" + linux_folder).c_str(), -1, unix_name, MAX_PATH), 0);
    EXPECT_NE(GetFileAttributesW(unix_name), INVALID_FILE_ATTRIBUTES) << "the Linux folder of the UTF-8 name";
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

}  // namespace
