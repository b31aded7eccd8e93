// Move-only owners of the system's resources, in the manner of WIL's unique_any: one
// template over the value, the function that lets it go and the function that
// gives the value meaning "none". An owner is never copied (a copy would close
// twice), only moved, and lets go of what it holds when it dies or takes another.
//
// The header includes no system header itself, so headers above platform/ can hold
// kernel handles (void*) without windows.h. The kinds whose types a system header
// brings show up when that header was included first: windows.h (GDI, windows,
// registry, local memory), wincrypt.h (certificates), ws2tcpip.h (sockets, address
// lists), ole2.h (drag and drop), sspi.h (the security provider's handles and
// buffers). Hence one guard per section instead of #pragma once: a file may include
// this header again after another system header.

#ifndef PG_PLATFORM_CORE_UNIQUE_H
#define PG_PLATFORM_CORE_UNIQUE_H

#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace pg {

namespace unique_detail {
template <class T>
constexpr T Zero() noexcept {
    return T{};
}

// Plain values compare with ==; a C struct without one (an SSPI handle) by its bytes.
template <class T>
bool Same(const T& a, const T& b) noexcept {
    if constexpr (requires { { a == b } -> std::convertible_to<bool>; }) {
        return a == b;
    } else {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}
}  // namespace unique_detail

// Owns a `T`: `Close(value)` lets it go; `Invalid()` is the value that owns nothing.
template <class T, auto Close, auto Invalid = &unique_detail::Zero<T>>
class UniqueAny {
public:
    UniqueAny() noexcept : value_(Invalid()) {}
    explicit UniqueAny(T value) noexcept : value_(value) {}
    UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    ~UniqueAny() { reset(); }

    T get() const noexcept { return value_; }
    bool valid() const noexcept { return !unique_detail::Same(value_, Invalid()); }
    explicit operator bool() const noexcept { return valid(); }

    // Lets go of what it holds, then owns `value`.
    void reset(T value = Invalid()) noexcept {
        T old = std::exchange(value_, value);
        if (!unique_detail::Same(old, Invalid())) Close(old);
    }
    // Hands the value over without letting it go: the caller owns it now.
    [[nodiscard]] T release() noexcept { return std::exchange(value_, Invalid()); }
    // For a call that gives a new value through a pointer: lets go of the old one
    // first. Used instead of an overloaded &, which would hide the owner's address.
    T* put() noexcept {
        reset();
        return &value_;
    }
    // The held value's own address, for a call that takes it by pointer and keeps it
    // (an SSPI context handle given to each step of a handshake).
    T* addressof() noexcept { return &value_; }
    void** put_void() noexcept
        requires std::is_pointer_v<T>
    {
        return reinterpret_cast<void**>(put());
    }
    T operator->() const noexcept
        requires std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>
    {
        return value_;
    }

private:
    T value_;
};

// A COM interface pointer: one reference, given back with Release.
template <class T>
void ReleaseInterface(T* object) noexcept {
    object->Release();
}
template <class T>
using ComPtr = UniqueAny<T*, &ReleaseInterface<T>>;

// Kernel handles as the plain pointers they are (HANDLE is void*). Two conventions
// for "none": NULL (OpenProcess, CreateThread, CreateEvent, CreateWaitableTimer) and
// INVALID_HANDLE_VALUE (CreateFile, FindFirstFile, CreateToolhelp32Snapshot).
void CloseKernelHandle(void* handle) noexcept;
void CloseFindHandle(void* handle) noexcept;
inline void* InvalidHandleValue() noexcept { return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)); }
using UniqueHandle = UniqueAny<void*, &CloseKernelHandle>;
using UniqueFile = UniqueAny<void*, &CloseKernelHandle, &InvalidHandleValue>;
using UniqueFind = UniqueAny<void*, &CloseFindHandle, &InvalidHandleValue>;

}  // namespace pg

#endif  // PG_PLATFORM_CORE_UNIQUE_H

// ---- windows.h: GDI objects, device contexts, cursors, icons, menus, registry keys, local memory
#if defined(_WINDOWS_) && !defined(PG_PLATFORM_CORE_UNIQUE_WINDOWS)
#define PG_PLATFORM_CORE_UNIQUE_WINDOWS
namespace pg {

template <class H>
using UniqueGdiObject = UniqueAny<H, &DeleteObject>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniqueFont = UniqueGdiObject<HFONT>;
using UniquePen = UniqueGdiObject<HPEN>;
using UniqueMemoryDc = UniqueAny<HDC, &DeleteDC>;  // CreateCompatibleDC
using UniqueCursor = UniqueAny<HCURSOR, &DestroyCursor>;
using UniqueIcon = UniqueAny<HICON, &DestroyIcon>;
using UniqueMenu = UniqueAny<HMENU, &DestroyMenu>;
using UniqueKey = UniqueAny<HKEY, &RegCloseKey>;

// A DC of GetDC or GetWindowDC goes back to its window.
struct WindowDc {
    HWND window = nullptr;
    HDC dc = nullptr;
    bool operator==(const WindowDc& other) const { return dc == other.dc; }
};
inline void ReleaseWindowDc(WindowDc taken) noexcept { ReleaseDC(taken.window, taken.dc); }
using UniqueWindowDc = UniqueAny<WindowDc, &ReleaseWindowDc>;
inline UniqueWindowDc TakeDc(HWND window) noexcept { return UniqueWindowDc({window, GetDC(window)}); }
inline UniqueWindowDc TakeWindowDc(HWND window) noexcept { return UniqueWindowDc({window, GetWindowDC(window)}); }

// An object selected into a DC: the one it replaced goes back in.
struct Selection {
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    bool operator==(const Selection& other) const { return previous == other.previous; }
};
inline void RestoreSelection(Selection selection) noexcept { SelectObject(selection.dc, selection.previous); }
using UniqueSelection = UniqueAny<Selection, &RestoreSelection>;
inline UniqueSelection SelectInto(HDC dc, HGDIOBJ object) noexcept {
    HGDIOBJ previous = dc && object ? SelectObject(dc, object) : nullptr;
    return previous && previous != HGDI_ERROR ? UniqueSelection({dc, previous}) : UniqueSelection();
}

// LocalAlloc'ed memory that a call handed out (CryptDecodeObjectEx, CryptProtectData).
template <class T>
void FreeLocal(T* memory) noexcept {
    LocalFree(memory);
}
template <class T>
using UniqueLocal = UniqueAny<T*, &FreeLocal<T>>;

}  // namespace pg
#endif

// ---- wincrypt.h: certificates, stores, chains and chain engines
#if defined(__WINCRYPT_H__) && !defined(PG_PLATFORM_CORE_UNIQUE_WINCRYPT)
#define PG_PLATFORM_CORE_UNIQUE_WINCRYPT
namespace pg {

inline void CloseCertStore(HCERTSTORE store) noexcept { CertCloseStore(store, 0); }
using UniqueCertContext = UniqueAny<PCCERT_CONTEXT, &CertFreeCertificateContext>;
using UniqueCertStore = UniqueAny<HCERTSTORE, &CloseCertStore>;
using UniqueCertChain = UniqueAny<PCCERT_CHAIN_CONTEXT, &CertFreeCertificateChain>;
using UniqueChainEngine = UniqueAny<HCERTCHAINENGINE, &CertFreeCertificateChainEngine>;

}  // namespace pg
#endif

// ---- ws2tcpip.h: sockets and the address lists of GetAddrInfoW
#if defined(_WS2TCPIP_H_) && !defined(PG_PLATFORM_CORE_UNIQUE_WS2TCPIP)
#define PG_PLATFORM_CORE_UNIQUE_WS2TCPIP
namespace pg {

inline SOCKET NoSocket() noexcept { return INVALID_SOCKET; }
using UniqueSocket = UniqueAny<SOCKET, &closesocket, &NoSocket>;
using UniqueAddrInfo = UniqueAny<ADDRINFOW*, &FreeAddrInfoW>;

}  // namespace pg
#endif

// ---- ole2.h: a window's drop target registration (RevokeDragDrop lets OLE's reference go)
#if defined(_OLE2_H_) && !defined(PG_PLATFORM_CORE_UNIQUE_OLE2)
#define PG_PLATFORM_CORE_UNIQUE_OLE2
namespace pg {

inline void RevokeDropTarget(HWND window) noexcept { RevokeDragDrop(window); }
using UniqueDropRegistration = UniqueAny<HWND, &RevokeDropTarget>;

}  // namespace pg
#endif

// ---- sspi.h: credentials, security contexts and the buffers the provider allocates
#if defined(__SSPI_H__) && !defined(PG_PLATFORM_CORE_UNIQUE_SSPI)
#define PG_PLATFORM_CORE_UNIQUE_SSPI
namespace pg {

// The provider's function table. secur32 is loaded on first use, not linked: linking
// would load it (and under Wine its Kerberos and NTLM providers) at every start,
// though most runs never open a mail session. Null when it cannot be loaded.
const SecurityFunctionTableW* SecurityInterface();
// Puts `table` in the system provider's place (a test's scripted provider; null
// gives the system's back) and returns the one it replaces.
const SecurityFunctionTableW* ReplaceSecurityInterface(const SecurityFunctionTableW* table);

void FreeCredentials(CredHandle credentials) noexcept;
void DeleteContext(CtxtHandle context) noexcept;
void FreeSecurityBuffer(void* buffer) noexcept;
inline SecHandle NoSecHandle() noexcept {
    SecHandle none;
    SecInvalidateHandle(&none);
    return none;
}
using UniqueCredentials = UniqueAny<CredHandle, &FreeCredentials, &NoSecHandle>;
using UniqueSecurityContext = UniqueAny<CtxtHandle, &DeleteContext, &NoSecHandle>;
using UniqueSecurityBuffer = UniqueAny<void*, &FreeSecurityBuffer>;

}  // namespace pg
#endif
