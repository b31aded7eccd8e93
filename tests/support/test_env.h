// What a Windows test program under Wine learns from the harness: its environment
// variables (PG_BUILD_DIR, PG_TEST_TMP, PG_TEST_DOCS, PG_SMTP_DIR, ...), which hold
// Linux paths, and those paths as Windows reaches them (drive Z: is the Linux root).
// Linux file names are UTF-8 bytes: they are converted as such, never byte by byte.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

namespace pg::test {

// The variable's value; empty when it is not set.
inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A Linux path (UTF-8) as the Windows path Z:\...
inline std::wstring WindowsPath(const std::string& linux_path) {
    std::wstring wide;
    if (!linux_path.empty()) {
        const int n = MultiByteToWideChar(CP_UTF8, 0, linux_path.data(), static_cast<int>(linux_path.size()), nullptr, 0);
        wide.resize(static_cast<size_t>(n));
        MultiByteToWideChar(CP_UTF8, 0, linux_path.data(), static_cast<int>(linux_path.size()), wide.data(), n);
    }
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return L"Z:" + wide;
}

// The Linux path that the variable holds, as a Windows path; empty when it is not set.
inline std::wstring WindowsPathFromEnv(const char* name) {
    const std::string value = Env(name);
    return value.empty() ? std::wstring() : WindowsPath(value);
}

}  // namespace pg::test
