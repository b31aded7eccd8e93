#include "text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pg {
namespace {

// Two GBK characters used below: 中 (D6 D0) and a character whose second byte is "]".
const std::string kZhong = "\xD6\xD0";
const std::string kBracketTrail = "\xC4\x5D";

struct FindCase {
    std::string text, sought;
    int start;
    int expected;
};

TEST(FindText, Table) {
    const FindCase cases[] = {
        {"abcabc", "bc", 1, 2},
        {"abcabc", "bc", 3, 5},
        {"abcabc", "bc", 5, 5},
        {"abcabc", "bc", 6, -1},
        {"abcabc", "bc", 0, 2},     // below 1 counts as 1
        {"abcabc", "bc", -7, 2},
        {"abcabc", "c", 7, -1},     // beyond the text
        {"abc", "abcd", 1, -1},
        {"abc", "", 1, 1},          // empty sought: found where the search starts
        {"abc", "", 3, 3},
        {"abc", "", 4, -1},
        {"", "", 1, -1},
        {"", "a", 1, -1},
        {kBracketTrail + "]", "]", 1, 3},       // never on a second byte
        {kBracketTrail, "]", 1, -1},
        {kZhong + kZhong, "\xD0\xD6", 1, -1},   // straddling two characters
        {kZhong + kZhong, kZhong, 2, 3},        // start inside a character: next one
        {"a" + kZhong + "]", "]", 1, 4},
        {"ab\xB0", "\xB0", 1, 3},               // cut-off lead byte at the end stands alone
        {"\r\n[1]\r\n", "\r\n", 3, 6},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FindCase& c = cases[i];
        EXPECT_EQ(FindText(c.text, c.sought, c.start), c.expected) << "case " << i;
    }
}

TEST(FindTextReverse, Table) {
    const FindCase cases[] = {
        {"abcabc", "bc", 7, 5},
        {"abcabc", "bc", 6, 2},     // occurrence at 5..6 is not within 1..5
        {"abcabc", "bc", 100, 5},
        {"abcabc", "a", 1, -1},
        {"abcabc", "a", 2, 1},
        {"abc", "", 4, -1},
        {"a\r\nb\r\nMark", "\r\n", 7, 5},
        {"a\r\nb\r\nMark", "\r\n", 5, 2},
        {kBracketTrail + "]", "]", 4, 3},
        {kBracketTrail, "]", 3, -1},
        {"]" + kZhong + kBracketTrail, "]", 10, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FindCase& c = cases[i];
        EXPECT_EQ(FindTextReverse(c.text, c.sought, c.start), c.expected) << "case " << i;
    }
    EXPECT_EQ(FindTextReverse("abcabc", "bc"), 5);
    EXPECT_EQ(FindTextReverse(kZhong + "x" + kZhong, kZhong), 4);
    EXPECT_EQ(FindTextReverse("", "x"), -1);
}

TEST(TextSlices, Table) {
    struct SliceCase {
        const char* op;
        std::string text;
        int a, b;
        std::string expected;
    };
    const SliceCase cases[] = {
        {"left", "abcdef", 2, 0, "ab"},     {"left", "abcdef", 0, 0, ""},
        {"left", "abcdef", -1, 0, ""},      {"left", "abcdef", 99, 0, "abcdef"},
        {"left", kZhong + "x", 1, 0, "\xD6"},  // plain bytes
        {"right", "abcdef", 2, 0, "ef"},    {"right", "abcdef", 0, 0, ""},
        {"right", "abcdef", -3, 0, ""},     {"right", "abcdef", 6, 0, "abcdef"},
        {"right", "abcdef", 7, 0, "abcdef"},
        {"mid", "abcdef", 2, 3, "bcd"},     {"mid", "abcdef", 5, 9, "ef"},
        {"mid", "abcdef", 0, 3, ""},        {"mid", "abcdef", 7, 1, ""},
        {"mid", "abcdef", 6, 1, "f"},       {"mid", "abcdef", 1, 0, ""},
        {"mid", "abcdef", 1, -2, ""},       {"mid", "", 1, 1, ""},
        {"mid", "[" + kZhong + "]", 2, 2, kZhong},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SliceCase& c = cases[i];
        std::string got = c.op == std::string("left")    ? TextLeft(c.text, c.a)
                          : c.op == std::string("right") ? TextRight(c.text, c.a)
                                                         : TextMid(c.text, c.a, c.b);
        EXPECT_EQ(got, c.expected) << "case " << i << " (" << c.op << ")";
    }
}

TEST(SplitText, Table) {
    struct SplitCase {
        std::string text, delimiter;
        std::vector<std::string> expected;
    };
    const SplitCase cases[] = {
        {"a|b", "|", {"a", "b"}},
        {"|a", "|", {"", "a"}},          // empty first piece counts
        {"a||b", "|", {"a", "", "b"}},   // empty piece between counts
        {"a|", "|", {"a"}},              // empty last piece does not
        {"a||", "|", {"a", ""}},
        {"|", "|", {""}},
        {"", "|", {}},
        {"abc", "|", {"abc"}},
        {"1||2|", "|", {"1", "", "2"}},
        {"\xC4\x7C|x", "|", {"\xC4\x7C", "x"}},  // "|" as a second byte does not split
        {"a\r\nb\r\n", "\r\n", {"a", "b"}},
        {kZhong + "," + kZhong, ",", {kZhong, kZhong}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SplitCase& c = cases[i];
        EXPECT_EQ(SplitText(c.text, c.delimiter), c.expected) << "case " << i;
    }
}

}  // namespace
}  // namespace pg
