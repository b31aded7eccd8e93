// The guardian's exe carries its manifest, icon group, envelope picture and version.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui_driver.h"

namespace pg::test {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading as a data file maps the exe's resources without running its code. A null handle
        // stops SetUp here, and every test below reads through this handle.
        exe = LoadLibraryExW(GuardianExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(exe, nullptr);
    }
    void TearDown() override { FreeLibrary(exe); }

    // Returns the raw bytes of one resource, or an empty string when no resource has that name and
    // type, so callers treat empty as "not found". The length comes from SizeofResource, so bytes
    // are copied in full even when they contain NULs.
    std::string Resource(const wchar_t* name, const wchar_t* type) {
        HRSRC r = FindResourceW(exe, name, type);
        if (!r) return {};
        HGLOBAL g = LoadResource(exe, r);
        return std::string(static_cast<const char*>(LockResource(g)), SizeofResource(exe, r));
    }

    // Set in SetUp and released in TearDown, so each test gets its own mapping of the exe.
    HMODULE exe = nullptr;
};

TEST_F(ResourcesTest, ManifestAsksForAdministratorAndCommonControls6) {
    // Type 24 is RT_MANIFEST. The check is a plain substring search, so quoting and spacing must
    // match exactly: an attribute written with single quotes would not be found.
    std::string m = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(m.empty());
    // Each fragment is searched on its own, so the fragments may appear in any order; the streamed
    // fragment names the one that is missing.
    for (const char* part : {"level=\"requireAdministrator\"", "uiAccess=\"false\"",
                             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "processorArchitecture=\"x86\""})
        EXPECT_NE(m.find(part), std::string::npos) << part;
}

TEST_F(ResourcesTest, IconGroupHoldsThreeSizesAtThreeDepths) {
    std::string group = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    // The group starts with a 6-byte header, and its count sits at offset 4; fewer than 6 bytes
    // leaves no count to read.
    ASSERT_GE(group.size(), 6u);
    // Reads a little-endian 16-bit value at a byte offset.
    auto u16 = [&](size_t at) { return static_cast<unsigned char>(group[at]) | static_cast<unsigned char>(group[at + 1]) << 8; };
    int count = u16(4);
    std::set<std::pair<int, int>> got;
    for (int i = 0; i < count; ++i) {
        // Entries follow the header at 14 bytes each; for example, entry 2 starts at 6 + 28 = 34.
        size_t e = 6 + 14 * static_cast<size_t>(i);  // GRPICONDIRENTRY
        int size = static_cast<unsigned char>(group[e]);
        // A width byte of 0 means 256. Offset 6 in an entry is the bit count. Because the pairs go
        // into a set, order does not matter and duplicate entries collapse into one.
        got.insert({size == 0 ? 256 : size, u16(e + 6)});
    }
    std::set<std::pair<int, int>> expected;
    // The expected set holds nine pairs: sizes 32, 24 and 16, each at 4, 8 and 32 bits. An extra
    // size or depth in the group makes the sets unequal.
    for (int size : {32, 24, 16})
        for (int bpp : {4, 8, 32}) expected.insert({size, bpp});
    EXPECT_EQ(got, expected);
}

TEST_F(ResourcesTest, EnvelopeIsA512PngWithAlpha) {
    std::string png = Resource(L"ENVELOPE", MAKEINTRESOURCEW(10));
    // The 8-byte signature, the 4-byte chunk length, the 4-byte IHDR type, 13 data bytes and a
    // 4-byte CRC make 33 bytes; the checks below read up to byte 25.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG stores its integers big-endian.
    auto be32 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<unsigned char>(png[at + 1]) << 16 | static_cast<unsigned char>(png[at + 2]) << 8 |
               static_cast<unsigned char>(png[at + 3]);
    };
    // IHDR data starts at 16 (8 + 4 + 4): width is at 16..19 and height at 20..23.
    EXPECT_EQ(be32(16), 512u);
    EXPECT_EQ(be32(20), 512u);
    // Byte 24 is the bit depth and byte 25 is the colour type; 6 is truecolour with alpha.
    EXPECT_EQ(png[25], 6) << "RGBA";
}

TEST_F(ResourcesTest, FinderCursorIsA32BitRingAndCrossWithItsHotSpotAtTheCorner) {
    std::string cur = Resource(L"FINDER", MAKEINTRESOURCEW(10));
    // This is the smallest size that holds one image: a 6-byte header plus one 16-byte entry, a
    // 40-byte info header, 32×32 pixels of 4 bytes (4096), and 32 rows of a 4-byte 1-bit mask
    // (128), 4286 bytes in all.
    ASSERT_GE(cur.size(), 22u + 40u + 32u * 32u * 4u + 32u * 4u);
    auto u8 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(cur[at])); };
    auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // A type of 2 at offset 2 marks a cursor; an icon file has 1.
    EXPECT_EQ(u16(2), 2u) << "a cursor file";
    ASSERT_EQ(u16(4), 1u) << "one image";
    EXPECT_EQ(u8(6), 32u);
    EXPECT_EQ(u8(7), 32u);
    // In a cursor entry, the two words that an icon uses for planes and bit count hold the hot
    // spot, at offsets 10 and 12.
    EXPECT_EQ(u16(10), 0u) << "hot spot x";
    EXPECT_EQ(u16(12), 0u) << "hot spot y";
    const size_t dib = u32(18);
    // The entry's image offset is at 18. With a single entry, the image must begin right after the
    // 22-byte header.
    ASSERT_EQ(dib, 22u);
    EXPECT_EQ(u32(dib), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(u32(dib + 4), 32u);
    // A cursor's bitmap header records twice its height, because the colour rows and the AND-mask
    // rows are stacked: 32 × 2 = 64.
    EXPECT_EQ(u32(dib + 8), 64u) << "colour rows and mask rows";
    EXPECT_EQ(u16(dib + 14), 32u) << "32 bits per pixel";
    // Alpha of a pixel (x, y from the top-left); rows are stored bottom-up.
    auto alpha = [&](int x, int y) { return u8(dib + 40 + (static_cast<size_t>(31 - y) * 32 + x) * 4 + 3); };
    // Pixels are stored in BGRA order, so the low byte is blue and bits 16..23 are red; green is
    // not checked. Worked example: (16, 16) is stored in row 31 − 16 = 15, at index 15·32 + 16 =
    // 496, which is byte dib + 40 + 1984.
    auto rgb = [&](int x, int y) { return u32(dib + 40 + (static_cast<size_t>(31 - y) * 32 + x) * 4) & 0xFFFFFF; };
    EXPECT_EQ(alpha(0, 0), 0u) << "transparent corners";
    EXPECT_EQ(alpha(31, 31), 0u);
    EXPECT_EQ(alpha(16, 16), 255u) << "the cross's middle";
    EXPECT_LT(rgb(16, 16) & 0xFF, 40u) << "black";
    EXPECT_LT(rgb(16, 16) >> 16, 40u);
    EXPECT_EQ(alpha(16, 4), 255u) << "the cross's arm";
    EXPECT_EQ(alpha(16, 26), 255u) << "the ring, the arm through it";
    EXPECT_EQ(alpha(9, 9), 255u) << "the ring between the arms";
    // (12, 12) lies inside the ring but off both arms of the cross, so it must be fully clear.
    EXPECT_EQ(alpha(12, 12), 0u) << "clear inside the ring";
    std::set<unsigned> alphas;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) alphas.insert(alpha(x, y));
    // At least four distinct alphas means at least two values between 0 and 255, which the
    // antialiased edges supply.
    EXPECT_GT(alphas.size(), 3u) << "partial alpha at the edges";
}

// What Windows shows in the file's properties, read as Explorer reads it.
TEST(VersionResource, ProductVersionAndChineseDescription) {
    const std::wstring exe = GuardianExe();
    DWORD ignored = 0;
    // A size of 0 means the file has no version resource. The second argument is only set to zero
    // by the call.
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // The root query returns a pointer into `info`, so `info` must stay alive while `fixed` is
    // read.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    // The major version, in the high word, must be at least 1.
    EXPECT_GE(HIWORD(fixed->dwFileVersionMS), 1u);

    // Each translation entry is two WORDs, language then code page. `len` is in bytes. Only the
    // first entry is checked, and it is also the one used to build the string keys.
    struct Translation {
        WORD language, code_page;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &len));
    ASSERT_GE(len, sizeof(Translation));
    EXPECT_EQ(translation->language, 0x0804) << "Chinese (PRC)";
    EXPECT_EQ(translation->code_page, 1200) << "Unicode";

    auto value = [&](const wchar_t* name) {
        wchar_t key[64];
        // Worked example: 0x0804 and 1200 (hex 04b0) give
        // "\\StringFileInfo\\080404b0\\ProductName"; %04x writes lowercase hex.
        swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->code_page, name);
        wchar_t* text = nullptr;
        UINT chars = 0;
        // A name that is absent yields an empty string, so a failing expectation shows the
        // comparison against empty. The text is read up to its NUL, and `chars` is not used.
        if (!VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&text), &chars) || !text) return std::wstring();
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"ProductName"), L"进程守护");
    // rfind with position 0 returns 0 only when the description begins with the prefix.
    EXPECT_EQ(value(L"FileDescription").rfind(L"进程守护：", 0), 0u) << "the description, in Chinese";
    EXPECT_EQ(value(L"OriginalFilename"), L"ProcessGuardian.exe");
    // The texts agree with the numbers Explorer shows beside them.
    const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(value(L"FileVersion"), numbers);
    EXPECT_EQ(value(L"ProductVersion"), numbers);
}

}  // namespace
}  // namespace pg::test
