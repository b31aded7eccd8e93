/*
 * Converts between GBK and UTF-8 or UTF-16 with the Windows conversion calls, always going through
 * UTF-16; each conversion measures its output first, then fills a buffer of that size.
 */
#include "platform/core/encoding.h"

#include <windows.h>

namespace pg {

namespace {
constexpr UINT kGbk = 936;

std::wstring ToWide(UINT cp, std::string_view in) {
    // Empty input returns early, since a zero length makes the sizing call fail rather than report
    // zero.
    if (in.empty()) return {};
    int n = MultiByteToWideChar(cp, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, in.data(), static_cast<int>(in.size()), out.data(), n);
    return out;
}

}  // namespace

std::string ConvertFromWide(std::wstring_view in, unsigned cp) {
    if (in.empty()) return {};
    int n = WideCharToMultiByte(cp, 0, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring GbkToWide(std::string_view gbk) { return ToWide(kGbk, gbk); }
std::string WideToGbk(std::wstring_view wide) { return ConvertFromWide(wide, kGbk); }
std::string GbkToUtf8(std::string_view gbk) { return ConvertFromWide(ToWide(kGbk, gbk), CP_UTF8); }
std::string Utf8ToGbk(std::string_view utf8) { return ConvertFromWide(ToWide(CP_UTF8, utf8), kGbk); }

bool FitsGbk(std::wstring_view wide) {
    if (wide.empty()) return true;
    BOOL lossy = FALSE;
    WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    // Besides the flag, the text must come back unchanged from GBK, so a character that converts
    // to some other character also counts as not fitting.
    return !lossy && ToWide(kGbk, ConvertFromWide(wide, kGbk)) == wide;
}

}  // namespace pg
