// The configuration file under Windows: where it lies, the bytes that land there,
// a documents folder that GBK cannot name, the file operations through the Windows
// calls, and how our reader compares with the system's own profile calls.
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "config/config_path.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "platform/core/encoding.h"
#include "platform/files/files.h"
#include "tests/support/profile_model.h"
#include "tests/support/same_bytes.h"
#include "tests/support/test_env.h"
#include "text/files.h"

namespace pg {
namespace {

using test::Env;
using test::WindowsPath;

std::string RawBytes(const std::wstring& path) {
    // Opens with every share flag so the bytes can be read while other handles are open. A file
    // that cannot be opened reads as "<missing>", which then fails any byte comparison visibly.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buf[4096];
    DWORD got;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    return bytes;
}

bool PutRaw(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS creates the file or truncates it. Share mode 0 makes the open fail while any
    // other handle has the file.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    // Success needs both the call to succeed and the full byte count to be written.
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    CloseHandle(h);
    return ok;
}

// Lists the names in a folder, skipping "." and "..". The tests use it to show that no extra file
// is left beside the configuration file; a folder that cannot be listed gives an empty list.
std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring n = data.cFileName;
        if (n != L"." && n != L"..") names.push_back(n);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return names;
}

using test::SameBytes;
using test::Shown;

TEST(ConfigFile, LandsInTheDocumentsFolderWithGbkBytes) {
    wchar_t docs[MAX_PATH] = {};
    // CSIDL_PERSONAL is the documents folder, and FALSE means the folder is not created if it is
    // missing.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, docs, CSIDL_PERSONAL, FALSE));
    const std::string path = LocateConfigPath();
    EXPECT_EQ(path, WideToGbk(docs) + "\\" + "进程守护.ini");
    // The last 12 bytes are the 8-byte GBK name plus the 4 bytes of ".ini".
    EXPECT_EQ(path.substr(path.size() - 12), "\xBD\xF8\xB3\xCC\xCA\xD8\xBB\xA4.ini");

    // Sets the shared path used by ConfigPath, SectionExists and NextFreeProgramNumber. The path
    // is set back to "" at the end of the test.
    SetConfigPath(path);
    // With no file yet, the first free program number is 1.
    EXPECT_EQ(NextFreeProgramNumber(), 1);
    ASSERT_TRUE(WriteProfileValue(ConfigPath(), "发信参数", "用户名", "张三"));
    ASSERT_TRUE(WriteProfileValue(ConfigPath(), "1", "窗口标题", "记事本"));
    const std::wstring linux_file = WindowsPath(Env("PG_TEST_DOCS")) + L"\\进程守护.ini";
    // The expected bytes show sections in creation order, CRLF line ends, no spaces around '=' and
    // no BOM.
    EXPECT_PRED_FORMAT2(SameBytes, RawBytes(linux_file),
                        std::string("[\xB7\xA2\xD0\xC5\xB2\xCE\xCA\xFD]\r\n\xD3\xC3\xBB\xA7\xC3\xFB=\xD5\xC5\xC8\xFD\r\n"
                                    "[1]\r\n\xB4\xB0\xBF\xDA\xB1\xEA\xCC\xE2=\xBC\xC7\xCA\xC2\xB1\xBE\r\n"));
    EXPECT_EQ(ReadProfileValue(ConfigPath(), "发信参数", "用户名"), "张三");
    EXPECT_TRUE(SectionExists("1"));
    // Section "1" now exists, so the next free number moves to 2.
    EXPECT_EQ(NextFreeProgramNumber(), 2);
    DeleteProfileKey(ConfigPath(), "1", "窗口标题");
    DeleteProfileSection(ConfigPath(), "1");
    // Deleting the only key and then the section removes the "[1]" header too, leaving the first
    // section byte for byte.
    EXPECT_PRED_FORMAT2(SameBytes, RawBytes(linux_file),
                        std::string("[\xB7\xA2\xD0\xC5\xB2\xCE\xCA\xFD]\r\n\xD3\xC3\xBB\xA7\xC3\xFB=\xD5\xC5\xC8\xFD\r\n"));
    // Only the configuration file is left, so nothing that the writes and deletes created stays in
    // the folder.
    EXPECT_EQ(FolderEntries(WindowsPath(Env("PG_TEST_DOCS"))), std::vector<std::wstring>{L"进程守护.ini"});
    SetConfigPath("");
}

// Points the user's documents folder elsewhere for the life of the object.
class DocumentsRedirect {
public:
    // Both values are saved before they are overwritten, and both are set so that each registry
    // place points to the new folder.
    explicit DocumentsRedirect(const std::wstring& folder) {
        Save(kUserShellFolders, user_);
        Save(kShellFolders, shell_);
        Set(kUserShellFolders, folder, REG_EXPAND_SZ);
        Set(kShellFolders, folder, REG_SZ);
    }
    // Restores the saved texts. A value that Save could not read stays empty, and Set then writes
    // nothing for it.
    ~DocumentsRedirect() {
        Set(kUserShellFolders, user_, REG_EXPAND_SZ);
        Set(kShellFolders, shell_, REG_SZ);
    }

private:
    static constexpr const wchar_t* kUserShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    static void Save(const wchar_t* key, std::wstring& out) {
        wchar_t buf[MAX_PATH * 2] = {};
        DWORD size = sizeof buf;
        // RRF_NOEXPAND keeps environment references unexpanded, so the restore writes back the
        // original text; `size` is in bytes.
        if (RegGetValueW(HKEY_CURRENT_USER, key, L"Personal", RRF_RT_ANY | RRF_NOEXPAND, nullptr, buf, &size) ==
            ERROR_SUCCESS)
            out = buf;
    }
    static void Set(const wchar_t* key, const std::wstring& value, DWORD type) {
        if (value.empty()) return;
        // The byte count includes the terminating NUL.
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Personal", type, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring user_, shell_;
};

TEST(ConfigFile, ReachedWhenGbkCannotNameTheDocumentsFolder) {
    // Hangul is not in GBK.
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\\uBB38\uC11C \uAC00";
    // The precondition of this test is that the folder name has no GBK form.
    ASSERT_FALSE(FitsGbk(folder));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    DocumentsRedirect redirect(folder);
    wchar_t docs[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, docs, CSIDL_PERSONAL, FALSE));
    // Proves the shell now reports the redirected folder, so LocateConfigPath sees it.
    ASSERT_EQ(std::wstring(docs), folder);

    const std::string path = LocateConfigPath();
    ASSERT_NE(path, "进程守护.ini") << "no usable documents folder text";
    // A '?' would be the mark a lossy conversion leaves in place of a character.
    EXPECT_EQ(path.find('?'), std::string::npos) << path;
    ASSERT_TRUE(WriteProfileValue(path, "发信参数", "收信邮箱", "a@b.c"));
    // The bytes are read through the real Unicode folder, which proves the returned path reaches
    // that folder.
    EXPECT_EQ(RawBytes(folder + L"\\进程守护.ini"), "[\xB7\xA2\xD0\xC5\xB2\xCE\xCA\xFD]\r\n\xCA\xD5\xD0\xC5\xD3\xCA\xCF\xE4=a@b.c\r\n");
    EXPECT_EQ(ReadProfileValue(path, "发信参数", "收信邮箱"), "a@b.c");
    std::vector<std::string> names;
    ReadSectionNames(path, names);
    EXPECT_EQ(names, std::vector<std::string>{"发信参数"});
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"进程守护.ini"});
}

TEST(ConfigFile, ReadOnlyFileRefusedAndNothingLeftBehind) {
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\ro";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = folder + L"\\进程守护.ini";
    const std::string before = "[1]\r\na=1\r\n[2]\r\nb=2\r\n";
    ASSERT_TRUE(PutRaw(file, before));
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string path = WideToGbk(file);
    // Updating an existing section and adding a new one must both fail.
    EXPECT_FALSE(WriteProfileValue(path, "1", "a", "changed"));
    EXPECT_FALSE(WriteProfileValue(path, "3", "a", "new"));
    // The deletes return nothing; the byte comparison that follows shows they changed nothing.
    DeleteProfileKey(path, "1", "a");
    DeleteProfileSection(path, "2");
    EXPECT_EQ(RawBytes(file), before);
    EXPECT_EQ(ReadProfileValue(path, "2", "b"), "2");
    // The refused writes leave no extra file behind in the folder.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"进程守护.ini"});
    // Clears the attribute; otherwise the file would stay read-only in the temporary folder.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Our own readers never block the atomic replacement, and never see a torn file.
TEST(ConfigFile, WritesWhileOurReadersRead) {
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\busy";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::string path = WideToGbk(folder + L"\\进程守护.ini");
    // The two values differ in both length and content, so a torn read shows up as neither of
    // them.
    const std::string a(3000, 'a'), b(2000, 'b');
    ASSERT_TRUE(WriteProfileValue(path, "1", "k", a));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        std::vector<std::string> names;
        while (!done) {
            std::string got = ReadProfileValue(path, "1", "k");
            // Anything other than the complete old value or the complete new value counts as torn.
            if (got != a && got != b) ++torn;
            ReadSectionNames(path, names);
            if (names != std::vector<std::string>{"1"}) ++torn;
        }
    });
    int refused = 0;
    // The writes alternate: i = 0 writes b, i = 1 writes a, and so on for 100 writes. A refused
    // write is counted rather than stopping the loop.
    for (int i = 0; i < 100; ++i) refused += WriteProfileValue(path, "1", "k", i % 2 ? a : b) ? 0 : 1;
    // The reader stops only after every write has finished.
    done = true;
    reader.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"进程守护.ini"});
}

// Another process holding the file open denies the replacement: the write waits a
// moment for it, and gives up cleanly when it does not let go.
TEST(ConfigFile, WriteWaitsForAnotherReader) {
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\held";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = folder + L"\\进程守护.ini";
    const std::string path = WideToGbk(file);
    ASSERT_TRUE(WriteProfileValue(path, "1", "k", "old"));
    auto hold = [&] {
        // FILE_SHARE_READ alone denies write and delete sharing, which is what blocks the
        // replacement.
        return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    };

    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The handle is held for the whole write, so the write gives up after its wait.
    EXPECT_FALSE(WriteProfileValue(path, "1", "k", "refused"));
    CloseHandle(held);
    // A refused write leaves the old value in place.
    EXPECT_EQ(ReadProfileValue(path, "1", "k"), "old");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"进程守护.ini"});

    held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::atomic<bool> written{false};
    std::thread writer([&] { written = WriteProfileValue(path, "1", "k", "new"); });
    // Let go once the writer has its temporary file ready.
    const DWORD deadline = GetTickCount() + 5000;
    while (FolderEntries(folder).size() < 2 && GetTickCount() < deadline) Sleep(1);
    CloseHandle(held);
    writer.join();
    // Closing the handle inside the writer's wait lets the write finish.
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadProfileValue(path, "1", "k"), "new");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"进程守护.ini"});
}

// A file that another process holds open exclusively cannot be read: no routine may
// then write it (it would write back what it could not see).
TEST(ConfigFile, UnreadableFileIsNeverOverwritten) {
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\locked";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = folder + L"\\进程守护.ini";
    const std::string before = "[1]\r\na=1\r\n[2]\r\nb=2\r\n";
    ASSERT_TRUE(PutRaw(file, before));
    const std::string path = WideToGbk(file);
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(FileExists(WideToGbk(folder)));
    // FileExists is true for both a file and a folder, and false for an absent path.
    EXPECT_FALSE(FileExists(WideToGbk(folder + L"\\missing.ini")));

    // Share mode 0 gives an exclusive open, so every other open fails.
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // An unreadable file reads as "", just like an empty file. That is why the writes below must
    // refuse rather than treat the file as empty.
    EXPECT_EQ(ReadWholeFile(path), "");
    EXPECT_EQ(ReadProfileValue(path, "1", "a"), "");
    // Writing to an existing section and to a new section are both refused.
    EXPECT_FALSE(WriteProfileValue(path, "1", "a", "x"));
    EXPECT_FALSE(WriteProfileValue(path, "3", "a", "x"));
    DeleteProfileKey(path, "1", "a");
    DeleteProfileSection(path, "2");
    CloseHandle(held);
    // Once the handle is released, the original bytes are unchanged.
    EXPECT_EQ(RawBytes(file), before);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"进程守护.ini"});
}

// The file operations through the Windows calls, on a GBK-named folder: line reading
// stops at NUL and Ctrl-Z and drops a line's last CR; the whole-file read denies other
// writers while the line reader shares with everyone.
TEST(FileOperations, ThroughTheWindowsCalls) {
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\文件";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = folder + L"\\进程守护.ini";
    const std::string path = WideToGbk(file);
    EXPECT_TRUE(FileExists(WideToGbk(folder)));
    EXPECT_FALSE(FileExists(path));
    // A missing file reads as an empty string.
    EXPECT_EQ(ReadWholeFile(path), "");

    struct LineCase {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // "a\r\r\nb\r" gives "a\r" and "b": only one CR before a line end is dropped, and so is a
    // final lone CR. A NUL or a Ctrl-Z ends reading, so both of those cases yield only "a". Lines
    // of 65535, 65536 and 140000 bytes come back whole, and an empty file gives no lines.
    const LineCase cases[] = {
        {"[1]\r\na=\xD6\xD0\r\n", {"[1]", "a=\xD6\xD0"}},
        {"a\nb", {"a", "b"}},
        {"a\r\r\nb\r", {"a\r", "b"}},
        {std::string("a\r\0b\r\n", 6), {"a"}},
        {"a\r\n\x1A[2]\r\n", {"a"}},
        {std::string(65535, 'x') + "\r\ny", {std::string(65535, 'x'), "y"}},
        {std::string(65536, 'x'), {std::string(65536, 'x')}},
        {std::string(140000, 'y') + "\nz\n", {std::string(140000, 'y'), "z"}},
        {"", {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(PutRaw(file, cases[i].bytes));
        EXPECT_TRUE(FileExists(path));
        // The whole-file read returns the raw bytes, with NULs, Ctrl-Z and CRs untouched.
        EXPECT_PRED_FORMAT2(SameBytes, ReadWholeFile(path), cases[i].bytes) << "case " << i;
        TextFile lines(path);
        std::vector<std::string> got;
        while (!AtFileEnd(lines) && got.size() < 10) got.push_back(ReadTextLine(lines));
        EXPECT_EQ(got, cases[i].lines) << "case " << i;
    }

    // Another process writing the file: lines can still be read, the whole file cannot.
    ASSERT_TRUE(PutRaw(file, "[1]\r\n"));
    // This writer shares read, write and delete with everyone.
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    {
        TextFile shared(path);
        EXPECT_FALSE(AtFileEnd(shared));
        EXPECT_EQ(ReadTextLine(shared), "[1]");
        // The whole-file read fails while the writer handle is open, but the line reader above
        // could open the file.
        EXPECT_EQ(ReadWholeFile(path), "");
        CloseHandle(writer);
        // With the line reader still open, the whole-file read succeeds, so the line reader's
        // sharing does not block it.
        EXPECT_EQ(ReadWholeFile(path), "[1]\r\n");
    }

    EXPECT_TRUE(WriteWholeFile(path, "new\r\n"));
    EXPECT_EQ(RawBytes(file), "new\r\n");
    // A missing parent folder makes the write fail, and the folder is not created.
    EXPECT_FALSE(WriteWholeFile(WideToGbk(folder + L"\\missing\\a.ini"), "x"));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"进程守护.ini"});
}

// Removing a program from the example file through the Windows calls gives the bytes
// of the plain model, and only that program goes.
TEST(ProfileText, RemovingAProgramMatchesTheModel) {
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\model";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::string ours = WideToGbk(folder + L"\\进程守护.ini");
    const std::string model = WideToGbk(folder + L"\\model.ini");
    const std::string example =
        "[发信参数]\r\nSMTP服务器=\r\n服务器端口=587\r\n用户名=\r\n密码=\r\n收信邮箱=\r\n"
        "[1]\r\n窗口标题=记事本\r\n窗口类名=Notepad\r\n文件名称=notepad.exe\r\n运行目录=C:\\Windows\\\r\n"
        "[3]\r\n窗口标题=\r\n窗口类名=\r\n文件名称=worker.exe\r\n运行目录=D:\\Tools\\\r\n";
    // Each program is removed from fresh copies of the example file.
    for (const char* program : {"1", "3"}) {
        ASSERT_TRUE(WriteWholeFile(ours, example));
        ASSERT_TRUE(WriteWholeFile(model, example));
        for (const char* key : {"窗口标题", "窗口类名", "文件名称", "运行目录"}) {
            DeleteProfileKey(ours, program, key);
            // The model deletes the same keys in the same order, and each of its deletions must
            // succeed.
            EXPECT_TRUE(model::DeleteKey(model, program, key));
        }
        DeleteProfileSection(ours, program);
        model::DeleteSection(model, program);
        // The bytes must equal those the model leaves.
        EXPECT_PRED_FORMAT2(SameBytes, ReadWholeFile(ours), ReadWholeFile(model)) << "program " << program;
        std::vector<std::string> names;
        ReadSectionNames(ours, names);
        // Only the mail section and the other program remain, in file order.
        EXPECT_EQ(names, (std::vector<std::string>{"发信参数", program == std::string("1") ? "3" : "1"}));
    }
    SetConfigPath(ours);
    EXPECT_EQ(NextFreeProgramNumber(), 2);  // 发信参数 and 1 are left
    SetConfigPath("");
}

// On files the system's own calls write, our writer leaves the same bytes as
// WritePrivateProfileStringA does.
TEST(ProfileCompatibility, WritesLikeWritePrivateProfileString) {
    struct WriteCase {
        std::string before;  // "<none>": no file
        std::string section, key, value;
    } cases[] = {
        {"<none>", "发信参数", "服务器端口", "587"},
        {"", "s", "k", "v"},
        {"[s]\r\nk=old\r\nj=1\r\n", "s", "k", "new"},
        {"[s]\r\nk=old\r\n", "s", "k", ""},
        {"[s]\r\nk=1\r\n[t]\r\nk=2\r\n", "s", "n", "3"},
        {"[s]\r\nk=1\r\n[t]\r\nk=2\r\n", "u", "k", "4"},
        {"[1]\r\n窗口标题=记事本\r\n[3]\r\n窗口标题=\r\n", "2", "窗口标题", "写字板"},
        {"[S]\r\nKey=1\r\n", "s", "key", "2"},
        {"[s]\r\n", "\x80", "k", "v"},  // 0x80 stands alone: a section name of its own
    };
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\compat-write";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // The A call reads its arguments in the ANSI code page.
    const bool acp936 = GetACP() == 936;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const WriteCase& c = cases[i];
        bool ascii = true;
        // Any byte at or above 0x80 anywhere in the case makes it non-ASCII.
        for (unsigned char ch : c.section + c.key + c.value + c.before) ascii = ascii && ch < 0x80;
        if (!ascii && !acp936) continue;  // the A call takes GBK only under code page 936
        // Each case gets its own pair of files, so no case sees another's result.
        const std::wstring ours = folder + L"\\ours" + std::to_wstring(i) + L".ini";
        const std::wstring theirs = folder + L"\\sys" + std::to_wstring(i) + L".ini";
        if (c.before != "<none>") {
            ASSERT_TRUE(PutRaw(ours, c.before));
            ASSERT_TRUE(PutRaw(theirs, c.before));
        }
        ASSERT_TRUE(WriteProfileValue(WideToGbk(ours), c.section, c.key, c.value)) << "case " << i;
        const std::string sys_path = WideToGbk(theirs);
        ASSERT_TRUE(WritePrivateProfileStringA(c.section.c_str(), c.key.c_str(), c.value.c_str(), sys_path.c_str()));
        // The null call flushes the system's cache, so the bytes on disk are final before they are
        // compared.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, sys_path.c_str());  // flush the system's cache
        EXPECT_PRED_FORMAT2(SameBytes, RawBytes(ours), RawBytes(theirs)) << "case " << i;
    }
}

// Our reader against GetPrivateProfileStringA on the same files. `system` is what
// Wine's call gives where it differs from ours (null: the same).
struct CompatCase {
    std::string file, section, key, ours;
    // Null means the system call gives the same value as ours.
    const char* system;
    bool gbk;  // names are GBK: only meaningful where the ANSI code page is 936
};

// The explicit length keeps embedded NULs, which a C string would cut off.
std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

TEST(ProfileCompatibility, ReadsLikeGetPrivateProfileString) {
    // 6000 copies of a two-byte character make 12000 bytes, more than the 10240-byte buffer.
    const std::string zhong6000 = [] { std::string s; for (int i = 0; i < 6000; ++i) s += "\xD6\xD0"; return s; }();
    // 10238 bytes are 5119 whole characters, followed by the untouched 0x7F fill byte at index
    // 10238; the call then writes its NUL at 10239.
    const std::string wine_half_char = zhong6000.substr(0, 10238) + "\x7F";
    // The cases cover case folding, trimming of spaces and tabs, removal of one matching pair of
    // quotes, the first of several duplicate keys winning, and only the first section of a
    // repeated name being searched. They also cover CR, LF and CRLF line ends, keys before any
    // section being ignored, NUL and Ctrl-Z cutting a value, and a skipped BOM. A 10240-byte value
    // is cut to 10239 bytes plus the NUL.
    const CompatCase cases[] = {
        {"[s]\r\nk=v\r\n", "s", "k", "v", nullptr, false},
        {"[Sec]\r\nKey=v\r\n", "sEC", "kEY", "v", nullptr, false},
        {"[s]\r\n  k \t=  v w  \r\n", "s", "k", "v w", nullptr, false},
        {"  [s]  \r\nk=v\r\n", "s", "k", "v", nullptr, false},
        {"[ s ]\r\nk=v\r\n", "s", "k", "v", nullptr, false},
        {"[s]\r\nk=\"v\"\r\n", "s", "k", "v", nullptr, false},
        {"[s]\r\nk='v'\r\n", "s", "k", "v", nullptr, false},
        {"[s]\r\nk=\"v'\r\n", "s", "k", "\"v'", nullptr, false},
        {"[s]\r\nk=\"\r\n", "s", "k", "\"", nullptr, false},
        {"[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1", nullptr, false},
        {"[s]\r\nk=1\r\n[s]\r\nj=3\r\n", "s", "j", "", nullptr, false},
        {"[s]\nk=v\n", "s", "k", "v", nullptr, false},
        {"[s]\rk=v\r", "s", "k", "v", nullptr, false},
        {"[s]\rk=v\r\n", "s", "k", "v", nullptr, false},
        {"[s]\r\nk=v", "s", "k", "v", nullptr, false},
        {"[s]\r\nk\r\n", "s", "k", "", nullptr, false},
        {"[s]x\r\nk=v\r\n", "s", "k", "v", nullptr, false},
        {"[s]x]\r\nk=v\r\n", "s", "k", "v", "", false},  // Wine: section "s]x"
        {"k=v\r\n[s]\r\n", "s", "k", "", nullptr, false},
        {Bytes("[s]\r\nj=\0x\r\nk=v\r\n", 17), "s", "k", "v", nullptr, false},
        {Bytes("[s]\r\nk=v\0w\r\n", 13), "s", "k", "v", nullptr, false},
        {"[s]\r\nk=v\x1A\r\n", "s", "k", "v", nullptr, false},
        {"\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", "v", nullptr, false},
        {"[s]\r\nk=" + std::string(10240, 'x') + "\r\n", "s", "k", std::string(10239, 'x'), nullptr, false},
        {"[s]\r\nk=v\r\n", " \ts", "\x01k", "v", "", false},  // the caller skips 0x01..0x20
        {"[s]\r\nk=v\r\n", "s ", "k ", "v", nullptr, false},
        {"[\x81\x41]\r\nk=v\r\n", "\x81\x61", "k", "", nullptr, true},
        {"[\xC4\x5D]\r\nk=v\r\n", "\xC4\x5D", "k", "v", nullptr, true},
        {"[发信参数]\r\n收信邮箱=a@b.c\r\n", "发信参数", "收信邮箱", "a@b.c", nullptr, true},
        {"[s]\r\nk=\xD6", "s", "k", "\xD6", "?", true},  // Wine substitutes the broken byte
        // 0x80 and 0xFF stand alone: a "]" after them closes the header, a letter after
        // them folds, and a value of them is cut at a byte.
        {"[\x80]\r\nk=v\r\n", "\x80", "k", "v", nullptr, true},
        {"[\xFF]\r\nk=v\r\n", "\xFF", "k", "v", nullptr, true},
        {"[\x80" "A]\r\nk=v\r\n", "\x80" "a", "k", "v", nullptr, true},
        {"[s]\r\nk=" + std::string(10240, '\x80') + "\r\n", "s", "k", std::string(10239, '\x80'), nullptr, true},
        // Wine stops before the character that does not fit but leaves the buffer's last
        // byte unwritten (here the 0x7F fill) in front of the terminating NUL.
        {"[s]\r\nk=" + zhong6000 + "\r\n", "s", "k", zhong6000.substr(0, 10238), wine_half_char.c_str(), true},
    };
    const bool acp936 = GetACP() == 936;
    const std::wstring folder = WindowsPath(Env("PG_TEST_TMP")) + L"\\compat";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CompatCase& c = cases[i];
        // GBK cases are skipped unless the ANSI code page is 936.
        if (c.gbk && !acp936) continue;
        const std::wstring file = folder + L"\\c" + std::to_wstring(i) + L".ini";
        ASSERT_TRUE(PutRaw(file, c.file));
        const std::string path = WideToGbk(file);
        // The text in the buffer, as a caller of the system call sees it.
        std::vector<char> buf(10241, '\x7F');
        buf[10240] = '\0';
        // With a default of "", a missing key reads as empty, which is what `ours` expects for
        // absent keys.
        GetPrivateProfileStringA(c.section.c_str(), c.key.c_str(), "", buf.data(), 10240, path.c_str());
        // The value is taken up to the first NUL, as a caller of the system call would see it.
        const std::string system(buf.data());
        const std::string ours = ReadProfileValue(path, c.section, c.key);
        EXPECT_PRED_FORMAT2(SameBytes, ours, c.ours) << "case " << i << ": " << Shown(c.file);
        // Where `system` is null, the system call must give the same bytes as our reader.
        EXPECT_PRED_FORMAT2(SameBytes, system, c.system ? std::string(c.system) : c.ours)
            << "case " << i << ": " << Shown(c.file);
    }
}

}  // namespace
}  // namespace pg
