// The fragment rule of the window search.
#include "monitor/fragment.h"

#include <gtest/gtest.h>

#include <vector>

namespace pg {
namespace {

struct Case {
    const char* text;
    const char* fragment;
    bool found;
};

TEST(FragmentFound, ByteForByteAndWholeCharacters) {
    const std::vector<Case> cases = {
        {"Notepad", "Notepad", true},
        {"notepad", "Notepad", false},  // letter case counts
        {"MyNotepadWnd", "pad", true},
        {"abc", "", true},  // empty fragment: any non-empty text
        {"", "", false},    // ...but not the empty one
        {"", "a", false},
        {"ab", "abc", false},
        {"记事本", "事", true},
        // "记事" is BC C7 CA C2: the bytes C7 CA straddle two characters.
        {"\xBC\xC7\xCA\xC2", "\xC7\xCA", false},
        {"\xBC\xC7\xCA\xC2", "\xCA\xC2", true},
        {"a\xB4\xED" "b", "\xED" "b", false},
        {"错误", "错误", true},
        // 0x80 (the euro sign under code page 936) stands alone: a title "€5 报价".
        {"\x80" "5 \xB1\xA8\xBC\xDB", "5 \xB1\xA8\xBC\xDB", true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(FragmentFound(cases[i].text, cases[i].fragment), cases[i].found)
            << "case " << i << ": [" << cases[i].text << "] / [" << cases[i].fragment << "]";
    }
}

}  // namespace
}  // namespace pg
