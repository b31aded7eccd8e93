/*
 * Converts GBK texts to UTF-16 for ShellExecuteW, and ties a COM apartment to an object's
 * lifetime, uninitialising only when initialisation succeeded.
 */
#include "platform/shell/shell.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/core/encoding.h"

namespace pg::platform {

bool OpenWithShell(std::string_view file, std::string_view directory) {
    const std::wstring wide_file = GbkToWide(file);
    const std::wstring wide_directory = GbkToWide(directory);
    const HINSTANCE r = ShellExecuteW(nullptr, nullptr, wide_file.c_str(), nullptr, wide_directory.c_str(),
                                      SW_SHOWNORMAL);
    // ShellExecuteW reports success as a value above 32; 32 or below is an error code.
    return reinterpret_cast<INT_PTR>(r) > 32;
}

ComApartment::ComApartment() {
    // S_FALSE (already initialised alike) also takes a reference to give back.
    initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

ComApartment::~ComApartment() {
    // Each successful CoInitializeEx, S_FALSE included, is balanced by exactly one CoUninitialize.
    if (initialised_) CoUninitialize();
}

}  // namespace pg::platform
