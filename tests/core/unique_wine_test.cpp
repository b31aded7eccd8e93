// The owners of real system resources: each lets its resource go when it dies, and
// an owner of the "none" value lets nothing go. Wine counts neither handles nor GDI
// objects per process, so each resource is asked afterwards whether it still exists.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <ole2.h>
#include <wincrypt.h>

#include <string>

#include "platform/core/unique.h"

namespace pg {
namespace {

// GetHandleInformation succeeds only for a handle still open in this process. This shows whether
// an owner closed its handle.
bool HandleOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

TEST(Owners, KernelHandlesCloseWithTheirOwner) {
    // A manual-reset, unsignaled, unnamed event: a simple kernel handle to own.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(HandleOpen(event));
    {
        UniqueHandle owner(event);
        // After the move, owner is empty. The one close happens when moved leaves the scope.
        UniqueHandle moved = std::move(owner);
        EXPECT_TRUE(HandleOpen(event)) << "a move closes nothing";
    }
    EXPECT_FALSE(HandleOpen(event));

    // CreateFile's "none" is INVALID_HANDLE_VALUE, which as a NULL-invalid handle
    // would close the calling process's pseudo-handle.
    UniqueFile missing(CreateFileW(L"C:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The failed open returns INVALID_HANDLE_VALUE. UniqueFile treats that as none, so it tests
    // false and closes nothing.
    EXPECT_FALSE(missing);

    wchar_t folder[MAX_PATH], path[MAX_PATH];
    ASSERT_TRUE(GetTempPathW(MAX_PATH, folder));
    // With a unique value of 0, GetTempFileNameW creates the file. The CREATE_ALWAYS below then
    // overwrites it.
    ASSERT_TRUE(GetTempFileNameW(folder, L"pg", 0, path));
    {
        UniqueFile file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        // Share mode 0 makes a second open fail while the first handle is open, proving the owner
        // still holds it.
        EXPECT_EQ(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE)
            << "held without sharing";
    }
    // This open succeeds only because the first owner's destructor closed its handle.
    UniqueFile again(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(again) << "the first owner closed it";
    // The handle is closed before DeleteFileW; an open handle shared with no one would block the
    // delete.
    again.reset();
    DeleteFileW(path);

    WIN32_FIND_DATAW data;
    HANDLE raw_find = INVALID_HANDLE_VALUE;
    {
        // A search handle is checked by using it: FindNextFileW works while the owner lives and
        // fails with ERROR_INVALID_HANDLE afterwards.
        UniqueFind find(FindFirstFileW(L"C:\\windows\\*", &data));
        ASSERT_TRUE(find);
        raw_find = find.get();
        EXPECT_TRUE(FindNextFileW(raw_find, &data));
    }
    EXPECT_FALSE(FindNextFileW(raw_find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Owners, SocketsAndAddressListsGoBack) {
    WSADATA wsa;
    // Winsock 2.2 must be started before socket or GetAddrInfoW can be used.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET raw = INVALID_SOCKET;
    {
        UniqueSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        ASSERT_TRUE(s);
        // The raw value is kept so the socket can be probed after its owner dies.
        raw = s.get();
    }
    int type = 0, len = sizeof type;
    // getsockopt on a closed socket fails with WSAENOTSOCK, which shows the owner closed it.
    EXPECT_NE(getsockopt(raw, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len), 0);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_FALSE(UniqueSocket()) << "INVALID_SOCKET owns nothing";

    UniqueAddrInfo found;
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_NUMERICHOST;
    // put hands GetAddrInfoW the owner's out slot. AI_NUMERICHOST parses the literal address
    // without a name lookup.
    ASSERT_EQ(GetAddrInfoW(L"127.0.0.1", L"25", &hints, found.put()), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ai_family, AF_INET);
    WSACleanup();
}

TEST(Owners, GdiObjectsDcsAndSelectionsGoBack) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    ASSERT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    // The DC's initial pen is kept so the restore can be checked.
    HGDIOBJ original = GetCurrentObject(dc, OBJ_PEN);
    {
        UniqueMemoryDc owned_dc(dc);
        UniquePen owned_pen(pen);
        {
            // SelectInto selects the pen and returns an owner that selects the replaced object
            // back when it dies. The inner scope makes that happen before the pen and the DC are
            // deleted.
            UniqueSelection selected = SelectInto(dc, pen);
            ASSERT_TRUE(selected);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
        }
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), original) << "the replaced pen went back in";
        // A selection that fails gives an empty owner.
        EXPECT_FALSE(SelectInto(nullptr, pen)) << "nothing selected, nothing to restore";
    }
    // GetObjectType returns 0 once the pen and the DC have been deleted.
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_EQ(GetObjectType(dc), 0u);

    // With nullptr, TakeDc takes the screen DC. The held value is a struct whose dc field is that
    // DC.
    UniqueWindowDc screen = TakeDc(nullptr);
    EXPECT_TRUE(screen);
    EXPECT_EQ(GetDeviceCaps(screen.get().dc, TECHNOLOGY), DT_RASDISPLAY);
}

TEST(Owners, UserObjectsGoBack) {
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(IsMenu(menu));
    { UniqueMenu owner(menu); }
    EXPECT_FALSE(IsMenu(menu));

    // The masks are 32×32 at 1 bit per pixel, 4 bytes per row. An all-ones AND mask with a zero
    // XOR mask draws nothing.
    BYTE and_mask[32 * 4], xor_mask[32 * 4] = {};
    std::fill(std::begin(and_mask), std::end(and_mask), BYTE{0xFF});
    HCURSOR cursor = CreateCursor(GetModuleHandleW(nullptr), 0, 0, 32, 32, and_mask, xor_mask);
    ICONINFO info{};
    // GetIconInfo returns copies of the cursor's bitmaps, which the caller must delete. That is
    // what the next two lines do.
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    { UniqueCursor owner(cursor); }
    // GetIconInfo fails once the owner has destroyed the cursor.
    EXPECT_FALSE(GetIconInfo(cursor, &info));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    { UniqueKey owner(key); }
    // A query on the closed key returns ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_INVALID_HANDLE);
}

// A store closed with CERT_CLOSE_STORE_CHECK_FLAG says whether a context of it is
// still held somewhere.
TEST(Owners, CertificateContextsGoBackToTheirStore) {
    // An empty in-memory store.
    UniqueCertStore store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    ASSERT_TRUE(store);
    BYTE name[64];
    DWORD name_size = sizeof name;
    // Encodes "CN=pg" into name. name_size goes in as the buffer size and comes out as the encoded
    // length.
    ASSERT_TRUE(CertStrToNameW(X509_ASN_ENCODING, L"CN=pg", CERT_X500_NAME_STR, nullptr, name, &name_size, nullptr));
    CERT_NAME_BLOB subject{name_size, name};
    // The self-signed context lives outside the store, so it does not count toward the store's
    // open contexts.
    UniqueCertContext self_signed(
        CertCreateSelfSignCertificate(0, &subject, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(self_signed);
    {
        UniqueCertContext added;
        // The add hands back, through put, a new context in the store. That context must be freed
        // when added dies for the close check to pass.
        ASSERT_TRUE(CertAddCertificateContextToStore(store.get(), self_signed.get(), CERT_STORE_ADD_ALWAYS,
                                                     added.put()));
        ASSERT_TRUE(added);
    }
    // The store is released from its owner so it can be closed once, explicitly, with the check
    // flag.
    HCERTSTORE raw = store.release();
    EXPECT_TRUE(CertCloseStore(raw, CERT_CLOSE_STORE_CHECK_FLAG)) << "a context of the store was left";
}

}  // namespace
}  // namespace pg
