// Which bytes make a character of a GBK text, and the cut to a byte limit (class
// names are cut to the 259 bytes an ANSI buffer of 260 holds, at whole characters).
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pg {
namespace {

// Code page 936's lead bytes are exactly 0x81..0xFE (the Wine test compares every
// byte with the system's own table).
TEST(Gbk, LeadBytesAre81ToFE) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(gbk::IsLeadByte(static_cast<char>(b)), b >= 0x81 && b <= 0xFE) << "byte " << b;
}

TEST(Gbk, CharactersOfATextAndItsLastOne) {
    struct Case {
        std::string text;
        std::vector<std::size_t> lengths;  // of its characters, in order
    } cases[] = {
        {"", {}},
        {"ab", {1, 1}},
        {"中a", {2, 1}},
        {"\x81\x40\xFE\xFE", {2, 2}},
        {"a\xD6", {1, 1}},                 // a lead byte cut off at the end stands alone
        {"\xC9\xEE\x9C\x5C", {2, 2}},      // 深淺: the second byte 0x5C goes with its lead
        {"\xD6\n", {2}},                   // the byte after a lead byte goes along, whatever it is
        {"\x80\\", {1, 1}},                // 0x80 stands alone: the backslash is one
        {"\xFF]", {1, 1}},                  // so does 0xFF
        {"\x80\x80\xD6\xD0", {1, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> lengths;
        std::size_t last_start = 0;
        for (std::size_t i = 0; i < c.text.size(); i += lengths.back()) {
            last_start = i;
            lengths.push_back(gbk::CharLength(c.text, i));
        }
        EXPECT_EQ(lengths, c.lengths) << testing::PrintToString(c.text);
        EXPECT_EQ(gbk::LastCharStart(c.text), last_start) << testing::PrintToString(c.text);
    }
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(Gbk, PrefixWithinKeepsWholeCharactersWithinTheLimit) {
    const std::string zhong = "中";  // D6 D0
    struct Case {
        const char* what;
        std::string text;
        std::size_t max;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty", "", 259, ""},
        {"short text whole", "PgMainWnd", 259, "PgMainWnd"},
        {"259 single bytes whole", std::string(259, 'c'), 259, std::string(259, 'c')},
        {"260 single bytes cut to 259", std::string(260, 'c'), 259, std::string(259, 'c')},
        {"256 single bytes whole", std::string(256, 'c'), 259, std::string(256, 'c')},
        {"129 double-byte characters whole", Repeat(zhong, 129), 259, Repeat(zhong, 129)},
        {"130 double-byte characters: the last would be split", Repeat(zhong, 130), 259, Repeat(zhong, 129)},
        {"odd start, double-byte rest", "a" + Repeat(zhong, 130), 259, "a" + Repeat(zhong, 129)},
        {"even start: the cut leaves 258 bytes", "ab" + Repeat(zhong, 130), 259, "ab" + Repeat(zhong, 128)},
        {"0x80 stands alone", std::string(300, '\x80'), 259, std::string(259, '\x80')},
        {"0xFF stands alone", std::string(300, '\xFF'), 259, std::string(259, '\xFF')},
        {"lead byte 0x81 takes the next", "x" + Repeat("\x81\x40", 2), 4, "x\x81\x40"},
        {"limit 0", "abc", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string got(gbk::PrefixWithin(c.text, c.max));
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_LE(got.size(), c.max) << c.what;
    }
}

}  // namespace
}  // namespace pg
