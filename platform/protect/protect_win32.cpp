/*
 * Wraps the system's CryptProtectData and CryptUnprotectData for the current user with every
 * prompt forbidden; Take turns either call's output blob into a string, wipes the blob and
 * releases it.
 */
#include "platform/protect/protect.h"

#include <windows.h>
#include <wincrypt.h>

#include "platform/core/unique.h"

namespace pg {

namespace {
std::optional<std::string> Take(BOOL ok, DATA_BLOB& out) {
    if (!ok) return std::nullopt;
    // owned takes the output buffer the call allocated, so it is released on return.
    UniqueLocal<BYTE> owned(out.pbData);
    std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // Wiped before release because after unprotecting it holds the plain secret; only the copy in
    // bytes survives.
    SecureZeroMemory(out.pbData, out.cbData);
    return bytes;
}
}  // namespace

std::optional<std::string> ProtectForUser(std::string_view secret) {
    DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
    DATA_BLOB out{};
    return Take(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out), out);
}

std::optional<std::string> UnprotectForUser(std::string_view blob) {
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
    DATA_BLOB out{};
    return Take(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out), out);
}

}  // namespace pg
