#include "mail/port_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace pg {
namespace {

TEST(PortText, FoldedThenReadLikeAtoi) {
    const struct {
        std::string text;
        int want;
    } cases[] = {
        {"587", 587},
        {"５８７", 587},             // full-width digits
        {"　５８７", 587},           // ideographic space first
        {"5８7", 587},
        {"  465abc", 465},
        {"\t+25", 25},
        {"-25", -25},
        {"－２５", -25},             // full-width minus
        {"", 0},
        {"abc", 0},
        {"端口587", 0},              // other GBK characters are not digits
        {"587 8", 587},
        {"99999999999999", INT_MAX},
        {"-99999999999999", INT_MIN},
        {"\xa3", 0},                 // a lone lead byte at the end
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(PortFromText(cases[i].text), cases[i].want) << "case " << i;
}

TEST(PortText, FoldLeavesOtherDoubleByteCharactersWhole) {
    // 0xA3 as a trail byte of another character must not start a fold.
    EXPECT_EQ(FoldFullWidth("\x81\xa3\xa3\xb5"), "\x81\xa3" "5");
    EXPECT_EQ(FoldFullWidth("ＡＢ　ｃ"), "AB c");
    EXPECT_EQ(FoldFullWidth("中文"), "中文");
}

}  // namespace
}  // namespace pg
