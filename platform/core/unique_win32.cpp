/*
 * Supplies the closers that the unique handle wrappers call, for kernel handles, find handles and
 * SSPI credentials, contexts and buffers. Every SSPI closer goes through SecurityInterface, which
 * prefers a table installed with ReplaceSecurityInterface and otherwise uses the system table
 * loaded once from secur32.dll. When neither table exists, the SSPI closers do nothing.
 */
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>
#include <sspi.h>

#include <atomic>

#include "platform/core/unique.h"

namespace pg {

void CloseKernelHandle(void* handle) noexcept { CloseHandle(handle); }
void CloseFindHandle(void* handle) noexcept { FindClose(handle); }

namespace {
std::atomic<const SecurityFunctionTableW*> g_replacement{nullptr};

const SecurityFunctionTableW* SystemSecurityInterface() {
    // This is a function-local static, so the load runs on the first call only, and a null result
    // from a failed load is kept for all later calls.
    static const SecurityFunctionTableW* const table = []() -> const SecurityFunctionTableW* {
        HMODULE module = LoadLibraryW(L"secur32.dll");
        if (!module) return nullptr;
        auto init = reinterpret_cast<INIT_SECURITY_INTERFACE_W>(
            reinterpret_cast<void*>(GetProcAddress(module, "InitSecurityInterfaceW")));
        return init ? init() : nullptr;
    }();
    return table;
}
}  // namespace

const SecurityFunctionTableW* SecurityInterface() {
    const SecurityFunctionTableW* replacement = g_replacement.load();
    return replacement ? replacement : SystemSecurityInterface();
}

const SecurityFunctionTableW* ReplaceSecurityInterface(const SecurityFunctionTableW* table) {
    // The previous table is returned so a caller can put it back later; passing null returns to
    // the system table.
    return g_replacement.exchange(table);
}

void FreeCredentials(CredHandle credentials) noexcept {
    if (const SecurityFunctionTableW* sspi = SecurityInterface()) sspi->FreeCredentialsHandle(&credentials);
}

void DeleteContext(CtxtHandle context) noexcept {
    if (const SecurityFunctionTableW* sspi = SecurityInterface()) sspi->DeleteSecurityContext(&context);
}

void FreeSecurityBuffer(void* buffer) noexcept {
    if (const SecurityFunctionTableW* sspi = SecurityInterface()) sspi->FreeContextBuffer(buffer);
}

}  // namespace pg
