// Byte-exact comparison of texts for tests, with failure messages that show both
// texts printably (both trees).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace pg::test {

// Printable form of bytes for failure messages; long texts show their length and both ends.
inline std::string Shown(const std::string& bytes) {
    if (bytes.size() > 200)
        return Shown(bytes.substr(0, 80)) + "...(" + std::to_string(bytes.size()) + " bytes)..." +
               Shown(bytes.substr(bytes.size() - 80));
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Byte-exact comparison whose failure message shows both texts printably.
inline ::testing::AssertionResult SameBytes(const char* actual_expr, const char* expected_expr,
                                            const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual_expr << " is \"" << Shown(actual) << "\"\n"
                                         << expected_expr << " is \"" << Shown(expected) << "\"";
}

}  // namespace pg::test
