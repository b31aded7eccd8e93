#include "config/profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "config/profile_text.h"
#include "tests/support/temp_dir.h"

namespace pg {
namespace {

using test::GetFile;
using test::PutFile;
using test::Shown;
using test::TempDir;

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

struct ReadCase {
    std::string file, section, key, expected;
};

TEST(ReadProfileValue, ReadsTheWayTheProfileCallsDo) {
    const std::string x10240(10240, 'x');
    const std::string zhong6000 = [] { std::string s; for (int i = 0; i < 6000; ++i) s += "\xD6\xD0"; return s; }();
    const ReadCase cases[] = {
        {"[s]\r\nk=v\r\n", "s", "k", "v"},
        {"[Sec]\r\nKey=v\r\n", "sEC", "kEY", "v"},            // ASCII case ignored
        {"[\x81\x41]\r\nk=v\r\n", "\x81\x61", "k", ""},       // second bytes never folded
        {"[\x81\x41]\r\nk=v\r\n", "\x81\x41", "k", "v"},
        {"[\x80" "A]\r\nk=v\r\n", "\x80" "a", "k", "v"},  // 0x80 stands alone: the letter after it folds
        {"[\xFF]\r\nk=v\r\n", "\xFF", "k", "v"},          // and so does 0xFF: the "]" closes the header
        {"[s]\r\n  k \t=  v w  \r\n", "s", "k", "v w"},       // blanks around name and value
        {"  [s]  \r\nk=v\r\n", "s", "k", "v"},
        {"[ s\t]\r\nk=v\r\n", "s", "k", "v"},
        {"[s]\r\nk=\"v\"\r\n", "s", "k", "v"},                // matching quotes go
        {"[s]\r\nk='v'\r\n", "s", "k", "v"},
        {"[s]\r\nk=\" v \"\r\n", "s", "k", " v "},
        {"[s]\r\nk=\"v'\r\n", "s", "k", "\"v'"},
        {"[s]\r\nk=\"\r\n", "s", "k", "\""},
        {"[s]\r\nk=\"\"\r\n", "s", "k", ""},
        {"[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},             // first duplicate key wins
        {"[s]\r\nk=1\r\n[s]\r\nk=2\r\nj=3\r\n", "s", "j", ""},  // only the first section counts
        {"[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "b", "k", "2"},
        {"[s]\nk=v\n", "s", "k", "v"},                        // bare LF
        {"[s]\rk=v\r", "s", "k", "v"},                        // bare CR
        {"[s]\r\nk=v", "s", "k", "v"},                        // no final line end
        {"[s]\r\nk\r\n", "s", "k", ""},                       // key without "="
        {"[s]junk\r\nk=v\r\n", "s", "k", "v"},
        {"[s]\r\nk=v\r\n", "t", "k", ""},
        {"[s]\r\nk=v\r\n", "s", "j", ""},
        {"k=v\r\n[s]\r\n", "s", "k", ""},                     // keys before any header
        {Bytes("[s]\r\nj=\0x\r\nk=v\r\n", 17), "s", "k", "v"},  // NUL elsewhere
        {Bytes("[s]\r\nk=v\0w\r\n", 13), "s", "k", "v"},
        {"[s]\r\nk=v\x1A\r\n", "s", "k", "v"},                // Ctrl-Z is a blank
        {"\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", "v"},        // UTF-8 byte order mark
        {"[s]\r\nk=\xD6", "s", "k", "\xD6"},                  // cut-off double-byte character
        {"[s]\r\nk=" + x10240 + "\r\n", "s", "k", std::string(10239, 'x')},
        {"[s]\r\nk=" + std::string(1 << 20, 'y') + "\r\nj=v\r\n", "s", "k", std::string(10239, 'y')},
        {"[s]\r\nk=" + std::string(1 << 20, 'y') + "\r\nj=v\r\n", "s", "j", "v"},
        {"[s]\r\nk=" + zhong6000 + "\r\n", "s", "k", zhong6000.substr(0, 10238)},  // no half character
        {"[s]\r\nk=v\r\n", " \ts", "\x01k", "v"},             // leading control bytes of arguments
        {"[s]\r\nk=v\r\n", "s ", "k ", "v"},
        {"[s]\r\nk=v\r\n", "", "k", ""},
        {"[s]\r\nk=v\r\n", "s", " ", ""},
        {"[发信参数]\r\n收信邮箱=a@b.c\r\n", "发信参数", "收信邮箱", "a@b.c"},
        {"", "s", "k", ""},
        // Which lines are headers: "[" first after blanks, at any kind of line start.
        {"\t\v\f\x1A [s]\r\nk=v\r\n", "s", "k", "v"},
        {"[a]\rk=1\r[s]\rk=2\r", "s", "k", "2"},
        {"[a]\nk=1\n  [s]\nk=2\n", "s", "k", "2"},
        {"[a]\r\n\r\n\r[s]\n\rk=2", "s", "k", "2"},
        {"x=[s]\r\nk=v\r\n", "s", "k", ""},                 // "[" inside a line
        {"[a]\r\nx=1 [s]\r\nk=v\r\n", "s", "k", ""},
        {"\x81[s]\r\nk=v\r\n", "s", "k", ""},               // second byte of a double-byte character
        {"[a]\r\n\x81[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k", "2"},
        {"[s\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k", "2"},     // no "]": no header
        {"[s]\r\n[t\r\nk=v\r\n", "s", "k", "v"},            // ... not even inside the section
        {"[[s]\r\nk=v\r\n", "[s", "k", "v"},
        {"[ \tS ]\r\nk=v\r\n", "s", "k", "v"},
        {"[s1]\r\nk=1\r\n[S]\r\nk=2\r\n", "s", "k", "2"},
        {"\xEF\xBB\xBF  [s]\r\nk=v\r\n", "s", "k", "v"},
        {"[s]\r\nk=v\r\n [t]\r\nj=w\r\n", "s", "j", ""},  // a header after blanks ends the section
    };
    TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ReadCase& c = cases[i];
        const std::string path = dir.File("r" + std::to_string(i) + ".ini");
        PutFile(path, c.file);
        EXPECT_EQ(ReadProfileValue(path, c.section, c.key), c.expected) << "case " << i << ": " << Shown(c.file);
    }
    EXPECT_EQ(ReadProfileValue(dir.File("missing.ini"), "s", "k"), "");
    EXPECT_EQ(ReadProfileValue("", "s", "k"), "");
}

struct WriteCase {
    bool exists;
    std::string before, section, key, value, after;
};

TEST(WriteProfileValue, ChangesOnlyWhatItMust) {
    const WriteCase cases[] = {
        {false, "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {true, "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {true, "[a]\r\nk=old\r\nj=1\r\n[b]\r\nk=2\r\n", "a", "k", "new", "[a]\r\nk=new\r\nj=1\r\n[b]\r\nk=2\r\n"},
        {true, "[a]\r\nk=1\r\n[b]\r\nk=old\r\n", "b", "k", "new", "[a]\r\nk=1\r\n[b]\r\nk=new\r\n"},
        {true, "[A]\r\n  Key = old  \r\n", "a", "key", "x", "[A]\r\n  Key =x\r\n"},
        {true, "[a]\r\nk=1\r\n\r\n[b]\r\nj=2\r\n", "a", "n", "3", "[a]\r\nk=1\r\nn=3\r\n\r\n[b]\r\nj=2\r\n"},
        {true, "[a]\r\n[b]\r\n", "a", "n", "3", "[a]\r\nn=3\r\n[b]\r\n"},
        {true, "[a]\r\nk=1", "a", "n", "2", "[a]\r\nk=1\r\nn=2\r\n"},
        {true, "[a]\r\nk=1\r\n", "b", "k", "2", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n"},
        {true, "[a]\r\nk=1", "b", "k", "2", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n"},
        {true, "[a]\rk=1\r", "b", "k", "2", "[a]\rk=1\r\n[b]\r\nk=2\r\n"},
        {true, "[a]\nk=1\nj=2\n", "a", "k", "9", "[a]\nk=9\nj=2\n"},
        {true, "[a]\r\nk=1\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
        {true, "[a]\r\nk\r\n", "a", "k", "v", "[a]\r\nk=v\r\n"},
        {true, "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "3", "[a]\r\nk=3\r\nk=2\r\n"},
        {true, "[a]\r\nk=1\r\n[a]\r\nj=2\r\n", "a", "j", "3", "[a]\r\nk=1\r\nj=3\r\n[a]\r\nj=2\r\n"},
        {true, "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "2", "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
        {true, "\xEF\xBB\xBF", "a", "k", "2", "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
        {true, Bytes("[a]\r\nx=\0\x1A\r\nk=1\r\n", 17), "a", "k", "2", Bytes("[a]\r\nx=\0\x1A\r\nk=2\r\n", 17)},
        {true, "[\x81\x41]\r\nk=1\r\n", "\x81\x61", "k", "2", "[\x81\x41]\r\nk=1\r\n[\x81\x61]\r\nk=2\r\n"},
        // A value is one line: a line break would smuggle keys or sections into the file.
        {true, "[a]\r\n", "a", "k", "t1\r\n[b]\r\nz=1", "[a]\r\nk=t1\r\n"},
        {true, "[a]\r\n", "a", "k", "x\ny", "[a]\r\nk=x\r\n"},
        {true, "[a]\r\n", "a", "k", Bytes("x\0y", 3), "[a]\r\nk=x\r\n"},
        {true, "[发信参数]\r\n", "发信参数", "用户名", "张三", "[发信参数]\r\n用户名=张三\r\n"},
        {true, "[s]\r\nk=v\r\n", " s", "\tk", "w", "[s]\r\nk=w\r\n"},
    };
    TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const WriteCase& c = cases[i];
        const std::string path = dir.File("w" + std::to_string(i) + ".ini");
        if (c.exists) PutFile(path, c.before);
        EXPECT_TRUE(WriteProfileValue(path, c.section, c.key, c.value)) << "case " << i;
        EXPECT_PRED_FORMAT2(test::SameBytes, GetFile(path), c.after) << "case " << i;
    }
    EXPECT_EQ(dir.Entries().size(), std::size(cases));  // no temporary file left
}

TEST(WriteProfileValue, WrittenValuesReadBack) {
    const std::string values[] = {"v", "", "记事本", "a=b=c", "[2]", "x;y", std::string(20000, 'q'), "\xD6"};
    TempDir dir;
    const std::string path = dir.File("a.ini");
    for (const std::string& v : values) {
        ASSERT_TRUE(WriteProfileValue(path, "1", "窗口标题", v));
        ASSERT_TRUE(WriteProfileValue(path, "2", "窗口标题", "other"));
        EXPECT_EQ(ReadProfileValue(path, "1", "窗口标题"), v.substr(0, 10239)) << Shown(v);
        EXPECT_EQ(ReadProfileValue(path, "2", "窗口标题"), "other");
    }
}

TEST(WriteProfileValue, RefusalsChangeNothing) {
    TempDir dir;
    const std::string before = "[s]\r\nk=v\r\n";
    const std::string path = dir.File("a.ini");
    PutFile(path, before);
    struct Refused {
        std::string section, key;
    } refused[] = {
        {"", "k"}, {"s", ""}, {"  ", "k"},
        {"a]b", "k"}, {"a\r\nb", "k"}, {"s", "a=b"}, {"s", "k\r\n[t]"}, {"s", "[t]"},
        {"\xD6\n[t", "k"},
        {"\xD6\xD0\xD6", "k"},  // a cut-off double-byte character would swallow the "]"
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_FALSE(WriteProfileValue(path, refused[i].section, refused[i].key, "x")) << "case " << i;
        EXPECT_EQ(GetFile(path), before) << "case " << i;
    }
    test::MakeReadOnly(path);
    EXPECT_FALSE(WriteProfileValue(path, "s", "k", "new"));
    EXPECT_FALSE(WriteProfileValue(path, "t", "k", "new"));
    EXPECT_EQ(GetFile(path), before);
    EXPECT_FALSE(WriteProfileValue(dir.File("no/such/a.ini"), "s", "k", "v"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.ini"});
}

TEST(WriteProfileValue, MailSettingsSavedEmpty) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    const char* keys[] = {"SMTP服务器", "服务器端口", "用户名", "密码", "收信邮箱"};
    for (const char* key : keys) WriteProfileValue(path, "发信参数", key, "");
    EXPECT_EQ(GetFile(path), "[发信参数]\r\nSMTP服务器=\r\n服务器端口=\r\n用户名=\r\n密码=\r\n收信邮箱=\r\n");
}

TEST(WriteProfileValue, NewProgramGoesAfterTheLastSection) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    PutFile(path, "[1]\r\n文件名称=a.exe\r\n[3]\r\n文件名称=c.exe\r\n");
    const char* keys[] = {"窗口标题", "窗口类名", "文件名称", "运行目录"};
    const char* values[] = {"记事本", "Notepad", "notepad.exe", "C:\\Windows\\"};
    for (int i = 0; i < 4; ++i) WriteProfileValue(path, "2", keys[i], values[i]);
    EXPECT_EQ(GetFile(path),
              "[1]\r\n文件名称=a.exe\r\n[3]\r\n文件名称=c.exe\r\n"
              "[2]\r\n窗口标题=记事本\r\n窗口类名=Notepad\r\n文件名称=notepad.exe\r\n运行目录=C:\\Windows\\\r\n");
}

// The loader's one reading of the file: for every name the lister gives, exactly what
// the keyed reader gives for it and each key.
struct AllSectionsCase {
    std::string file;
    // The expected rows, each "name=v1|v2": a check of the model comparison itself.
    std::vector<std::string> expected;
};

TEST(ReadAllSections, GivesTheKeyedReadersValuesForEveryListedName) {
    const std::string zhong6000 = [] { std::string s; for (int i = 0; i < 6000; ++i) s += "\xD6\xD0"; return s; }();
    const AllSectionsCase cases[] = {
        {"[1]\r\na=x\r\nb=y\r\n[发信参数]\r\na=m\r\n[3]\r\nb=z\r\n", {"1=x|y", "发信参数=m|", "3=|z"}},
        {"", {}},
        {"a=1\r\nb=2\r\n", {}},                                          // keys without a header
        {"[s]\r\na=1\r\n[S]\r\na=2\r\nb=3\r\n", {"s=1|", "S=1|"}},      // first of a name, case ignored
        {"[1]\r\na=1\r\n[1]\r\nb=2\r\n", {"1=1|", "1=1|"}},               // a name twice: the first section twice
        {"[\x81\x41]\r\na=1\r\n[\x81\x61]\r\na=2\r\n", {"\x81\x41=1|", "\x81\x61=2|"}},  // second bytes not folded
        {"[ s ]\r\na=1\r\n", {" s =1|"}},                                 // listed with its blanks, read without
        {" [s]\r\na=1\r\n[s]\r\na=2\r\n", {"s=1|"}},                      // a header after a blank: not listed, but read
        {"[s]x]\r\na=1\r\n", {"s=1|"}},
        {"[a|b]\r\na=1\r\n[b]\r\na=2\r\n", {"a=|", "b=2|", "b=2|"}},       // "|" splits the listed name
        {"[]\r\na=1\r\n[1]\r\na=2\r\n[]\r\n[2]\r\n[]\r\n", {"1=2|", "=|", "2=|"}},  // empty names as the lister keeps them
        {"[s\r\na=1\r\n[t]\r\na=2\r\n", {"t=2|"}},                         // no "]": no header
        {"[s]\r\n[t\r\na=1\r\n", {"s=1|"}},                                 // ... inside a section: a key line
        {"[s]\na=1\nb=2\n", {"s=1|2"}},                                       // bare LF
        {"[s]\ra=1\r[t]\rb=2\r", {"s=1|"}},                                   // bare CR: one line to the lister
        {"\xEF\xBB\xBF[s]\r\na=1\r\n", {"s=1|"}},                              // byte order mark
        {"[s]\r\na = \"q\" \r\nA=2\r\nb\r\n", {"s=q|"}},                      // quotes, blanks, first key, no "="
        {"[s]\r\na=" + std::string(20000, 'x') + "\r\nb=2\r\n", {"s=" + std::string(10239, 'x') + "|2"}},
        {"[s]\r\na=" + zhong6000 + "\r\n", {"s=" + zhong6000.substr(0, 10238) + "|"}},
        {Bytes("[s]\r\na=v\0w\r\n[t]\r\nb=2\r\n", 22), {"s=v|"}},            // NUL: the lister stops...
        {Bytes("[s]\r\nb=2\r\n\x1A[t]\r\n", 16), {"s=|2"}},                    // ... at Ctrl-Z too
        {"[s]\r\n\x81[t]\r\na=1\r\n", {"s=1|"}},                               // "[" behind a lead byte
        {"[\x81]]\r\na=1\r\n", {"\x81]=1|"}},                                  // "]" as a second byte
        {"[\x80]]\r\na=1\r\n", {"\x80=1|"}},                                   // but not after 0x80
        {"[s]\r\nx=[t]\r\na=1\r\n", {"s=1|"}},
    };
    TempDir dir;
    const std::string_view keys[] = {"a", "\x01 b "};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const AllSectionsCase& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << Shown(c.file));
        const std::string path = dir.File("s" + std::to_string(i) + ".ini");
        PutFile(path, c.file);
        const std::vector<SectionValues> all = ReadAllSections(path, keys);
        std::vector<std::string> names;
        ReadSectionNames(path, names);
        ASSERT_EQ(all.size(), names.size());
        std::vector<std::string> rows;
        for (size_t r = 0; r < all.size(); ++r) {
            EXPECT_EQ(all[r].name, names[r]);
            ASSERT_EQ(all[r].values.size(), std::size(keys));
            for (size_t k = 0; k < std::size(keys); ++k)
                EXPECT_EQ(all[r].values[k], ReadProfileValue(path, names[r], keys[k])) << "row " << r << " key " << k;
            rows.push_back(all[r].name + "=" + all[r].values[0] + "|" + all[r].values[1]);
        }
        EXPECT_EQ(rows, c.expected);
    }
    EXPECT_TRUE(ReadAllSections(dir.File("missing.ini"), keys).empty());
    EXPECT_TRUE(ReadAllSections(dir.path(), keys).empty()) << "a folder";
}

// A routine that reads the file and writes it back must not lose a keyed write that
// another thread makes at the same time.
TEST(ProfileFile, NoLostUpdateAcrossThreads) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    WriteProfileValue(path, "9", "k", "v");
    constexpr int kWrites = 150;
    std::thread writer([&] {
        for (int i = 0; i < kWrites; ++i) WriteProfileValue(path, "发信参数", "k" + std::to_string(i), "v");
    });
    std::thread remover([&] {
        for (int i = 0; i < kWrites; ++i) {
            WriteProfileValue(path, "9", "k", "v");
            DeleteProfileKey(path, "9", "k");
            DeleteProfileSection(path, "8");
        }
    });
    writer.join();
    remover.join();
    for (int i = 0; i < kWrites; ++i)
        EXPECT_EQ(ReadProfileValue(path, "发信参数", "k" + std::to_string(i)), "v") << "key " << i;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.ini"});
}

}  // namespace
}  // namespace pg
