// Process and window queries and the monitor's window checks against real fixture
// processes and windows under Wine (both ANSI code pages).
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

// The ANSI Toolhelp walk, as the reference for the names under code page 936.
#undef PROCESSENTRY32
#undef Process32First
#undef Process32Next

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "inspect/process_queries.h"
#include "inspect/window_queries.h"
#include "monitor/window_checks.h"
#include "platform/core/encoding.h"
#include "tests/fixture/fixture_client.h"
#include "tests/support/test_env.h"

namespace pg {
namespace {

using fixture::Fixture;
using fixture::WaitUntil;

// Converts an HWND to the library's WindowHandle so expected windows compare directly with what
// the queries return.
WindowHandle Handle(HWND h) { return reinterpret_cast<WindowHandle>(h); }

// Full path of this test executable. It is the expected answer when a path query is given process
// 0 or window 0.
std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// First child of `parent` with class `cls`, whatever its title, or null. The fixture's controls
// each have their own class, so one class names one control.
HWND ChildOfClass(HWND parent, const std::wstring& cls) {
    return FindWindowExW(parent, nullptr, cls.c_str(), nullptr);
}

// Code page 936 is the one whose ANSI strings are GBK. Only then may our GBK results be compared
// byte for byte with the ANSI calls below.
bool AnsiIsGbk() { return GetACP() == 936; }

// What the ANSI calls give, for comparing our GBK results with under code page 936.
std::string AnsiClassName(HWND h) {
    // 260 is the ANSI buffer whose 259-byte limit WindowClassName is compared against. The extra
    // zeroed byte keeps `buf` terminated.
    char buf[261] = {};
    return GetClassNameA(h, buf, 260) > 0 ? std::string(buf) : std::string();
}

// ANSI module path of `pid`, or empty when the process cannot be opened or the call returns no
// characters.
std::string AnsiModulePath(DWORD pid) {
    HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!p) return {};
    char buf[261] = {};
    const DWORD n = GetModuleFileNameExA(p, nullptr, buf, 260);
    CloseHandle(p);
    return n ? std::string(buf) : std::string();
}

// Walks a Toolhelp snapshot with the ANSI entry points, which the #undefs above select. Returns
// the exe name of `pid`, or empty if no entry has that id.
std::string AnsiExeName(DWORD pid) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 e{};
    e.dwSize = sizeof e;
    std::string name;
    for (BOOL ok = Process32First(snap, &e); ok; ok = Process32Next(snap, &e)) {
        if (e.th32ProcessID == pid) {
            name = e.szExeFile;
            break;
        }
    }
    CloseHandle(snap);
    return name;
}

// ---- this process's own window: a target for posted messages and the screenshots ----

constexpr UINT kPing = WM_APP + 50;
// Separate timer ids let SelfProc tell the screenshot timer from the ping timer.
constexpr UINT_PTR kShotTimer = 7;
constexpr UINT_PTR kPingTimer = 8;

// State shared by SelfProc and the tests through one window for the whole suite. Tests reset the
// fields they read before each use.
struct SelfState {
    int pings = 0;
    bool quit_on_ping = false;
    std::vector<std::uint32_t> during;  // screenshot taken inside a highlight's wait
};
SelfState g_self;

// Copies the whole primary screen into a 32-bit DIB and returns one value per pixel, 0x00RRGGBB,
// row by row from the top.
std::vector<std::uint32_t> Screenshot() {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so pixel (x, y) sits at index y·width + x, as
    // Pixel expects.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    // Makes sure the BitBlt has reached the DIB's memory before its bits are copied out.
    GdiFlush();
    std::vector<std::uint32_t> px(static_cast<const std::uint32_t*>(bits),
                                  static_cast<const std::uint32_t*>(bits) + static_cast<size_t>(w) * h);
    // Clears the unused top byte, so screenshots compare on colour alone.
    for (auto& p : px) p &= 0xFFFFFF;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return px;
}

// Reads (x, y) from a Screenshot. at() throws for a point off the screen, and the test then fails
// rather than reading past the vector.
std::uint32_t Pixel(const std::vector<std::uint32_t>& shot, int x, int y) {
    return shot.at(static_cast<size_t>(y) * GetSystemMetrics(SM_CXSCREEN) + x);
}

// What a red pen under NOTXORPEN makes of a pixel (0x00RRGGBB): red kept, green and blue inverted.
std::uint32_t RedNotXor(std::uint32_t p) { return (p & 0xFF0000) | (~p & 0x00FFFF); }

// A ping is counted and, when asked, posts WM_QUIT with code 3. The shot timer captures the screen
// while a highlight is waiting. The ping timer posts a ping from inside a PumpedWait.
LRESULT CALLBACK SelfProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kPing) {
        ++g_self.pings;
        if (g_self.quit_on_ping) PostQuitMessage(3);
        return 0;
    }
    if (msg == WM_TIMER && wp == kShotTimer) {
        // Each timer is killed before its work, so it fires once. A second shot after the frame
        // was erased would overwrite `during`.
        KillTimer(hwnd, kShotTimer);
        g_self.during = Screenshot();
        return 0;
    }
    if (msg == WM_TIMER && wp == kPingTimer) {
        KillTimer(hwnd, kPingTimer);
        PostMessageW(hwnd, kPing, 0, 0);  // posted during the wait, after it began
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Moves the real pointer with xdotool (a Unix program Wine starts for us) and waits
// until Windows reports the new position.
bool MoveCursor(int x, int y) {
    // The command line repeats the program path as its first token, as CreateProcessW expects when
    // both arguments are given.
    std::wstring cmd = L"/usr/bin/xdotool mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Wine maps drive Z: to the Unix root, so this path reaches /usr/bin/xdotool. A failed start
    // returns false at once.
    if (!CreateProcessW(L"Z:\\usr\\bin\\xdotool", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        return false;
    }
    // Wine gives no waitable handle for a Unix process; the cursor position is the event.
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    // Polls for up to 10 s. The result is false if the pointer never reaches (x, y).
    return WaitUntil(
        [&] {
            POINT p{};
            return GetCursorPos(&p) && p.x == x && p.y == y;
        },
        10000);
}

// ---- the shared fixtures ----

// The longest class name Wine registers: 255 characters (its atom limit; Windows takes
// 256). Chinese, so that its 504 GBK bytes would not fit a 260-byte ANSI buffer.
const std::wstring kLongClass = L"PgLong" + std::wstring(249, L'类');
// 7 + 248 = 255 characters, each one byte, so unlike kLongClass its 255 bytes come back whole
// under the 259-byte limit.
const std::wstring kAsciiClass = L"PgAscii" + std::wstring(248, L'c');  // 255 characters, 255 bytes
// Longer than the 511 characters that the first read of a title takes.
const std::wstring kLongTitle = std::wstring(300, L'长') + std::wstring(300, L't') + L"\xAC00";
const std::wstring kOddTitle = L"x\xAC00y\x0E01z";                    // Hangul and Thai: not in GBK

// All tests share one set of windows: this process's own pop-up and two fixture processes, started
// once. Tests that depend on z-order raise windows themselves first, and a test that moves a
// window puts it back.
class Inspect : public ::testing::Test {
protected:
    // Registers and shows the PgSelf window, then launches both fixtures and waits until each
    // reports ready, up to 20 s apiece.
    static void SetUpTestSuite() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = SelfProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PgSelf";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassW(&wc);
        // The window belongs to this thread, so its timers and posted pings are handled only while
        // this thread handles messages. The wait and highlight tests measure exactly that.
        self_ = CreateWindowExW(0, L"PgSelf", L"Self", WS_POPUP | WS_VISIBLE, 900, 20, 100, 60, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);

        // Raw pointers let the fixtures outlive each test. TearDownTestSuite deletes them.
        main_ = new Fixture;
        errors_ = new Fixture;
        // Controls stack in the order given, first on top. PgOffAbove (disabled) sits above all.
        // PgBig and PgEqual share one rectangle. PgSmall lies inside both, with PgHiddenTiny
        // hidden within it. PgOffBelow, also disabled, is the lowest.
        ASSERT_TRUE(main_->Launch({
            L"--window", L"PgMainWnd", L"Main 窗口 A", L"--rect", L"100", L"100", L"400", L"300",
            L"--colour", L"3060C0",
            L"--child", L"PgOffAbove", L"150", L"50", L"30", L"30", L"--disabled",
            L"--child", L"PgBig", L"20", L"20", L"200", L"150", L"--colour", L"20A020",
            L"--child", L"PgEqual", L"20", L"20", L"200", L"150", L"--colour", L"A02020",
            L"--child", L"PgSmall", L"40", L"40", L"50", L"50", L"--colour", L"2020A0",
            L"--child", L"PgHiddenTiny", L"45", L"45", L"10", L"10", L"--hidden",
            L"--child", L"PgOffBelow", L"190", L"130", L"20", L"20", L"--disabled",
            L"--window", L"PgMainWnd", L"Main 窗口 B", L"--rect", L"550", L"100", L"300", L"200",
            L"--popup", L"0", L"PgDialog", L"Owned", L"--rect", L"150", L"450", L"200", L"100",
            L"--window", L"PgHidden", L"Hidden main", L"--hidden",
            L"--window", L"PgNoTitle", L"", L"--rect", L"600", L"400", L"200", L"150",
            L"--window", L"PgOdd", kOddTitle, L"--rect", L"600", L"600", L"150", L"100",
            L"--window", kLongClass, L"Long class", L"--rect", L"800", L"600", L"150", L"100",
            L"--window", L"notepad", L"lower", L"--rect", L"850", L"300", L"150", L"100",
            L"--window", kAsciiClass, L"Ascii class", L"--hidden",
            L"--window", L"PgLongTitle", kLongTitle, L"--hidden",
        }));
        // This second process shows a standard error dialog. The window-list test reads its title
        // and class.
        ASSERT_TRUE(errors_->Launch({L"--window", L"PgErrHost", L"Err host", L"--rect", L"300", L"520", L"200",
                                     L"100", L"--error-dialog", L"0"}));
        // No test may run before every window exists. Failure() gives the fixture's reason when
        // one does not start.
        ASSERT_TRUE(main_->Ready(20000)) << main_->Failure();
        ASSERT_TRUE(errors_->Ready(20000)) << errors_->Failure();
    }
    // The fixtures are destroyed before self_, the reverse of creation.
    static void TearDownTestSuite() {
        delete main_;
        delete errors_;
        DestroyWindow(self_);
    }

    // Both main windows have class PgMainWnd, so the title selects A or B.
    static HWND Main(const wchar_t* title) { return FindWindowW(L"PgMainWnd", title); }

    static inline HWND self_ = nullptr;
    static inline Fixture* main_ = nullptr;
    static inline Fixture* errors_ = nullptr;
};

// ---- process queries ----

TEST_F(Inspect, ListProcessesHasTheRunningProcessesWithTheirNames) {
    // Each process is looked up by id; `find` returns an iterator, so its position in the list is
    // compared too.
    const std::vector<ProcessEntry> list = ListProcesses();
    const auto find = [&](DWORD pid) {
        return std::find_if(list.begin(), list.end(), [pid](const ProcessEntry& e) { return e.id == pid; });
    };
    ASSERT_NE(find(main_->pid()), list.end());
    EXPECT_EQ(find(main_->pid())->exe_name, "pg_fixture.exe");
    ASSERT_NE(find(GetCurrentProcessId()), list.end());
    EXPECT_EQ(find(GetCurrentProcessId())->exe_name, "inspect_wine_test.exe");
    // Snapshot order is creation order under Wine: main_ was started before errors_.
    EXPECT_LT(find(main_->pid()), find(errors_->pid()));
}

// Each case pairs a query's result with the expected GBK string. Id 0 in the path queries stands
// for this process. The two large ids are ones no process or window is expected to have, and they
// give empty results.
TEST_F(Inspect, PathQueriesGiveTheDriveLetterPath) {
    const std::string fixture_path = WideToGbk(fixture::FixturePath());
    const std::string own_path = WideToGbk(ModulePath());
    // The expected paths are in drive-letter form starting with Z:, not in device form.
    ASSERT_EQ(fixture_path.rfind("Z:\\", 0), 0u);
    const HWND w = Main(L"Main 窗口 A");
    ASSERT_TRUE(w);
    struct Case {
        const char* what;
        std::string got, expected;
    } cases[] = {
        {"ProcessPathById(fixture)", ProcessPathById(main_->pid()), fixture_path},
        {"ProcessPathById(0)", ProcessPathById(0), own_path},
        {"WindowProcessPath(fixture window)", WindowProcessPath(Handle(w)), fixture_path},
        {"WindowProcessPath(child control)", WindowProcessPath(Handle(ChildOfClass(w, L"PgBig"))), fixture_path},
        {"WindowProcessPath(0)", WindowProcessPath(0), own_path},
        {"ProcessNameById(fixture)", ProcessNameById(main_->pid()), "pg_fixture.exe"},
        {"ProcessNameById(self)", ProcessNameById(GetCurrentProcessId()), "inspect_wine_test.exe"},
        {"WindowProcessName(fixture window)", WindowProcessName(Handle(w)), "pg_fixture.exe"},
        {"WindowProcessName(child control)", WindowProcessName(Handle(ChildOfClass(w, L"PgBig"))), "pg_fixture.exe"},
        // Window 0 has no owner to read: no name (only the path query maps 0 to this process).
        {"WindowProcessName(0)", WindowProcessName(0), ""},
        {"ProcessPathById(no such process)", ProcessPathById(0x7FFFFFF0), ""},
        {"ProcessNameById(no such process)", ProcessNameById(0x7FFFFFF0), ""},
        {"WindowProcessPath(no window)", WindowProcessPath(0x7FFF0), ""},
        {"WindowProcessName(no window)", WindowProcessName(0x7FFF0), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // The wide query skips GBK conversion and must equal the fixture's own wide path exactly.
    const std::wstring wide = ProcessImagePathWide(main_->pid());
    EXPECT_EQ(wide, fixture::FixturePath());
}

// B: is mapped to the device behind Z:. Results then switch to B: at the next call and switch back
// once the mapping is removed, so letters are not cached between calls.
TEST_F(Inspect, DriveLettersAreAskedAfreshAndTheEarlierOneWins) {
    wchar_t device[MAX_PATH] = {}, none[MAX_PATH] = {};
    ASSERT_GT(QueryDosDeviceW(L"Z:", device, MAX_PATH), 0u);
    ASSERT_EQ(QueryDosDeviceW(L"B:", none, MAX_PATH), 0u) << "B: must be free";
    const std::string on_z = WideToGbk(fixture::FixturePath());
    const std::string own_on_z = WideToGbk(ModulePath());
    // Same path with only the drive letter replaced; substr(1) keeps ":\" and the rest.
    const std::string on_b = "B" + on_z.substr(1);
    const HWND w = Main(L"Main 窗口 A");
    ASSERT_TRUE(w);
    // The destructor removes B: even when an ASSERT below leaves the test early, so later tests
    // never see the extra letter. A second removal after the explicit one below has its result
    // ignored.
    struct Unmap {
        ~Unmap() { DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION, L"B:", nullptr); }
    } unmap;
    // B: now names the device of Z: too; the earlier letter wins from the next call on.
    ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, L"B:", device));
    EXPECT_EQ(ProcessPathById(main_->pid()), on_b);
    EXPECT_EQ(ProcessPathById(0), "B" + own_on_z.substr(1));
    EXPECT_EQ(ProcessImagePathWide(main_->pid()), L"B" + fixture::FixturePath().substr(1));
    // The module path is the loader's own and takes no letter from the device table.
    EXPECT_EQ(WindowProcessPath(Handle(w)), on_z);
    // Removed here, not only by `unmap`, so the last check can see the queries return to Z:.
    ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION, L"B:", nullptr));
    ASSERT_EQ(QueryDosDeviceW(L"B:", none, MAX_PATH), 0u);
    EXPECT_EQ(ProcessPathById(main_->pid()), on_z);
}

// The fixture runs from a copy under a Chinese and Hangul folder, with a Chinese exe name. It
// shows which characters survive the conversion to GBK.
TEST_F(Inspect, NamesOutsideTheAnsiCodePageComeOutInGbk) {
    // A copy of the fixture in a folder whose name mixes Chinese and Hangul (not in GBK).
    const std::wstring scratch = test::WindowsPathFromEnv("PG_TEST_TMP");
    ASSERT_FALSE(scratch.empty());
    const std::wstring dir = scratch + L"\\中文\xD55C";
    const std::wstring exe = dir + L"\\守护测试.exe";
    // An existing folder is accepted, and CopyFileW with FALSE overwrites an earlier copy, so the
    // test can run again in the same scratch folder.
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CopyFileW(fixture::FixturePath().c_str(), exe.c_str(), FALSE));
    Fixture copy;
    ASSERT_TRUE(copy.Start({L"--window", L"PgCopy", L"复制"}, 20000, exe));
    // U+D55C has no GBK form and becomes one '?'. The Chinese characters keep their GBK bytes.
    const std::string expected = WideToGbk(scratch) + "\\中文?\\守护测试.exe";
    EXPECT_EQ(ProcessPathById(copy.pid()), expected);
    EXPECT_EQ(WindowProcessPath(Handle(copy.Window(L"PgCopy"))), expected);
    EXPECT_EQ(ProcessNameById(copy.pid()), "守护测试.exe");
    EXPECT_EQ(WindowProcessName(Handle(copy.Window(L"PgCopy"))), "守护测试.exe");
    // The ANSI calls give GBK only under code page 936. Elsewhere the comparison would not hold.
    if (AnsiIsGbk()) {
        // Under code page 936 the bytes are those of the ANSI calls.
        EXPECT_EQ(WindowProcessPath(Handle(copy.Window(L"PgCopy"))), AnsiModulePath(copy.pid()));
        EXPECT_EQ(ProcessNameById(copy.pid()), AnsiExeName(copy.pid()));
    }
    // The process list carries the same GBK exe name as the single-process query.
    const std::vector<ProcessEntry> list = ListProcesses();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const ProcessEntry& e) {
        return e.id == copy.pid() && e.exe_name == "守护测试.exe";
    }));
}

// For device-form image names of 259, 260 and 261 characters, only the 259-character one converts;
// the longer ones give an empty path.
TEST_F(Inspect, ImageNamesUpTo259CharactersConvert) {
    // The image name in device form is the device of Z: plus the path after "Z:".
    wchar_t device[MAX_PATH] = {};
    ASSERT_GT(QueryDosDeviceW(L"Z:", device, MAX_PATH), 0u);
    // The device name replaces the two characters "Z:", so lengths move between the two forms by
    // device_len − 2.
    const std::size_t device_len = wcslen(device);
    const std::wstring scratch = test::WindowsPathFromEnv("PG_TEST_TMP");
    struct Case {
        std::size_t image_len;
        bool converts;
    } cases[] = {{259, true}, {260, false}, {261, false}};
    for (const Case& c : cases) {
        // scratch\<n>\<padding>\f.exe, padded so that the device form has image_len characters.
        const std::wstring dir = scratch + L"\\" + std::to_wstring(c.image_len);
        const std::wstring tail = L"\\f.exe";
        // Drive-form length for the wanted device-form length. With a 14-character device name, an
        // image_len of 259 gives 259 − 14 + 2 = 247.
        const std::size_t drive_len = c.image_len - device_len + 2;
        // There must be room for at least one padding character between `dir` and "\f.exe".
        ASSERT_GT(drive_len, dir.size() + 1 + tail.size());
        // The 'p' padding folder is sized so that padded + "\f.exe" is exactly drive_len
        // characters.
        const std::wstring padded = dir + L"\\" + std::wstring(drive_len - dir.size() - 1 - tail.size(), L'p');
        const std::wstring exe = padded + tail;
        ASSERT_EQ(exe.size(), drive_len);
        // CreateDirectoryW makes one level per call, so the parent comes first.
        for (const std::wstring& d : {dir, padded}) {
            ASSERT_TRUE(CreateDirectoryW(d.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        }
        ASSERT_TRUE(CopyFileW(fixture::FixturePath().c_str(), exe.c_str(), FALSE));
        Fixture f;
        ASSERT_TRUE(f.Start({L"--window", L"PgLongPath", L"long"}, 20000, exe)) << f.Failure();
        EXPECT_EQ(ProcessPathById(f.pid()), c.converts ? WideToGbk(exe) : "") << c.image_len;
    }
}

// Output ends at the first NUL even when the wide string carries more, so a leading NUL gives "".
// A character missing from the code page becomes '?', and code page 1252 shows `cp` is honoured.
TEST_F(Inspect, WideToCodePageStopsAtTheFirstNul) {
    struct Case {
        std::wstring wide;
        unsigned cp;
        std::string expected;
    } cases[] = {
        {std::wstring(L"abc\0def", 7), 936, "abc"},
        {std::wstring(L"\0abc", 4), 936, ""},
        {L"", 936, ""},
        {L"中文", 936, "\xD6\xD0\xCE\xC4"},
        {L"\xAC00", 936, "?"},
        {L"\x00E9t\x00E9", 1252, "\xE9t\xE9"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(WideToCodePage(cases[i].wide, cases[i].cp), cases[i].expected) << "case " << i;
    }
}

// ---- window texts ----

TEST_F(Inspect, TitlesAndClassNames) {
    const HWND a = Main(L"Main 窗口 A");
    const HWND no_title = main_->Window(L"PgNoTitle");
    const HWND odd = main_->Window(L"PgOdd");
    const HWND longer = main_->Window(kLongClass);
    const HWND ascii = main_->Window(kAsciiClass);
    const HWND long_title = main_->Window(L"PgLongTitle");
    ASSERT_TRUE(a && no_title && odd && longer && ascii && long_title);
    // The Chinese class needs 504 GBK bytes; an ANSI buffer of 260 takes its first 126
    // characters after "PgLong": 258 bytes, no character split.
    const std::string long_class_gbk = WideToGbk(kLongClass);
    ASSERT_EQ(long_class_gbk.size(), 504u);
    struct Case {
        const char* what;
        std::string got, expected;
    } cases[] = {
        {"title", WindowTitle(Handle(a)), "Main 窗口 A"},
        {"empty title", WindowTitle(Handle(no_title)), ""},
        {"title outside GBK", WindowTitle(Handle(odd)), "x?y?z"},
        {"title of no window", WindowTitle(0), ""},
        {"class", WindowClassName(Handle(a)), "PgMainWnd"},
        {"255-character class, 504 bytes: cut to 259 at a whole character", WindowClassName(Handle(longer)),
         long_class_gbk.substr(0, 258)},
        {"255-character class, 255 bytes: whole", WindowClassName(Handle(ascii)), WideToGbk(kAsciiClass)},
        {"title longer than 511 characters", WindowTitle(Handle(long_title)),
         WideToGbk(kLongTitle.substr(0, 600)) + "?"},
        {"class of a control", WindowClassName(Handle(ChildOfClass(a, L"PgSmall"))), "PgSmall"},
        {"class of no window", WindowClassName(0), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // 300 Chinese characters at two bytes, 300 't' and one '?' for U+AC00 make 901 bytes. All 601
    // characters are read, beyond the first 511.
    EXPECT_EQ(WindowTitle(Handle(long_title)).size(), 300u * 2 + 300 + 1);
    // Under code page 936 the cut class name must equal what GetClassNameA puts in a 260-byte
    // buffer.
    if (AnsiIsGbk()) {
        for (HWND h : {a, longer, ascii, ChildOfClass(a, L"PgSmall")}) {
            EXPECT_EQ(WindowClassName(Handle(h)), AnsiClassName(h)) << "GetClassNameA gives " << AnsiClassName(h).size() << " bytes";
        }
    }
}

// ---- the window under the cursor ----

TEST_F(Inspect, WindowUnderCursorPrefersTheSmallerVisibleSiblingBelow) {
    const HWND a = Main(L"Main 窗口 A");
    ASSERT_TRUE(a);
    // A is raised without activation, so no other window covers the test points.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    POINT origin{0, 0};
    // Cases are written in A's client coordinates and shifted here to the screen.
    ClientToScreen(a, &origin);
    RECT frame{};
    GetWindowRect(a, &frame);
    const HWND popup = main_->Window(L"PgDialog");
    RECT popup_rect{};
    GetWindowRect(popup, &popup_rect);
    // The fixture stacks its controls in the order given: big, equal, small, hidden tiny.
    ASSERT_EQ(GetWindow(ChildOfClass(a, L"PgBig"), GW_HWNDNEXT), ChildOfClass(a, L"PgEqual"));
    // In client coordinates, PgBig covers x 20–220, y 20–170. At (50, 50), PgSmall (40–90) is
    // chosen and PgHiddenTiny (45–55) is skipped as hidden. At (160, 60), the disabled PgOffAbove
    // is passed over. At (195, 135), PgOffBelow (190–210, 130–150) wins. At (300, 200), no control
    // is hit.
    struct Case {
        const char* what;
        int x, y;
        HWND expected;
    } cases[] = {
        {"small control below a big one", origin.x + 50, origin.y + 50, ChildOfClass(a, L"PgSmall")},
        {"equal area does not replace", origin.x + 150, origin.y + 120, ChildOfClass(a, L"PgBig")},
        // WindowFromPoint passes over the disabled control on top; siblings above are never looked at.
        {"smaller sibling above is not looked at", origin.x + 160, origin.y + 60, ChildOfClass(a, L"PgBig")},
        {"smaller visible sibling below, though disabled", origin.x + 195, origin.y + 135,
         ChildOfClass(a, L"PgOffBelow")},
        {"no control: the top-level window", origin.x + 300, origin.y + 200, a},
        {"title bar", frame.left + 150, frame.top + 8, a},
        {"owned pop-up", (popup_rect.left + popup_rect.right) / 2, (popup_rect.top + popup_rect.bottom) / 2, popup},
    };
    // The real pointer moves for each case. The ASSERT stops the loop when it cannot be placed.
    for (const Case& c : cases) {
        ASSERT_TRUE(MoveCursor(c.x, c.y)) << c.what;
        EXPECT_EQ(WindowUnderCursor(), Handle(c.expected)) << c.what;
    }
}

// ---- the finder's frame ----

TEST_F(Inspect, HighlightShowsAFrameAndLeavesEveryPixelAsItWas) {
    const HWND a = Main(L"Main 窗口 A");
    const HWND no_title = main_->Window(L"PgNoTitle");
    ASSERT_TRUE(a && no_title);
    // A is raised so its whole window rectangle is visible when the screenshots are taken.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A window reaching beyond the left and top edges is framed from x = 0 and y = 0.
    SetWindowPos(no_title, HWND_TOP, -50, -30, 200, 150, SWP_NOACTIVATE);
    ASSERT_TRUE(MoveCursor(1000, 750));  // keep the pointer off the frames
    // Handles the messages queued by the moves before waiting for the new position.
    DispatchPendingMessages();
    // The move to negative coordinates is checked before any pixel, since the second case depends
    // on it.
    ASSERT_TRUE(WaitUntil([&] {
        RECT r{};
        GetWindowRect(no_title, &r);
        return r.left == -50;
    }, 5000));
    POINT origin{0, 0};
    ClientToScreen(a, &origin);

    // A's window spans x 100–499, y 100–399, so the frame points sit on its four edges. PgNoTitle
    // spans −50 to 149 and −30 to 119, which clips to 0–149 and 0–119 on screen.
    struct Case {
        const char* what;
        HWND window;
        std::vector<POINT> on_frame, inside;
    } cases[] = {
        {"window", a, {{100, 250}, {300, 100}, {499, 250}, {300, 399}}, {{origin.x + 100, origin.y + 80}, {300, 250}}},
        {"window beyond the edges", no_title, {{0, 60}, {60, 0}, {149, 60}, {60, 119}}, {{60, 60}}},
    };
    for (const Case& c : cases) {
        // Let every window finish painting so that only the frame can differ.
        WaitUntil([] { return Screenshot() == Screenshot(); }, 5000);
        // Taken after the screen is stable, so any later difference comes from the frame.
        const std::vector<std::uint32_t> before = Screenshot();
        g_self.during.clear();
        // The 30 ms timer can fire only if HighlightWindow handles this thread's messages while it
        // waits. `during` then holds the screen with the frame shown.
        SetTimer(self_, kShotTimer, 30, nullptr);
        HighlightWindow(Handle(c.window), 4, 255);
        const std::vector<std::uint32_t> after = Screenshot();
        ASSERT_FALSE(g_self.during.empty()) << c.what << ": no message handled during the wait";
        // Applying RedNotXor twice gives back the original pixel, and the test requires the whole
        // screen to match `before` once the call returns.
        EXPECT_TRUE(after == before) << c.what << ": screen not restored";
        for (POINT p : c.on_frame) {
            // Frame pixels must show the red NOTXORPEN result of what was there before; points
            // inside the window must be untouched.
            EXPECT_EQ(Pixel(g_self.during, p.x, p.y), RedNotXor(Pixel(before, p.x, p.y)))
                << c.what << ": frame at " << p.x << "," << p.y;
        }
        for (POINT p : c.inside) {
            EXPECT_EQ(Pixel(g_self.during, p.x, p.y), Pixel(before, p.x, p.y))
                << c.what << ": inside at " << p.x << "," << p.y;
        }
    }
    // The screenshots see the real windows: the big control's colour.
    EXPECT_EQ(Pixel(Screenshot(), origin.x + 100, origin.y + 80), 0x20A020u);
    // PgNoTitle returns to its setup rectangle without a z-order change, for the tests that
    // follow.
    SetWindowPos(no_title, nullptr, 600, 400, 200, 150, SWP_NOACTIVATE | SWP_NOZORDER);
}

// ---- waiting while handling messages ----

TEST_F(Inspect, PumpedWaitHandlesMessagesPostedDuringTheWait) {
    // Handles leftovers first so a ping queued earlier does not count.
    DispatchPendingMessages();
    g_self.pings = 0;
    // The ping is posted 20 ms into the 100 ms wait, so one ping shows that the wait handled a
    // message that arrived during it.
    SetTimer(self_, kPingTimer, 20, nullptr);
    const auto start = std::chrono::steady_clock::now();
    PumpedWait(100);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(g_self.pings, 1);
    // The wait lasts its full time; 5 ms of slack covers clock granularity.
    EXPECT_GE(elapsed, std::chrono::milliseconds(95));

    // Zero and negative waits must return at once; one second is the allowed ceiling.
    for (int ms : {0, -1, -100000}) {
        const auto t0 = std::chrono::steady_clock::now();
        PumpedWait(ms);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1)) << ms;
    }
}

// The first ping posts WM_QUIT. The second ping is still handled, and WM_QUIT stays queued with
// its code 3, not swallowed.
TEST_F(Inspect, DispatchPendingMessagesLeavesQuitQueued) {
    DispatchPendingMessages();
    g_self.pings = 0;
    g_self.quit_on_ping = true;
    PostMessageW(self_, kPing, 0, 0);
    PostMessageW(self_, kPing, 0, 0);
    DispatchPendingMessages();
    // Reset at once, so pings in later tests do not post quits.
    g_self.quit_on_ping = false;
    EXPECT_EQ(g_self.pings, 2);
    MSG msg;
    // Removing WM_QUIT here keeps it from ending a message loop in a later test.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

// ---- the monitor's window checks ----

TEST_F(Inspect, FindProcessWindowByFragments) {
    const HWND a = Main(L"Main 窗口 A"), b = Main(L"Main 窗口 B");
    const HWND hidden = main_->Window(L"PgHidden"), no_title = main_->Window(L"PgNoTitle");
    const HWND odd = main_->Window(L"PgOdd"), note = main_->Window(L"notepad");
    ASSERT_TRUE(a && b && hidden && no_title && odd && note);
    // Raise b and then a: a is the topmost window of the fixture, b second.
    for (HWND h : {note, b, a}) SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const std::vector<HWND> order = main_->Windows();
    ASSERT_LT(std::find(order.begin(), order.end(), a), std::find(order.begin(), order.end(), b));
    const DWORD pid = main_->pid();
    // An empty optional is a call with no time limit.
    const std::optional<std::int64_t> none;
    struct Case {
        const char* what;
        DWORD pid;
        std::string title;
        bool match_title;
        std::string cls;
        bool match_class;
        std::optional<std::int64_t> limit;
        bool visible_only;
        HWND expected;
    } cases[] = {
        {"two matching windows: the higher", pid, "", false, "PgMainWnd", true, none, true, a},
        {"title picks the lower", pid, "窗口 B", true, "PgMainWnd", true, none, true, b},
        {"class fragment", pid, "", false, "MainW", true, none, true, a},
        {"class case counts", pid, "", false, "pgmainwnd", true, none, true, nullptr},
        {"Notepad against notepad", pid, "", false, "Notepad", true, none, true, nullptr},
        {"notepad against notepad", pid, "", false, "notepad", true, none, true, note},
        {"owned dialog is no candidate", pid, "", false, "PgDialog", true, none, true, nullptr},
        {"hidden main window, visible only", pid, "", false, "PgHidden", true, none, true, nullptr},
        {"hidden main window, all windows", pid, "", false, "PgHidden", true, none, false, hidden},
        {"empty title fragment, no title", pid, "", true, "PgNoTitle", true, none, true, nullptr},
        {"empty title fragment, a title", pid, "", true, "PgMainWnd", true, none, true, a},
        {"empty class fragment", pid, "", false, "", true, none, true, a},
        {"title only", pid, "lower", true, "", false, none, true, note},
        {"title outside GBK", pid, "x?y", true, "", false, none, true, odd},
        {"neither flag: topmost candidate", pid, "", false, "", false, none, true, a},
        {"time limit 0", pid, "", false, "PgMainWnd", true, 0, true, nullptr},
        {"negative time limit", pid, "", false, "PgMainWnd", true, -5, true, a},
        {"the default limit given", pid, "", false, "PgMainWnd", true, kDefaultWindowSearchLimitMs, true, a},
        {"limit beyond 32 bits", pid, "", false, "PgMainWnd", true, INT64_MAX, true, a},
        {"another process's window", errors_->pid(), "", false, "PgMainWnd", true, none, true, nullptr},
        {"this process", 0, "", false, "PgSelf", true, none, true, self_},
        {"no such process", 0x7FFFFFF0, "", false, "", false, none, true, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindProcessWindow(c.pid, c.title, c.match_title, c.cls, c.match_class, c.limit, c.visible_only),
                  Handle(c.expected))
            << c.what;
    }
    // A walk that passes windows handles the calling thread's messages, however short it is.
    DispatchPendingMessages();
    g_self.pings = 0;
    PostMessageW(self_, kPing, 0, 0);
    // Even a walk over the error process's few windows that finds no match handles the queued
    // ping.
    EXPECT_EQ(FindProcessWindow(errors_->pid(), "", false, "PgNoSuchClass", true), 0u);
    EXPECT_EQ(g_self.pings, 1);

    // The z-order decides: with b raised, b wins.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // With b raised above a, the same query now returns b.
    EXPECT_EQ(FindProcessWindow(pid, "", false, "PgMainWnd", true), Handle(b));
    // A title fragment still reaches a below b.
    EXPECT_EQ(FindProcessWindow(pid, "窗口 A", true, "PgMainWnd", true), Handle(a));
}

TEST_F(Inspect, ListTopLevelWindowsRecordsEveryWindowOnce) {
    // The error dialog shows shortly after the fixture is ready.
    HWND dialog = nullptr;
    // #32770 is the standard dialog class. The dialog appears a little after Ready, so the test
    // waits up to 10 s.
    ASSERT_TRUE(WaitUntil([&] { return (dialog = errors_->Window(L"#32770")) != nullptr; }, 10000));
    // A stale record goes in first. If ListTopLevelWindows appended instead of replacing, it would
    // remain.
    WindowList list{{Handle(self_), 1, 2, "stale", "stale"}};
    const std::size_t n = ListTopLevelWindows(list);
    EXPECT_EQ(n, list.size());
    const std::size_t again = ListTopLevelWindows(list);
    EXPECT_EQ(again, list.size());
    // Window counts can change between calls, so only "less than double" is required, not
    // equality.
    EXPECT_LT(again, 2 * n);  // replaced, not added to
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const WindowRecord& r) { return r.title == "stale"; }), 0);

    // Finds the record for one window, or null when it is not listed.
    const auto record = [&](HWND h) -> const WindowRecord* {
        auto it = std::find_if(list.begin(), list.end(), [h](const WindowRecord& r) { return r.window == Handle(h); });
        return it == list.end() ? nullptr : &*it;
    };
    struct Case {
        const char* what;
        HWND window;
        DWORD pid;
        std::string title, cls;
    } cases[] = {
        {"error dialog", dialog, errors_->pid(), "错误", "#32770"},
        {"visible main window", Main(L"Main 窗口 A"), main_->pid(), "Main 窗口 A", "PgMainWnd"},
        {"hidden window", main_->Window(L"PgHidden"), main_->pid(), "Hidden main", "PgHidden"},
        {"owned pop-up", main_->Window(L"PgDialog"), main_->pid(), "Owned", "PgDialog"},
        {"title outside GBK", main_->Window(L"PgOdd"), main_->pid(), "x?y?z", "PgOdd"},
        {"own window", self_, GetCurrentProcessId(), "Self", "PgSelf"},
    };
    for (const Case& c : cases) {
        const WindowRecord* r = record(c.window);
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->process_id, c.pid) << c.what;
        // The thread id must be the one Windows reports for that window.
        EXPECT_EQ(r->thread_id, GetWindowThreadProcessId(c.window, nullptr)) << c.what;
        EXPECT_EQ(r->title, c.title) << c.what;
        EXPECT_EQ(r->class_name, c.cls) << c.what;
    }
    // The expectations above hold only if this file's literals are compiled to GBK bytes; this
    // checks that for one title.
    EXPECT_EQ(std::string("错误"), std::string("\xB4\xED\xCE\xF3"));
    // Every window once, in EnumWindows order (our own enumeration as the witness).
    const std::vector<HWND> mine = main_->Windows();
    std::vector<WindowHandle> listed;
    for (const WindowRecord& r : list) {
        // Only the main fixture's windows are compared. Other processes may open or close windows
        // between the two enumerations.
        if (r.process_id == main_->pid()) listed.push_back(r.window);
    }
    ASSERT_EQ(listed.size(), mine.size());
    for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(listed[i], Handle(mine[i])) << i;
}

// Every query on a process and window that have ended must give an empty or false result rather
// than fail.
TEST_F(Inspect, VanishedProcessAndWindowGiveEmptyResults) {
    Fixture gone;
    ASSERT_TRUE(gone.Start({L"--window", L"PgGone", L"Gone"}));
    const HWND w = gone.Window(L"PgGone");
    const DWORD pid = gone.pid();
    ASSERT_TRUE(w);
    EXPECT_TRUE(IsWindow(Handle(w)));
    EXPECT_EQ(FindProcessWindow(pid, "", false, "PgGone", true), Handle(w));
    // The fixture's exit code is expected to be 0 after TerminateProcessById.
    ASSERT_TRUE(TerminateProcessById(pid));
    DWORD code = 99;
    ASSERT_TRUE(gone.WaitExit(10000, &code));
    EXPECT_EQ(code, 0u);
    gone.Forget();
    // The window is destroyed some time after the process ends, so the test polls for it.
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(w); }, 10000));
    // Wine keeps the ended process openable for a moment; wait until it is gone.
    ASSERT_TRUE(WaitUntil(
        [&] {
            HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
            if (h) CloseHandle(h);
            return h == nullptr;
        },
        10000));
    EXPECT_FALSE(IsWindow(Handle(w)));
    EXPECT_FALSE(IsWindow(0));
    // A destroyed window does not answer.
    EXPECT_FALSE(WindowAnswers(Handle(w)));
    EXPECT_EQ(ProcessPathById(pid), "");
    EXPECT_EQ(ProcessNameById(pid), "");
    EXPECT_EQ(ProcessImagePathWide(pid), L"");
    EXPECT_EQ(WindowProcessPath(Handle(w)), "");
    EXPECT_EQ(WindowProcessName(Handle(w)), "");
    EXPECT_EQ(WindowTitle(Handle(w)), "");
    EXPECT_EQ(WindowClassName(Handle(w)), "");
    EXPECT_EQ(FindProcessWindow(pid, "", false, "PgGone", true), 0u);
    // A second termination of an ended process reports failure.
    EXPECT_FALSE(TerminateProcessById(pid));
    // The frame of a window that has gone is drawn and erased at the corner.
    const auto before = Screenshot();
    HighlightWindow(Handle(w), 4, 255);
    EXPECT_TRUE(Screenshot() == before);
}

// ---- the fixture's own commands, which the monitor's tests rely on ----

TEST_F(Inspect, FixtureHangsAndExitsOnRequest) {
    Fixture f;
    ASSERT_TRUE(f.Start({L"--window", L"PgHang", L"Hang"}));
    const HWND w = f.Window(L"PgHang");
    DWORD_PTR result = 0;
    // Before the hang, the window answers a plain WM_NULL within 3 s.
    ASSERT_NE(SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &result), 0);
    EXPECT_TRUE(WindowAnswers(Handle(w)));
    // After kHang the fixture stops answering its messages. The WaitUntil below allows up to 10 s
    // for it to recover.
    ASSERT_TRUE(f.Post(w, fixture::kHang, 2000));
    // Busy: a short wait for an answer runs out, and the hung test says so.
    const auto t0 = std::chrono::steady_clock::now();
    // The 400 ms limit is honoured. The call fails after waiting at least about that long, not at
    // once.
    EXPECT_FALSE(WindowAnswers(Handle(w), 400));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(350));
    EXPECT_EQ(SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 400, &result), 0);
    // And it answers again once the hang is over.
    EXPECT_TRUE(WaitUntil([&] { return SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result) != 0; },
                          10000));
    EXPECT_TRUE(WindowAnswers(Handle(w)));
    // WindowAnswers on a window of this thread returns true without a message round trip to
    // another thread.
    EXPECT_TRUE(WindowAnswers(Handle(self_))) << "a window of the calling thread answers at once";
    EXPECT_FALSE(WindowAnswers(0));
    // kExit's argument becomes the fixture's exit code, here 7.
    ASSERT_TRUE(f.Post(w, fixture::kExit, 7));
    DWORD code = 0;
    ASSERT_TRUE(f.WaitExit(10000, &code));
    EXPECT_EQ(code, 7u);
}

// Outside the Inspect suite, so that the death test's child starts no fixtures of its own.
TEST(TerminateProcessById, ZeroEndsTheCallingProcess) {
    // EXPECT_EXIT runs the call in a child process. There, id 0 ends the calling process with exit
    // code 0.
    EXPECT_EXIT(TerminateProcessById(0), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pg
