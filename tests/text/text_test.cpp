#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>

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
        {"abc", "c", 3, 3},                     // start on the last byte
        {"abc", "abc", 1, 1},
        {"abc", "a", INT_MIN, 1},
        {"abc", "a", INT_MAX, -1},
        {"abc", "", 0, 1},                      // empty sought from below 1
        {"abc", "", 2, 2},
        {"abc", "", INT_MAX, -1},
        {kZhong, "", 2, -1},                    // no character begins after the start
        {kZhong + "a", "", 2, 3},
        {kZhong + kZhong, "\xD0", 1, -1},       // a second byte alone is never found
        {kZhong + "\xD0", "\xD0", 1, 3},
        {"\xD6" + kZhong, kZhong, 1, -1},       // D6 D6 is one character, D0 the next
        {"\x81" "\x81" "\x81", "\x81", 2, 3},  // start inside: the lone lead byte at 3
        {"a" + kZhong + "a", "a", 3, 4},
        {kBracketTrail + "[1]", "[1]", 1, 3},
        {"[\x80]", "]", 1, 3},                 // 0x80 and 0xFF stand alone: what follows
        {"\xFF\x80]", "]", 2, 3},              // them is a character of its own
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
        {"abcabc", "a", 0, -1},     // start below 1: nothing lies before it
        {"abcabc", "a", -5, -1},
        {"abcabc", "a", INT_MIN, -1},
        {"abcabc", "abc", 4, 1},    // ends exactly at start - 1
        {"abcabc", "abc", INT_MAX, 4},
        {"", "a", 5, -1},
        {"ab" + kZhong, kZhong, 4, -1},     // must lie wholly before the start
        {"ab" + kZhong, kZhong, 5, 3},
        {kZhong + "\xD6", "\xD0\xD6", 9, -1},  // would begin on a second byte
        {"\r\n" + kZhong + "\r\nMark", "\r\n", 7, 5},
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
        {"mid", "[" + kZhong + "]", 3, 1, "\xD0"},   // plain bytes, even mid-character
        {"mid", "abcdef", 2, INT_MAX, "bcdef"},
        {"mid", "abcdef", INT_MAX, 1, ""},
        {"mid", "abcdef", INT_MIN, 1, ""},
        {"mid", "abcdef", -1, 3, ""},
        {"mid", "[]", 2, 0, ""},                       // an empty header name
        {"left", "", 3, 0, ""},                        {"right", "", 3, 0, ""},
        {"left", "abc", INT_MAX, 0, "abc"},            {"right", "abc", INT_MAX, 0, "abc"},
        {"left", "abc", INT_MIN, 0, ""},               {"right", "abc", INT_MIN, 0, ""},
        {"right", kZhong + "x", 2, 0, "\xD0x"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SliceCase& c = cases[i];
        std::string got = c.op == std::string("left")    ? TextLeft(c.text, c.a)
                          : c.op == std::string("right") ? TextRight(c.text, c.a)
                                                         : TextMid(c.text, c.a, c.b);
        EXPECT_EQ(got, c.expected) << "case " << i << " (" << c.op << ")";
    }
}

TEST(LastCharacter, Table) {
    const struct {
        std::string text, expected;
    } cases[] = {
        {"", ""},
        {"a", "a"},
        {"C:\\", "\\"},
        {"D:\\" + kZhong, kZhong},
        {"D:\\\x9C\x5C", "\x9C\x5C"},         // 0x5C as a second byte: no backslash
        {"D:\\\x9C\x5C\\", "\\"},
        {"\x9C\x5C\x5C", "\x5C"},               // a backslash after the character
        {"ab\xD6", "\xD6"},                      // a lead byte cut off at the end stands alone
        {kZhong + "\xD6", "\xD6"},
        {"D:\\a\x80\\", "\\"},                  // 0x80 stands alone: a backslash after it is one
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(LastCharacter(cases[i].text), cases[i].expected) << "case " << i;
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
        {"||", "|", {"", ""}},                   // only the last empty piece goes
        {"|||a", "|", {"", "", "", "a"}},
        {"a", "abc", {"a"}},                     // delimiter longer than the text
        {"aaa", "aa", {"", "a"}},
        {kZhong + "x", "\xD0", {kZhong + "x"}},  // a second byte never splits
        {"a|\xD6", "|", {"a", "\xD6"}},          // a cut-off lead byte stays a piece
        {"\xD6|", "|", {"\xD6|"}},               // the lead byte takes the "|" with it
        {"a\xC4\x7C|b", "\x7C", {"a\xC4\x7C", "b"}},
        {kZhong + kZhong, kZhong, {"", ""}},
        {"\x80|\xFF|a", "|", {"\x80", "\xFF", "a"}},  // 0x80 and 0xFF stand alone
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SplitCase& c = cases[i];
        EXPECT_EQ(SplitText(c.text, c.delimiter), c.expected) << "case " << i;
    }
}

}  // namespace
}  // namespace pg
