// Text operations against a plain reference: every result must be what a slow,
// obvious walk over the characters gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "text/gbk.h"
#include "text/text.h"

namespace {

// 0-based indexes where characters begin (a lead byte takes the next one).
std::vector<bool> Boundaries(const std::string& t) {
    std::vector<bool> b(t.size() + 1, false);
    for (size_t i = 0; i < t.size();) {
        b[i] = true;
        i += (pg::gbk::IsLeadByte(t[i]) && i + 1 < t.size()) ? 2 : 1;
    }
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int start = in.ConsumeIntegralInRange<int>(-2, 70);
    const int count = in.ConsumeIntegralInRange<int>(-2, 70);
    const std::string sought = in.ConsumeRandomLengthString(4);
    const std::string text = in.ConsumeRemainingBytesAsString();
    const std::vector<bool> at = Boundaries(text);
    const int len = static_cast<int>(text.size());

    // FindText: the first match at a character start at or after `start`.
    int expected = -1;
    for (int i = std::max(start, 1) - 1; i < len && !sought.empty(); ++i)
        if (at[i] && text.compare(i, sought.size(), sought) == 0) {
            expected = i + 1;
            break;
        }
    if (sought.empty() && start <= len) {
        int i = std::max(start, 1) - 1;
        while (i < len && !at[i]) ++i;
        expected = i < len ? i + 1 : -1;
    }
    Check(pg::FindText(text, sought, start) == expected);

    // FindTextReverse: the last match wholly within bytes 1 .. start-1.
    expected = -1;
    for (int i = 0; i < len && !sought.empty(); ++i)
        if (at[i] && i + static_cast<int>(sought.size()) <= start - 1 && text.compare(i, sought.size(), sought) == 0)
            expected = i + 1;
    Check(pg::FindTextReverse(text, sought, start) == expected);

    // Slices count plain bytes.
    const std::string left = pg::TextLeft(text, count), right = pg::TextRight(text, count);
    const std::string mid = pg::TextMid(text, start, count);
    Check(left == (count <= 0 ? "" : text.substr(0, count)));
    Check(right == (count <= 0 ? "" : text.substr(count >= len ? 0 : len - count)));
    Check(mid == ((start < 1 || start > len || count <= 0) ? "" : text.substr(start - 1, count)));

    // SplitText: joining the pieces gives the text back (less one final delimiter).
    if (!sought.empty()) {
        std::vector<std::string> pieces = pg::SplitText(text, sought);
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i) joined += sought;
            joined += pieces[i];
        }
        Check(joined == text || joined + sought == text);
        Check(text.empty() == pieces.empty());
    }
    return 0;
}
