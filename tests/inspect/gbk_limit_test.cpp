// Class names are cut to the 259 bytes an ANSI buffer of 260 holds, at whole characters.
#include "inspect/gbk_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pg {
namespace {

// Concatenates `times` copies of `piece`. With the two-byte "中", Repeat(zhong, 129) is 258 bytes
// and Repeat(zhong, 130) is 260, one past the 259-byte limit.
std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Each case gives the longest prefix that fits `max` without ending inside a double-byte
// character. For example, "ab" plus 130 characters: 2 + 128·2 = 258 bytes fit, and one more
// character would reach 260, so the result is one byte under the limit.
TEST(GbkPrefixWithin, KeepsWholeCharactersWithinTheLimit) {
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
    // Two checks run on every result. The exact prefix is compared, and the size is bounded by
    // `max` on its own, so a wrong expected value still cannot hide output that overruns the
    // buffer.
    for (const Case& c : cases) {
        const std::string got(GbkPrefixWithin(c.text, c.max));
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_LE(got.size(), c.max) << c.what;
    }
}

}  // namespace
}  // namespace pg
