// Conversions between the system's GBK texts (code page 936) and other encodings.
// Always code page 936, whatever the ANSI code page of the machine is.
#pragma once

#include <string>
#include <string_view>

namespace pg {

// GBK <-> UTF-8. Bytes that are not valid GBK become U+FFFD; characters that GBK
// cannot hold become "?".
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

#ifdef _WIN32
// GBK <-> UTF-16, for the W calls.
std::wstring GbkToWide(std::string_view gbk);
std::string WideToGbk(std::wstring_view wide);
// UTF-16 -> any code page (WideCharToMultiByte, default character for what it
// cannot hold).
std::string ConvertFromWide(std::wstring_view wide, unsigned code_page);
// True when every character of the text survives the round trip through GBK.
bool FitsGbk(std::wstring_view wide);
#endif

}  // namespace pg
