// The character rule of text/gbk.h against the system's own code page 936: its
// lead-byte table, the step CharNextExA takes, and where PathFindFileNameA puts
// the file name of a path under the ANSI code page 936.
#include <windows.h>
#include <shlwapi.h>
#include <gtest/gtest.h>

#include <string>

#include "programs/program_path.h"
#include "text/gbk.h"

namespace pg {
namespace {

TEST(GbkAgainstTheSystem, LeadBytesAreCodePage936s) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(gbk::IsLeadByte(static_cast<char>(b)), IsDBCSLeadByteEx(936, static_cast<BYTE>(b)) != FALSE)
            << "byte " << b;
}

// Where a lone 0x80 comes from: the euro sign of a window title, in code page 936.
TEST(GbkAgainstTheSystem, EuroSignIsTheLoneByte80) {
    char bytes[4] = {};
    ASSERT_EQ(WideCharToMultiByte(936, 0, L"\u20AC", 1, bytes, sizeof bytes, nullptr, nullptr), 1);
    EXPECT_EQ(bytes[0], '\x80');
    wchar_t back[2] = {};
    ASSERT_EQ(MultiByteToWideChar(936, 0, "\x80" "]", 2, back, 2), 2) << "two characters";
    EXPECT_EQ(back[0], L'\u20AC');
    EXPECT_EQ(back[1], L']');
}

TEST(GbkAgainstTheSystem, CharacterLengthIsCharNextExAsStep) {
    int mismatches = 0;
    for (int first = 1; first < 256; ++first)
        for (int second = 1; second < 256; ++second) {
            const char text[3] = {static_cast<char>(first), static_cast<char>(second), '\0'};
            const auto step = static_cast<std::size_t>(CharNextExA(936, text, 0) - text);
            if (step != gbk::CharLength(std::string_view(text, 2), 0) && ++mismatches <= 5)
                ADD_FAILURE() << "bytes " << first << " " << second << ": system " << step;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(GbkAgainstTheSystem, FileNameWherePathFindFileNameAFindsIt) {
    if (GetACP() != 936) GTEST_SKIP() << "the A call reads GBK only under code page 936";
    const std::string paths[] = {
        "D:\\工具\\记事本.exe",
        "D:\\\xC9\xEE\x9C\x5C",           // 深淺: the last second byte is 0x5C
        "D:\\\xC9\xEE\x9C\x5C\\app.exe",
        "D:\\a\x80\\b.exe",               // 0x80 stands alone: the backslash after it separates
        "D:\\a\xFF\\b.exe",
        "D:\\\x80\x80\\\xD6\xD0.exe",
        "D:\\a\x81\\b.exe",               // a lead byte takes the backslash along
    };
    for (const std::string& path : paths) {
        const char* system = PathFindFileNameA(path.c_str());
        EXPECT_EQ(std::string(LastPathComponent(path)), std::string(system)) << path;
    }
}

}  // namespace
}  // namespace pg
