/*
 * Stateless encoding helpers for an outgoing mail: padded base64, base64 cut into CR LF lines, RFC
 * 2047 B-encoded header words, line ends made CR LF, and dot-stuffing for DATA. EncodeHeaderWords
 * builds on Utf8Cut and Base64Encode, and DotStuff relies on the CR LF line ends that
 * NormalizeLineEnds produces.
 */
#include "mail/mime.h"

namespace pg {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Longest prefix of `s` of at most `n` bytes that ends on a UTF-8 character boundary.
size_t Utf8Cut(std::string_view s, size_t n) {
    if (n >= s.size()) return s.size();
    // Steps back over continuation bytes (10xxxxxx) so the cut lands before a lead byte: with n =
    // 39 and a three-byte character starting at 37, the cut moves to 37.
    size_t cut = n;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return cut == 0 ? n : cut;  // not UTF-8 after all: cut anywhere
}
}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Every started group of three bytes gives four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Packs three bytes into 24 bits; each 6-bit slice from the top picks one alphabet
        // character.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte gives two characters plus "==" ("M" becomes "TQ=="); two give three
        // characters plus "=".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Lines(std::string_view bytes, size_t line_length) {
    const std::string all = Base64Encode(bytes);
    std::string out;
    // Every line, the short last one included, ends in CR LF; empty input gives the empty text.
    for (size_t pos = 0; pos < all.size(); pos += line_length) {
        out.append(all, pos, line_length);
        out += "\r\n";
    }
    return out;
}

std::string EncodeHeaderWords(std::string_view utf8) {
    // 39 bytes give 52 base64 characters: a 64-character word, so "Subject: " plus
    // the first word stays within 78 characters.
    constexpr size_t kChunk = 39;
    // An empty text gives no word at all rather than an empty encoded word.
    if (utf8.empty()) return {};
    std::string out;
    while (!utf8.empty()) {
        size_t n = Utf8Cut(utf8, kChunk);
        // Each word after the first starts a folded continuation line.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?";
        out += Base64Encode(utf8.substr(0, n));
        out += "?=";
        utf8.remove_prefix(n);
    }
    return out;
}

std::string NormalizeLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            // CR LF is taken as one pair so it is not turned into two line ends.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string DotStuff(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    bool line_start = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (line_start && text[i] == '.') out += '.';
        out += text[i];
        // A line starts only after a full CR LF; a lone LF does not count, which is why CR LF
        // input is expected.
        line_start = text[i] == '\n' && i > 0 && text[i - 1] == '\r';
    }
    return out;
}

}  // namespace pg
