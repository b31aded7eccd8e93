// The file operations (platform/files) and the line reader (text/files).
#include "text/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/files.h"
#include "tests/support/temp_dir.h"

namespace pg {
namespace {

using test::GetFile;
using test::PutFile;
using test::TempDir;

TEST(FileExists, FilesAndFoldersCount) {
    TempDir dir;
    PutFile(dir.File("a.ini"), "x");
    EXPECT_TRUE(FileExists(dir.File("a.ini")));
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.File("b.ini")));
    EXPECT_FALSE(FileExists(dir.File("no/such/a.ini")));
    EXPECT_FALSE(FileExists(""));
}

TEST(ReadWholeFile, AllBytesOrNothing) {
    TempDir dir;
    const std::string bytes("[1]\r\na=\0\x1A\xD6\r\n", 12);
    PutFile(dir.File("a.ini"), bytes);
    EXPECT_EQ(ReadWholeFile(dir.File("a.ini")), bytes);
    EXPECT_EQ(ReadWholeFile(dir.File("missing.ini")), "");
    EXPECT_EQ(ReadWholeFile(dir.path()), "");
    PutFile(dir.File("empty.ini"), "");
    EXPECT_EQ(ReadWholeFile(dir.File("empty.ini")), "");
}

TEST(WriteWholeFile, CreatesTruncatesAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    ASSERT_TRUE(WriteWholeFile(path, "a long first content\r\n"));
    EXPECT_EQ(GetFile(path), "a long first content\r\n");
    ASSERT_TRUE(WriteWholeFile(path, std::string("x\0y", 3)));
    EXPECT_EQ(GetFile(path), std::string("x\0y", 3));
    ASSERT_TRUE(WriteWholeFile(path, ""));
    EXPECT_EQ(GetFile(path), "");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.ini"});
}

TEST(WriteWholeFile, RefusalsChangeNothing) {
    TempDir dir;
    const std::string ro = dir.File("ro.ini");
    PutFile(ro, "keep\r\n");
    test::MakeReadOnly(ro);
    EXPECT_FALSE(WriteWholeFile(ro, "new"));
    EXPECT_EQ(GetFile(ro), "keep\r\n");
    EXPECT_FALSE(WriteWholeFile(dir.File("no/such/a.ini"), "new"));
    EXPECT_FALSE(WriteWholeFile(dir.path(), "new"));  // a folder
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ro.ini"});
}

TEST(WriteWholeFile, GbkFileNames) {
    TempDir dir;
    const std::string path = dir.path() + "/进程守护.ini";
    ASSERT_TRUE(WriteWholeFile(path, "ok"));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadWholeFile(path), "ok");
    EXPECT_EQ(GetFile(dir.path() + "/\xE8\xBF\x9B\xE7\xA8\x8B\xE5\xAE\x88\xE6\x8A\xA4.ini"), "ok");  // UTF-8 on disk
}

// A reader never sees a torn file while another thread rewrites it.
TEST(WriteWholeFile, ReadersSeeOldOrNewNeverPart) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    const std::string a(20000, 'a'), b(30000, 'b');
    ASSERT_TRUE(WriteWholeFile(path, a));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0}, reads{0};
    std::thread reader([&] {
        while (!done) {
            std::string got = ReadWholeFile(path);
            if (got != a && got != b) ++bad;
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i) WriteWholeFile(path, i % 2 ? a : b);
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.ini"});
}

TEST(ReadTextLine, Table) {
    struct LineCase {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const LineCase cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},              // bare LF, no final line end
        {"a\r\r\nb", {"a\r", "b"}},        // only the line's last CR goes
        {"a\rb\n", {"a\rb"}},              // a bare CR does not end a line
        {"x\r", {"x"}},
        {std::string("a\0b\nc", 5), {"a"}},  // NUL ends the text
        {"a\x1A\nb", {"a"}},               // so does Ctrl-Z
        {"\x1A", {}},
        {"", {}},
        {"\n\n", {"", ""}},
        {"[1]\r\n\xD6\xD0\r\n", {"[1]", "\xD6\xD0"}},
        {"\xD6", {"\xD6"}},                // cut-off double-byte character
        {std::string("a\r\0b", 4), {"a"}},   // the CR before a NUL is the line's last byte
        {std::string("\0[1]\r\n", 6), {}},
        {std::string("a\n\0", 3), {"a"}},
        {"ab\x1A" "cd\r\n", {"ab"}},       // Ctrl-Z inside a line
        {"a\r\n\x1A\r\n[2]\r\n", {"a"}},
        {"\r", {""}},
        {"\r\n", {""}},
        {"a\n\r", {"a", ""}},
        {"\r\r", {"\r"}},
        {"\xD6\n[1]", {"\xD6", "[1]"}},     // LF after a lead byte still ends the line
        // Across the 64 KB read buffer: the CR LF split, a NUL right after it.
        {std::string(65535, 'x') + "\r\ny", {std::string(65535, 'x'), "y"}},
        {std::string(65535, 'x') + "\r" + std::string("\0z", 2), {std::string(65535, 'x')}},
        {std::string(65536, 'x') + "\x1A", {std::string(65536, 'x')}},
    };
    TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = dir.File("case" + std::to_string(i));
        PutFile(path, cases[i].bytes);
        TextFile file(path);
        EXPECT_TRUE(file.IsOpen());
        std::vector<std::string> lines;
        while (!AtFileEnd(file) && lines.size() < 10) lines.push_back(ReadTextLine(file));
        EXPECT_EQ(lines, cases[i].lines) << "case " << i << ": " << test::Shown(cases[i].bytes);
        EXPECT_TRUE(AtFileEnd(file));
        // At the end a read gives nothing and consumes nothing (a NUL or Ctrl-Z stays).
        EXPECT_EQ(ReadTextLine(file), "") << "case " << i;
        EXPECT_TRUE(AtFileEnd(file)) << "case " << i;
    }
}

TEST(ReadTextLine, LongLinesAndMissingFiles) {
    TempDir dir;
    const std::string big(1 << 20, 'x');
    PutFile(dir.File("big"), big + "\r\n" + big + "z");
    TextFile file(dir.File("big"));
    EXPECT_EQ(ReadTextLine(file), big);
    EXPECT_EQ(ReadTextLine(file), big + "z");
    EXPECT_TRUE(AtFileEnd(file));
    EXPECT_EQ(ReadTextLine(file), "");

    TextFile missing(dir.File("missing"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(AtFileEnd(missing));
    EXPECT_EQ(ReadTextLine(missing), "");

    TextFile folder(dir.path());  // opening fails: at its end from the start
    EXPECT_TRUE(AtFileEnd(folder));
    EXPECT_EQ(ReadTextLine(folder), "");
}

}  // namespace
}  // namespace pg
