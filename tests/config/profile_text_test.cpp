#include "config/profile_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_path.h"
#include "config/profile.h"
#include "config/section_names.h"
#include "tests/support/temp_dir.h"

namespace pg {
namespace {

using test::GetFile;
using test::PutFile;
using test::Shown;
using test::TempDir;

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

struct NamesCase {
    std::string file;
    std::vector<std::string> names;
};

TEST(ReadSectionNames, Table) {
    const NamesCase cases[] = {
        {"[1]\r\n[发信参数]\r\n[1]\r\n", {"1", "发信参数", "1"}},
        {"[3]x]\r\n", {"3"}},
        {" [3]\r\n[3\r\n", {}},
        {"[a|b]\r\n", {"a", "b"}},
        {"[]\r\n[1]\r\n[]\r\n[2]\r\n[]\r\n", {"1", "", "2"}},
        {"[1]\n[2]\n", {"1", "2"}},
        {"[1]\r\nk=[2]\r\n", {"1"}},
        {Bytes("[1]\r\n\0[2]\r\n", 11), {"1"}},
        {"[1]\r\n[2]\x1A\r\n[3]\r\n", {"1", "2"}},
        {"[\xC4\x5D]\r\n", {"\xC4\x5D"}},       // "]" as a second byte stays in the name
        {"[\xC4\x5D\x5D\r\n", {"\xC4\x5D"}},
        {"\xEF\xBB\xBF[1]\r\n", {"1"}},
        {"k=v\r\n", {}},
        {"", {}},
        {"[1]\r\n" + std::string(1 << 20, 'x') + "\r\n[2]", {"1", "2"}},
        {"[1]\r\n[\xD6", {"1"}},
        // Joining by "|": empty names are lost at the start and as the last header.
        {"[]\r\n", {}},
        {"[]\r\n[]\r\n[a]\r\n", {"a"}},
        {"[1]\r\n[]", {"1"}},
        {"[1]\r\n[]\r\n[]\r\n", {"1", ""}},
        {"[|]\r\n", {""}},
        {"[a||b]\r\n", {"a", "", "b"}},
        {"[a|]\r\n[b]\r\n", {"a", "", "b"}},
        {"[a|]\r\n", {"a"}},
        {"[|a]\r\n", {"", "a"}},
        {"[\xC4\x7C]\r\n[b]\r\n", {"\xC4\x7C", "b"}},   // "|" as a second byte splits nothing
        // The name is what lies between "[" and the first "]", blanks and all.
        {"[ 1 ]\r\n[1] \r\n[\t1]x\r\n", {" 1 ", "1", "\t1"}},
        {"[[1]]\r\n", {"[1"}},
        {"\t[1]\r\n[2\r\n]\r\n", {}},
        {"[\xD6]\r\n[2]\r\n", {"2"}},      // the lead byte takes the "]": no header
        {"[\xD6]]\r\n", {"\xD6]"}},
        {"[1]", {"1"}},                        // no line end at all
        {"[1]\r\r\n[2]\r\n", {"1", "2"}},
        {"[1]\rk=v\r[2]\r", {"1"}},            // bare CR ends no line: one line
        {Bytes("\0[1]\r\n", 6), {}},
        {"\x1A[1]\r\n", {}},
        {"[1]\r\nk=v\x1A\r\n[2]\r\n", {"1"}},
    };
    TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = dir.File("n" + std::to_string(i) + ".ini");
        PutFile(path, cases[i].file);
        std::vector<std::string> names = {"old"};
        ReadSectionNames(path, names);
        EXPECT_EQ(names, cases[i].names) << "case " << i;
        // The one-read form used by NextFreeProgramNumber agrees.
        EXPECT_EQ(SectionNamesOfBytes(cases[i].file), cases[i].names) << "case " << i;
    }
    std::vector<std::string> untouched = {"old"};
    ReadSectionNames(dir.File("missing.ini"), untouched);
    EXPECT_EQ(untouched, std::vector<std::string>{"old"});
    // It exists but cannot be opened as a file: the list is replaced by the empty list.
    std::vector<std::string> emptied = {"old"};
    ReadSectionNames(dir.path(), emptied);
    EXPECT_EQ(emptied, std::vector<std::string>{});
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetConfigPath(dir_.File("进程守护.ini")); }
    void TearDown() override { SetConfigPath(""); }
    void Put(const std::string& bytes) { ASSERT_TRUE(WriteWholeFileForTest(bytes)); }
    bool WriteWholeFileForTest(const std::string& bytes) {
        PutFile(dir_.File("\xE8\xBF\x9B\xE7\xA8\x8B\xE5\xAE\x88\xE6\x8A\xA4.ini"), bytes);  // UTF-8 name on disk
        return GetFile(dir_.File("\xE8\xBF\x9B\xE7\xA8\x8B\xE5\xAE\x88\xE6\x8A\xA4.ini")) == bytes;
    }
    TempDir dir_;
};

TEST_F(ConfigFileTest, SectionExistsComparesWholeBytes) {
    EXPECT_FALSE(SectionExists("1"));
    Put("[]\r\n[1]\r\n[]\r\n[发信参数]\r\n[abc]\r\n[01]\r\n");
    struct {
        std::string name;
        bool exists;
    } cases[] = {{"1", true}, {"发信参数", true}, {"", true}, {"abc", true}, {"ABC", false},
                 {"01", true}, {"2", false}, {"1 ", false}, {"[1]", false}};
    for (const auto& c : cases) EXPECT_EQ(SectionExists(c.name), c.exists) << Shown(c.name);
    Put("[1]\r\n[2]\r\n");
    EXPECT_FALSE(SectionExists(""));  // the empty text equals only an empty name
    SetConfigPath("");
    EXPECT_FALSE(SectionExists("1"));
}

TEST_F(ConfigFileTest, NextFreeProgramNumber) {
    EXPECT_EQ(NextFreeProgramNumber(), 1);  // no file
    struct {
        std::string file;
        int expected;
    } cases[] = {
        {"", 1},
        {"[发信参数]\r\n", 1},
        {"[1]\r\n[2]\r\n[4]\r\n", 3},
        {"[4]\r\n[2]\r\n[1]\r\n", 3},
        {"[01]\r\n[+1]\r\n[-1]\r\n[1x]\r\n", 1},   // not the number 1
        {"[1]\r\n[2|3]\r\n", 4},
        {"[1]\n[2]\n", 3},
        // Sections the keyed write would find are never handed out again, even where
        // the lister does not see them (behind blanks, after a NUL or Ctrl-Z).
        {" [1]\r\n", 2},
        {"[ 1 ]\r\n", 2},
        {Bytes("[1]\r\n\0\r\n[2]\r\n", 12), 3},
        {"[1]\x1A\r\n[2]\r\n", 3},
        {"[99999999999]\r\n[1]\r\n", 2},
        {"[0]\r\n[00]\r\n[ 0]\r\n", 1},
        {"[2]\r\n[3]\r\n", 1},
        {"[1]\r\n[1]\r\n[3]\r\n", 2},
        {"[1]x]\r\n[2]\r\n", 3},
        {"[2|1]\r\n", 3},
        {"[1]\r\n[2]\r\n[3]", 4},
        {"[\xD6\xD0]\r\n[1]\r\n", 2},
        {"[1]\r\n[2]\r\n[3]\r\n[4]\r\n[5]\r\n[6]\r\n[7]\r\n[8]\r\n[9]\r\n[11]\r\n", 10},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Put(cases[i].file);
        EXPECT_EQ(NextFreeProgramNumber(), cases[i].expected) << "case " << i;
    }
    std::string many;
    for (int n = 1; n <= 1000; ++n) many += "[" + std::to_string(n) + "]\r\nk=v\r\n";
    Put(many);
    EXPECT_EQ(NextFreeProgramNumber(), 1001);
    DeleteProfileSection(ConfigPath(), "500");
    EXPECT_EQ(NextFreeProgramNumber(), 500);
    SetConfigPath(dir_.path());  // a folder: nothing can be read
    EXPECT_EQ(NextFreeProgramNumber(), 1);
    SetConfigPath("");
    EXPECT_EQ(NextFreeProgramNumber(), 1);
}

struct DeleteCase {
    std::string before, section, key, after;
};

TEST(DeleteProfileKey, CutsExactlyTheKeyLine) {
    const DeleteCase cases[] = {
        {"[1]\r\na=1\r\nb=2\r\nc=3\r\n[2]\r\nb=9\r\n", "1", "b", "[1]\r\na=1\r\nc=3\r\n[2]\r\nb=9\r\n"},
        {"[1]\r\na=1\r\n[2]\r\nb=9\r\nc=3\r\n", "2", "b", "[1]\r\na=1\r\n[2]\r\nc=3\r\n"},
        {"[1]\r\nKey=1\r\n", "1", "kEY", "[1]\r\n"},
        {"[1]\r\na=1\r\n", "1", "z", "[1]\r\na=1\r\n"},             // missing key: unchanged
        {"[1]\r\na=1\r\n", "5", "a", "[1]\r\na=1\r\n[5]\r\n"},      // missing section: left empty
        {"[1]\r\na=1", "5", "a", "[1]\r\na=1\r\n[5]\r\n"},
        {"[1]\r\na=1\r\nb=2", "1", "b", "[1]\r\na=1\r"},            // last line without line end
        // No CR LF before the key line: nothing is cut.
        {"[1]\na=1\nb=2", "1", "b", "[1]\na=1\nb=2"},
        {"[1]\na=1\nb=2\n", "1", "a", "[1]\na=1\nb=2\n"},          // bare LF lines
        {"[1]\ra=1\rb=2\r", "1", "a", "[1]\ra=1\rb=2\r"},          // bare CR lines
        {"[1]\r\na=1\nb=2\r\n", "1", "b", "[1]\r\na=1\nb=2\r\n"},
        {"a=1\r\n[1]\r\n", "", "a", "a=1\r\n[1]\r\n"},
        // A CR LF before it, a bare LF after: the key line alone goes, b stays.
        {"[1]\r\na=1\nb=2\r\n", "1", "a", "[1]\r\nb=2\r\n"},
        {"[1]\r\n  a = 1  \r\nb=2\r\n", "1", "a", "[1]\r\nb=2\r\n"},
        {"[1]\r\na=1\r\na=2\r\n", "1", "a", "[1]\r\na=2\r\n"},      // the first of duplicates
        // The marker text in another value, or the key in another section, is never cut.
        {"[1]\r\nt=Mark2928198601074334\r\n[2]\r\nk=1\r\n", "2", "k", "[1]\r\nt=Mark2928198601074334\r\n[2]\r\n"},
        {"[1]\r\nk=1\r\n[2]\r\nk=2\r\n", "2", "k", "[1]\r\nk=1\r\n[2]\r\n"},
        // Bytes after a NUL stay.
        {Bytes("[1]\r\na=1\r\n\0junk\r\n[2]\r\nb=2\r\n", 25), "1", "a", Bytes("[1]\r\n\0junk\r\n[2]\r\nb=2\r\n", 20)},
        {"\xEF\xBB\xBF[1]\r\na=1\r\n", "1", "a", "\xEF\xBB\xBF[1]\r\n"},
        {"[1]\r\nx=" + std::string(1 << 20, 'y') + "\r\na=1\r\n", "1", "a", "[1]\r\nx=" + std::string(1 << 20, 'y') + "\r\n"},
        {"[1]\r\n窗口标题=记事本\r\n窗口类名=Notepad\r\n", "1", "窗口标题", "[1]\r\n窗口类名=Notepad\r\n"},
        {"[1]\r\na=1\r\n[2]\r\nb=2\r\n", "1", "a", "[1]\r\n[2]\r\nb=2\r\n"},  // first key of a section
        {"[1]\r\na=1\r\n[2]\r\nb=2\r\n", "2", "b", "[1]\r\na=1\r\n[2]\r\n"},  // last line of the file
        {"[1]\r\na=1", "1", "z", "[1]\r\na=1"},                    // missing key: not even a line end added
        {"[1]", "1", "z", "[1]"},
        {"", "5", "a", "[5]\r\n"},                                  // empty file, missing section
        {"[1]\r\na=1\r", "5", "a", "[1]\r\na=1\r\n[5]\r\n"},
        {"[1]\r\nk\r\nb=2\r\n", "1", "k", "[1]\r\nb=2\r\n"},      // a key line without "="
        {"[A]\r\nk=1\r\n", " a ", "\tK ", "[A]\r\n"},             // names as the keyed write takes them
        {"[1]\r\nk=1\r\n[1]\r\nk=2\r\n", "1", "k", "[1]\r\n[1]\r\nk=2\r\n"},
        {"[1]\r\nka=1\r\nk=2\r\n", "1", "k", "[1]\r\nka=1\r\n"},
        {"[1]\r\nk=Mark2928198601074334\r\nj=1\r\n", "1", "j", "[1]\r\nk=Mark2928198601074334\r\n"},
        {"[1]\r\n\r\nk=1\r\n\r\n[2]\r\n", "1", "k", "[1]\r\n\r\n\r\n[2]\r\n"},
        {"[1]\r\na=1\r\nb=2\r\n", "", "a", "[1]\r\na=1\r\nb=2\r\n"},  // empty names: nothing
        {"[1]\r\na=1\r\nb=2\r\n", "1", " ", "[1]\r\na=1\r\nb=2\r\n"},
        {"[1]\r\na=1\r\n", "5", "a=b", "[1]\r\na=1\r\n"},               // names it could not write
        {"[1]\r\na=1\r\n", "5]", "a", "[1]\r\na=1\r\n"},
    };
    TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const DeleteCase& c = cases[i];
        const std::string path = dir.File("k" + std::to_string(i) + ".ini");
        PutFile(path, c.before);
        DeleteProfileKey(path, c.section, c.key);
        EXPECT_PRED_FORMAT2(test::SameBytes, GetFile(path), c.after) << "case " << i;
    }
    DeleteProfileKey(dir.File("missing.ini"), "1", "a");
    EXPECT_FALSE(test::Exists(dir.File("missing.ini")));
    EXPECT_EQ(dir.Entries().size(), std::size(cases));
}

TEST(DeleteProfileSection, CutsOnlyThatSection) {
    const DeleteCase cases[] = {
        {"[1]\r\na=1\r\n[2]\r\nb=2\r\n[3]\r\nc=3\r\n", "2", "", "[1]\r\na=1\r\n[3]\r\nc=3\r\n"},
        {"[1]\r\na=1\r\n[2]\r\nb=2\r\n[3]\r\nc=3\r\n", "3", "", "[1]\r\na=1\r\n[2]\r\nb=2\r\n"},
        {"[1]\r\na=1\r\n[2]\r\nb=2\r\n", "1", "", "[2]\r\nb=2\r\n"},
        {"[1]\r\na=1\r\n", "4", "", "[1]\r\na=1\r\n"},
        {"[10]\r\nx=1\r\n[1]\r\ny=1\r\n", "1", "", "[10]\r\nx=1\r\n"},
        {"[1]\r\n", "1", "", ""},
        {"[1]\r\nk=v", "1", "", ""},
        {"[1]\na=1\n[2]\nb=2\n", "1", "", "[2]\nb=2\n"},
        // Header text inside a value is not a header, and "[" inside a value ends nothing.
        {"[1]\r\nt=[2]\r\n[2]\r\nk=1\r\n[3]\r\n", "2", "", "[1]\r\nt=[2]\r\n[3]\r\n"},
        {"[2]\r\nt=a[b\r\nu=[3]\r\n[3]\r\nk=1\r\n", "2", "", "[3]\r\nk=1\r\n"},
        {"[1]\r\na=1\r\n  [2]\r\nb=2", "1", "", "  [2]\r\nb=2"},
        {"[1]\r\n [2]\r\nb=2\r\n", "2", "", "[1]\r\n [2]\r\nb=2\r\n"},
        {Bytes("[1]\r\na=\0\r\n[2]\r\n\0b\r\n", 18), "1", "", Bytes("[2]\r\n\0b\r\n", 8)},
        {"[1]\r\na=\xC4\x5B\r\n[2]\r\n", "1", "", "[2]\r\n"},
        {"[1]\r\na=" + std::string(1 << 20, '[') + "\r\n[2]\r\n", "1", "", "[2]\r\n"},
        {"[1]\r\n[2]\r\na=1\x1A\r\n[3]\r\n", "2", "", "[1]\r\n[3]\r\n"},
        {"\xEF\xBB\xBF[1]\r\na=1\r\n[2]\r\n", "1", "", "\xEF\xBB\xBF[2]\r\n"},
        {"[1]x]\r\na=1\r\n[2]\r\n", "1", "", "[2]\r\n"},
        {"[发信参数]\r\n用户名=x\r\n[1]\r\n", "发信参数", "", "[1]\r\n"},
        {"[1]\r\na=1\r\n[2]\r\nb=2\r\n", "2", "", "[1]\r\na=1\r\n"},  // ends with the line end above
        {"[1]\r\n", "", "", "[1]\r\n"},
        {"[]\r\na=1\r\n[1]\r\n", "", "", "[1]\r\n"},
        {"[Ab]\r\na=1\r\n", "ab", "", "[Ab]\r\na=1\r\n"},        // byte for byte, case counts
        {"[1]\r\na=1\r\n[1]\r\nb=2\r\n", "1", "", "[1]\r\nb=2\r\n"},  // the first of two
        {"[1][2]\r\na=1\r\n[3]\r\n", "1", "", "[3]\r\n"},        // the whole header line goes
        {"[x[1]\r\na=1\r\n[1]\r\nb=2\r\n", "1", "", "[x[1]\r\na=1\r\n"},
        {"[\xC4\x5B]\r\na=\xC4\x5B\r\n[2]\r\n", "\xC4\x5B", "", "[2]\r\n"},
        {"[1]\ra=1\r[2]\rb=2\r", "1", "", "[2]\rb=2\r"},
        {"[1]\r\nk=v\r\n", "1]", "", "[1]\r\nk=v\r\n"},
        // Any line beginning with "[" ends the cut, a header or not.
        {"[1]\r\n[2]\r\nb=2\r\n[oops\r\nc=3\r\n[3]\r\n", "2", "", "[1]\r\n[oops\r\nc=3\r\n[3]\r\n"},
    };
    TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const DeleteCase& c = cases[i];
        const std::string path = dir.File("s" + std::to_string(i) + ".ini");
        PutFile(path, c.before);
        DeleteProfileSection(path, c.section);
        EXPECT_PRED_FORMAT2(test::SameBytes, GetFile(path), c.after) << "case " << i;
    }
    DeleteProfileSection(dir.File("missing.ini"), "1");
    EXPECT_FALSE(test::Exists(dir.File("missing.ini")));
    EXPECT_EQ(dir.Entries().size(), std::size(cases));
}

TEST(ProfileText, ReadOnlyFileStaysAsItWas) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    const std::string before = "[1]\r\na=1\r\n[2]\r\nb=2\r\n";
    PutFile(path, before);
    test::MakeReadOnly(path);
    DeleteProfileKey(path, "1", "a");
    DeleteProfileKey(path, "9", "a");
    DeleteProfileSection(path, "2");
    EXPECT_EQ(GetFile(path), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.ini"});
}

// Removing a program as the list does: four keys, then the section.
TEST(ProfileText, RemovingAProgramLeavesTheOthersByteForByte) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    const std::string head = "[发信参数]\r\nSMTP服务器=\r\n服务器端口=587\r\n[1]\r\n窗口标题=记事本\r\n";
    const std::string tail = "[3]\r\n窗口标题=\r\n窗口类名=\r\n文件名称=worker.exe\r\n运行目录=D:\\Tools\\\r\n";
    PutFile(path, head + "[2]\r\n窗口标题=[3]\r\n窗口类名=a[b\r\n文件名称=x.exe\r\n运行目录=C:\\\r\n" + tail);
    for (const char* key : {"窗口标题", "窗口类名", "文件名称", "运行目录"}) DeleteProfileKey(path, "2", key);
    DeleteProfileSection(path, "2");
    EXPECT_PRED_FORMAT2(test::SameBytes, GetFile(path), head + tail);
}

}  // namespace
}  // namespace pg
