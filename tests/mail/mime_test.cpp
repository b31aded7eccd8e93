/*
 * Tests the mail-encoding helpers. Base64Encode is checked against fixed vectors. Base64Lines is
 * checked for line length and for a round trip through the test decoder. EncodeHeaderWords must
 * split text into encoded words that each decode to whole characters and join back to the input.
 * NormalizeLineEnds is checked followed by DotStuff. Each table-driven loop streams the failing
 * index or size into its expectation.
 */
#include "mail/mime.h"

#include "fake_smtp_server.h"

#include <gtest/gtest.h>

namespace pg {
namespace {

TEST(Base64, KnownVectors) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x00", "//4A"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The last row holds an embedded NUL, which the const char* in the table would cut short,
        // so its input is built with an explicit length of three.
        std::string in = i + 1 == std::size(cases) ? std::string("\xff\xfe\x00", 3) : cases[i].in;
        EXPECT_EQ(Base64Encode(in), cases[i].out) << "case " << i;
    }
}

TEST(Base64, LinesAreAtMost76AndDecodeBack) {
    // 57 input bytes encode to exactly 76 characters, so 56, 57 and 58 fall just under, on and
    // just over one full line. Size 0 must give an empty string, because the loop then finds no
    // line at all.
    for (size_t size : {0u, 1u, 56u, 57u, 58u, 1000u}) {
        std::string data;
        // The product i * 7 is truncated to char, which spreads the data over every byte value,
        // including those above 0x7F.
        for (size_t i = 0; i < size; ++i) data += static_cast<char>(i * 7);
        std::string lines = Base64Lines(data);
        size_t pos = 0;
        while (pos < lines.size()) {
            size_t end = lines.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos) << "size " << size;
            EXPECT_LE(end - pos, 76u) << "size " << size;
            // A zero-length line would mean a stray CR LF, for example one appended after a final
            // full line.
            EXPECT_GT(end - pos, 0u) << "size " << size;
            pos = end + 2;
        }
        EXPECT_EQ(test::Base64Decode(lines), data) << "size " << size;
    }
}

// Splits "=?UTF-8?B?...?=\r\n =?UTF-8?B?...?=" into its words.
std::vector<std::string> Words(const std::string& encoded) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < encoded.size()) {
        size_t end = encoded.find("\r\n ", pos);
        if (end == std::string::npos) end = encoded.size();
        out.push_back(encoded.substr(pos, end - pos));
        // Adding 3 skips the CR LF and space that fold the header. On the last word, end is the
        // string's size, so pos moves past it and the loop stops.
        pos = end + 3;
    }
    return out;
}

TEST(HeaderWords, EachWordIsShortAndWholeUtf8) {
    const std::string cases[] = {
        "x",
        "[\xe8\xbf\x9b\xe7\xa8\x8b\xe5\xae\x88\xe6\x8a\xa4]\xe5\xbc\x82\xe5\xb8\xb8\xe9\x80\x9a\xe7\x9f\xa5",
        std::string(200, 'a'),
        // 60 three-byte characters: cuts must fall between them.
        [] { std::string s; for (int i = 0; i < 60; ++i) s += "\xe4\xb8\xad"; return s; }(),
        "a\r\nBcc: evil@example.com",
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string joined;
        for (const std::string& w : Words(EncodeHeaderWords(cases[i]))) {
            ASSERT_EQ(w.compare(0, 10, "=?UTF-8?B?"), 0) << "case " << i;
            ASSERT_EQ(w.compare(w.size() - 2, 2, "?="), 0) << "case " << i;
            // With the 10-byte prefix and the 2-byte suffix, a 75-byte word holds at most 63
            // base64 characters, which rounds down to 60, or 45 bytes of text.
            EXPECT_LE(w.size(), 75u) << "case " << i;
            std::string piece = test::Base64Decode(w.substr(10, w.size() - 12));
            // A word never starts with a continuation byte.
            if (!piece.empty()) {
                // Masking with 0xC0 and comparing with 0x80 detects a byte of the form 10xxxxxx,
                // that is a UTF-8 continuation byte.
                EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80u) << "case " << i;
            }
            joined += piece;
        }
        EXPECT_EQ(joined, cases[i]) << "case " << i;
    }
    // Empty input yields no encoded word at all, not an empty one.
    EXPECT_EQ(EncodeHeaderWords(""), "");
}

TEST(LineEnds, NormalizedToCrLfAndDotStuffed) {
    const struct {
        const char* in;
        const char* normalized;
        const char* stuffed;
    } cases[] = {
        {"a\nb", "a\r\nb", "a\r\nb"},
        {"a\rb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"\n\n", "\r\n\r\n", "\r\n\r\n"},
        {".a\n..b\nc.d\n.", ".a\r\n..b\r\nc.d\r\n.", "..a\r\n...b\r\nc.d\r\n.."},
        {"x\r\r\ny", "x\r\n\r\ny", "x\r\n\r\ny"},
        {"", "", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // DotStuff gets the normalized text because it only treats CR LF as a line start. For
        // example, ".a\n" first becomes ".a\r\n" and then "..a\r\n".
        std::string n = NormalizeLineEnds(cases[i].in);
        EXPECT_EQ(n, cases[i].normalized) << "case " << i;
        EXPECT_EQ(DotStuff(n), cases[i].stuffed) << "case " << i;
    }
    // A lone LF is not a line start for stuffing (only CR LF is).
    EXPECT_EQ(DotStuff("a\n.b"), "a\n.b");
}

}  // namespace
}  // namespace pg
