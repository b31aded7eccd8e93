// Byte-level encodings of an outgoing mail: base64, RFC 2047 header words, line
// ends and SMTP dot-stuffing. All portable; texts here are UTF-8 or ASCII.
#pragma once

#include <string>
#include <string_view>

namespace pg {

std::string Base64Encode(std::string_view bytes);

// Base64 split into CR LF terminated lines of at most `line_length` characters.
std::string Base64Lines(std::string_view bytes, size_t line_length = 76);

// "=?UTF-8?B?...?=" words, each at most 75 characters and never splitting a
// UTF-8 sequence, joined by CR LF + space (header folding).
std::string EncodeHeaderWords(std::string_view utf8);

// Every line end (CR LF, lone LF, lone CR) becomes CR LF.
std::string NormalizeLineEnds(std::string_view text);

// Doubles a "." that begins a line, for the DATA phase. Expects CR LF line ends.
std::string DotStuff(std::string_view text);

}  // namespace pg
