// The add dialog of the running guardian, driven from outside as a user drives it:
// opened from the list's menu, filled by picking a process, by dropping files from
// another program (an OLE drag) and by dragging the finder with the real mouse;
// then what 添加 writes into the file and the list.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <tlhelp32.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "programs/add_program_controls.h"
#include "tests/fixture/fixture_client.h"
#include "tests/programs/add_dialog_driver.h"
#include "tests/support/ui_driver.h"

namespace pg::test {
namespace {

using fixture::Fixture;

struct ExpectedControl {
    const char* name;
    HWND AddDialog::*field;  // nullptr: a label, found by its place
    const wchar_t* cls;
    int x, y, width, height;
    const wchar_t* text;  // nullptr: not compared
    DWORD style_mask, style;
};

constexpr DWORD kEditBits = ES_READONLY | ES_MULTILINE | ES_PASSWORD;
constexpr DWORD kComboBits = 0x3 | CBS_SORT | CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE;

const ExpectedControl kLayout[] = {
    {add_dialog::kFinder, &AddDialog::finder, L"PgPicture", 20, 20, 32, 32, nullptr, WS_BORDER | WS_DLGFRAME, 0},
    {add_dialog::kProcessLabel, nullptr, L"Static", 70, 20, 60, 20, L"进程名称：", SS_TYPEMASK, SS_LEFT},
    {add_dialog::kProcessCombo, &AddDialog::combo, L"ComboBox", 130, 20, 170, 20, nullptr, kComboBits, CBS_DROPDOWN},
    {add_dialog::kRefreshButton, &AddDialog::refresh, L"Button", 300, 20, 50, 20, L"刷新", 0xF, BS_PUSHBUTTON},
    {add_dialog::kPathLabel, nullptr, L"Static", 70, 50, 60, 20, L"进程路径：", SS_TYPEMASK, SS_LEFT},
    {add_dialog::kPathField, &AddDialog::path, L"Edit", 128, 50, 220, 20, L"", kEditBits, ES_READONLY},
    {add_dialog::kTitleLabel, nullptr, L"Static", 70, 80, 60, 20, L"窗口标题：", SS_TYPEMASK, SS_LEFT},
    {add_dialog::kTitleField, &AddDialog::title, L"Edit", 130, 80, 220, 20, L"", kEditBits, ES_READONLY},
    {add_dialog::kClassLabel, nullptr, L"Static", 70, 110, 60, 20, L"窗口类名：", SS_TYPEMASK, SS_LEFT},
    {add_dialog::kClassField, &AddDialog::cls, L"Edit", 130, 110, 220, 20, L"", kEditBits, ES_READONLY},
    {add_dialog::kAddButton, &AddDialog::add, L"Button", 120, 150, 80, 20, L"添加", 0xF, BS_PUSHBUTTON},
    {add_dialog::kCancelButton, &AddDialog::cancel, L"Button", 220, 150, 80, 20, L"取消", 0xF, BS_PUSHBUTTON},
};

bool Dark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

// What the finder's frame makes of a pixel: NOT (red pen XOR screen).
COLORREF Framed(COLORREF c) { return RGB(GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

POINT CentreOf(HWND h) {
    RECT rc;
    GetWindowRect(h, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Dark pixels in the screen rectangle of a window's client area.
int DarkPixels(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    int dark = 0;
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x) dark += Dark(ScreenPixel(origin.x + x, origin.y + y));
    return dark;
}

struct Snapshot {
    DWORD pid;
    std::wstring name;
};

std::vector<Snapshot> ProcessSnapshot() {
    std::vector<Snapshot> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) out.push_back({e.th32ProcessID, e.szExeFile});
    CloseHandle(snap);
    return out;
}

std::wstring Scratch() { return WindowsPath(Env("PG_TEST_TMP")); }

using Rows = std::vector<std::vector<std::wstring>>;

// A folder in the scratch folder, which the tests of one run share.
bool MakeFolder(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

class AddDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DeleteFileIfAny(ConfigFile())); }

    void StartWith(const std::string* ini = nullptr) {
        if (ini) {
            ASSERT_TRUE(WriteBytes(ConfigFile(), *ini));
        }
        ASSERT_TRUE(guardian.Start()) << "no main window";
        list = ProgramList(guardian.window());
        ASSERT_NE(list, nullptr);
    }

    void Open() {
        d = OpenAddDialog(guardian);
        ASSERT_NE(d.top, nullptr) << "no dialog after 添加";
        ASSERT_TRUE(d.complete()) << "a control is not at its place";
        // The dialog lists the processes when it is created: it is ready once the
        // guardian's own entry is there.
        ASSERT_TRUE(WaitFor([&] { return ItemOf(guardian.pid()) >= 0; }));
    }

    int ItemOf(DWORD pid) {
        for (int i = 0; i < ComboCount(d.combo); ++i)
            if (static_cast<DWORD>(SendMessageW(d.combo, CB_GETITEMDATA, i, 0)) == pid) return i;
        return -1;
    }

    std::wstring Fields() { return Text(d.path) + L"|" + Text(d.title) + L"|" + Text(d.cls) + L"|" + Text(d.combo); }

    HWND Focus() {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        GetGUIThreadInfo(GetWindowThreadProcessId(d.top, nullptr), &gui);
        return gui.hwndFocus;
    }

    // A real click in a field gives it the focus. The guardian takes input in order,
    // so once the focus is there every earlier key and click has been handled.
    bool ClickInto(HWND field) {
        RunXdotool("mousemove" + XdoPoint(field, 40, 10) + " click 1");
        return WaitFor([&] { return Focus() == field; });
    }

    // A message box of the guardian: read, then dismissed.
    MessageBoxView TakeMessageBox() {
        HWND box = WaitForMessageBox(guardian.pid());
        if (!box) return {};
        MessageBoxView view = ReadMessageBox(box);
        dialog_enabled_under_box = IsWindowEnabled(d.top) != FALSE;
        main_enabled_under_box = IsWindowEnabled(guardian.window()) != FALSE;
        icon_yellow = 0;
        for (int y = view.icon.top; y < view.icon.bottom; ++y)
            for (int x = view.icon.left; x < view.icon.right; ++x) {
                COLORREF c = ScreenPixel(x, y);
                icon_yellow += GetRValue(c) > 200 && GetGValue(c) > 160 && GetBValue(c) < 100;
            }
        EXPECT_TRUE(DismissMessageBox(box));
        return view;
    }

    void ExpectInfoBox(const MessageBoxView& box, const wchar_t* text) {
        ASSERT_NE(box.window, nullptr) << "no message box";
        EXPECT_EQ(box.caption, L"信息：");
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.owner, nullptr) << "no owner";
        EXPECT_EQ(box.buttons.size(), 1u) << "MB_OK";
        EXPECT_GT(icon_yellow, 20) << "the exclamation icon";
        EXPECT_FALSE(dialog_enabled_under_box) << "task-modal: the thread's windows are disabled";
        EXPECT_FALSE(main_enabled_under_box);
    }

    Guardian guardian;
    HWND list = nullptr;
    AddDialog d;
    bool dialog_enabled_under_box = true, main_enabled_under_box = true;
    int icon_yellow = 0;
};

TEST_F(AddDialogTest, OpensFromTheMenuWithItsLayoutAndDisablesTheMainWindow) {
    StartWith();
    ASSERT_TRUE(IsWindowEnabled(guardian.window()));
    Open();
    HWND top = d.top;
    EXPECT_EQ(Text(top), L"") << "empty title";
    RECT rc;
    GetWindowRect(top, &rc);
    EXPECT_EQ(rc.right - rc.left, 380);
    EXPECT_EQ(rc.bottom - rc.top, 220);
    EXPECT_NEAR(rc.left, GetSystemMetrics(SM_CXSCREEN) - rc.right, 1) << "centred across";
    EXPECT_NEAR(rc.top, GetSystemMetrics(SM_CYSCREEN) - rc.bottom, 1) << "centred down";
    auto style = static_cast<DWORD>(GetWindowLongW(top, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u) << "fixed border, no maximize box";
    EXPECT_EQ(GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetWindow(top, GW_OWNER), nullptr);
    EXPECT_FALSE(IsWindowEnabled(guardian.window())) << "the main window takes no input meanwhile";

    for (const ExpectedControl& e : kLayout) {
        SCOPED_TRACE(e.name);
        HWND h = ChildAt(top, e.cls, e.x, e.y);
        ASSERT_NE(h, nullptr) << "no such control at its place";
        if (e.field) {
            EXPECT_EQ(h, d.*e.field);
        }
        RECT r = RectInParent(h);
        EXPECT_EQ(r.right - r.left, e.width);
        EXPECT_EQ(r.bottom - r.top, e.height);
        if (e.text) {
            EXPECT_EQ(Text(h), e.text);
        }
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & e.style_mask, e.style);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE)) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), 0u)
            << "no sunken edge";
    }
    // The edit boxes: a one-pixel line around a white inside (the edit control draws
    // its WS_BORDER itself and drops the bit).
    const COLORREF white = RGB(255, 255, 255);
    for (HWND edit : {d.path, d.title, d.cls}) {
        RECT er;
        GetWindowRect(edit, &er);
        const int mid = (er.top + er.bottom) / 2;
        const COLORREF outside = ScreenPixel(er.left - 1, mid);
        for (int x : {static_cast<int>(er.left), static_cast<int>(er.right - 1)}) {
            const COLORREF line = ScreenPixel(x, mid);
            EXPECT_NE(line, white) << "a line at x " << x;
            EXPECT_NE(line, outside) << "a line at x " << x;
        }
        EXPECT_EQ(ScreenPixel(er.left + 1, mid), white) << "one pixel wide, white inside";
        EXPECT_EQ(ScreenPixel(er.right - 2, mid), white);
    }
    // The finder shows its ring and cross over the dialog's background.
    RECT fr;
    GetWindowRect(d.finder, &fr);
    EXPECT_TRUE(Dark(ScreenPixel(fr.left + 16, fr.top + 16))) << "the cross's middle";
    EXPECT_GT(DarkPixels(d.finder), 60) << "ring and cross";
    EXPECT_EQ(ScreenPixel(fr.left + 1, fr.top + 1), ScreenPixel(fr.left - 5, fr.top + 1)) << "transparent corners";

    // Clicks on the main window do nothing while the dialog is open: its second
    // page does not come up.
    HWND tab = ChildAt(guardian.window(), L"SysTabControl32", 20, 50);
    RECT page = TabItemRect(guardian.process(), tab, 1);
    RunXdotool("mousemove" + XdoPoint(tab, (page.left + page.right) / 2, (page.top + page.bottom) / 2) + " click 1");
    ASSERT_TRUE(ClickInto(d.title));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);

    ASSERT_TRUE(CancelAddDialog(d));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(guardian.window()) != FALSE; })) << "enabled again";
    EXPECT_FALSE(FileExists(ConfigFile())) << "取消 writes nothing";

    // The close box closes it too, writing nothing; a fresh dialog each time.
    Open();
    PostMessageW(d.top, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(d.top); }));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(guardian.window()) != FALSE; }));
    EXPECT_FALSE(FileExists(ConfigFile()));
    EXPECT_EQ(ListCount(list), 0);
}

TEST_F(AddDialogTest, ListsTheRunningProcessesAndPickingOneFillsItsPath) {
    Fixture other;
    ASSERT_TRUE(other.Start({L"--window", L"PgFixtureTop", L"其他程序"})) << other.Failure();
    StartWith();
    Open();
    std::vector<Snapshot> mine = ProcessSnapshot();

    // Every item is [id]name with the id as its value, in the snapshot's order.
    std::vector<DWORD> listed;
    for (int i = 0; i < ComboCount(d.combo); ++i) {
        DWORD pid = static_cast<DWORD>(SendMessageW(d.combo, CB_GETITEMDATA, i, 0));
        listed.push_back(pid);
        auto it = std::find_if(mine.begin(), mine.end(), [&](const Snapshot& s) { return s.pid == pid; });
        if (it == mine.end()) continue;  // gone meanwhile
        EXPECT_EQ(ComboItem(d.combo, i), L"[" + std::to_wstring(pid) + L"]" + it->name);
    }
    std::vector<DWORD> common;
    for (const Snapshot& s : mine)
        if (std::find(listed.begin(), listed.end(), s.pid) != listed.end()) common.push_back(s.pid);
    std::vector<DWORD> listed_common;
    for (DWORD pid : listed)
        if (std::find(common.begin(), common.end(), pid) != common.end()) listed_common.push_back(pid);
    EXPECT_EQ(listed_common, common) << "snapshot order, not sorted";
    EXPECT_GE(common.size() + 2, listed.size());
    EXPECT_EQ(GetWindowLongW(d.combo, GWL_STYLE) & CBS_SORT, 0);

    const int fixture_item = ItemOf(other.pid());
    ASSERT_GE(fixture_item, 0);
    EXPECT_EQ(ComboItem(d.combo, fixture_item), L"[" + std::to_wstring(other.pid()) + L"]pg_fixture.exe");
    const int own_item = ItemOf(guardian.pid());
    ASSERT_GE(own_item, 0);

    // Picking clears title and class (as the finder may have filled them) and
    // fills the path of the picked process.
    SetTextOf(d.title, L"旧标题");
    SetTextOf(d.cls, L"OldClass");
    ASSERT_TRUE(PickProcess(d, fixture_item));
    EXPECT_TRUE(WaitFor([&] { return Text(d.path) == fixture::FixturePath(); })) << ToGbk(Text(d.path));
    EXPECT_EQ(Text(d.title), L"");
    EXPECT_EQ(Text(d.cls), L"");
    EXPECT_EQ(Text(d.combo), ComboItem(d.combo, fixture_item));
    ASSERT_TRUE(PickProcess(d, own_item));
    EXPECT_TRUE(WaitFor([&] { return Text(d.path) == GuardianExe(); })) << ToGbk(Text(d.path));

    // A process that has ended meanwhile: the path field empties.
    const DWORD gone_pid = other.pid();
    TerminateProcess(other.process(), 0);
    ASSERT_TRUE(other.WaitExit(5000));
    other.Forget();  // no handle keeps the ended process about
    ASSERT_TRUE(WaitFor([&] {
        HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, gone_pid);
        if (h) CloseHandle(h);
        return h == nullptr;
    })) << "the system still knows the ended process";
    ASSERT_TRUE(PickProcess(d, fixture_item));
    EXPECT_TRUE(WaitFor([&] { return Text(d.path).empty(); })) << ToGbk(Text(d.path));

    // 刷新 lists afresh, empties the combo box's text and the path, keeps title and class.
    ASSERT_TRUE(PickProcess(d, own_item));
    ASSERT_TRUE(WaitFor([&] { return !Text(d.path).empty(); }));
    SetTextOf(d.title, L"标题");
    SetTextOf(d.cls, L"Cls");
    const int before = ComboCount(d.combo);
    Click(d.refresh);
    EXPECT_TRUE(WaitFor([&] { return ItemOf(other.pid()) < 0 && ItemOf(guardian.pid()) >= 0; })) << "listed afresh";
    EXPECT_EQ(ComboCount(d.combo), before - 1);
    EXPECT_EQ(Text(d.combo), L"");
    EXPECT_EQ(SendMessageW(d.combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(d.path), L"");
    EXPECT_EQ(Text(d.title), L"标题");
    EXPECT_EQ(Text(d.cls), L"Cls");
    ASSERT_TRUE(CancelAddDialog(d));
}

TEST_F(AddDialogTest, KeysAndTheRightButtonOnTheComboBoxChangeNothing) {
    StartWith();
    Open();
    ASSERT_GE(ComboCount(d.combo), 3);
    ASSERT_TRUE(PickProcess(d, 1));
    ASSERT_TRUE(WaitFor([&] { return !Text(d.path).empty(); }));
    SetTextOf(d.title, L"标题");
    SetTextOf(d.cls, L"Cls");
    const std::wstring before = Fields();

    ASSERT_TRUE(ClickInto(d.combo_edit));
    RunXdotool("type abc");
    RunXdotool("key Down Down Up End Home BackSpace Delete ctrl+v alt+Down F4 Return Menu shift+F10");
    // A right click, and a quick pair of them (a double click).
    RunXdotool("mousemove" + XdoPoint(d.combo_edit, 30, 10) + " click 3 sleep 0.8 click --repeat 2 --delay 60 3");
    ASSERT_TRUE(ClickInto(d.title)) << "no menu took the click";
    EXPECT_EQ(Fields(), before) << "nothing typed";
    EXPECT_EQ(SendMessageW(d.combo, CB_GETCURSEL, 0, 0), 1) << "no key moves the selection";
    EXPECT_FALSE(SendMessageW(d.combo, CB_GETDROPPEDSTATE, 0, 0)) << "no key opens the list";
    EXPECT_TRUE(PopupMenuGone(guardian.pid())) << "no menu from the right button";

    // Nor do the three fields take typing.
    for (HWND field : {d.path, d.title, d.cls}) {
        ASSERT_TRUE(ClickInto(field));
        RunXdotool("type xyz");
        RunXdotool("key BackSpace Delete ctrl+v");
    }
    ASSERT_TRUE(ClickInto(d.path));
    EXPECT_EQ(Fields(), before);
    ASSERT_TRUE(CancelAddDialog(d));
}

TEST_F(AddDialogTest, DroppedFilesLandOnThePathFieldOnly) {
    const std::wstring file = Scratch() + L"\\工具.exe", other = Scratch() + L"\\b.exe";
    const std::wstring folder = Scratch() + L"\\深淺";
    ASSERT_TRUE(WriteBytes(file, "MZ"));
    ASSERT_TRUE(WriteBytes(other, "MZ"));
    ASSERT_TRUE(MakeFolder(folder));
    StartWith();
    Open();
    const POINT desktop{900, 100};  // where the drag begins: no window of the guardian
    const POINT path = CentreOf(d.path);

    EXPECT_EQ(DragFiles({file}, desktop, path), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(WaitFor([&] { return Text(d.path) == file; })) << ToGbk(Text(d.path));
    EXPECT_EQ(DragFiles({folder}, desktop, path), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(WaitFor([&] { return Text(d.path) == folder; })) << "a folder's path";
    EXPECT_EQ(Text(d.title) + Text(d.cls) + Text(d.combo), L"") << "nothing else touched";

    // Two files: the message, and the field keeps its text.
    DragFiles({file, other}, desktop, path);
    MessageBoxView box = TakeMessageBox();
    ExpectInfoBox(box, L"只能拖放单个文件！");
    EXPECT_EQ(Text(d.path), folder);
    EXPECT_TRUE(IsWindowEnabled(d.top)) << "the dialog takes input again";
    EXPECT_FALSE(IsWindowEnabled(guardian.window())) << "the main window still waits for the dialog";

    // Nowhere else in the dialog takes files.
    for (HWND elsewhere : {d.title, d.combo_edit, d.top}) {
        EXPECT_EQ(DragFiles({other}, desktop, CentreOf(elsewhere)), 0u);
    }
    EXPECT_FALSE(FindProcessWindow(guardian.pid(), L"#32770")) << "no message either";
    EXPECT_EQ(Text(d.path), folder);
    EXPECT_EQ(Text(d.title), L"");
    ASSERT_TRUE(CancelAddDialog(d));
    EXPECT_FALSE(FileExists(ConfigFile()));
}

TEST_F(AddDialogTest, FinderDraggedWithTheMouseReportsTheWindowUnderIt) {
    Fixture other;
    ASSERT_TRUE(other.Start({L"--window", L"PgFinderTop", L"工具窗口", L"--rect", L"20", L"20", L"300", L"200",
                             L"--button", L"确定按钮", L"40", L"60", L"120", L"40"}))
        << other.Failure();
    HWND other_top = other.Window(L"PgFinderTop");
    HWND button = FindWindowExW(other_top, nullptr, L"Button", nullptr);
    ASSERT_NE(button, nullptr);
    StartWith();
    Open();
    // Keys pressed on the combo box during the drag must not reach it either.
    ASSERT_TRUE(ClickInto(d.combo_edit));
    ASSERT_EQ(SendMessageW(d.combo, CB_GETCURSEL, 0, 0), CB_ERR);

    RECT br, fr;
    GetWindowRect(button, &br);
    GetWindowRect(d.finder, &fr);
    const POINT button_edge{br.left + 1, (br.top + br.bottom) / 2};
    const POINT finder_edge{fr.left + 1, fr.top + 3};  // beside the ring and the cross
    const COLORREF button_plain = ScreenPixel(button_edge.x, button_edge.y);
    const COLORREF finder_plain = ScreenPixel(finder_edge.x, finder_edge.y);

    // The pointer over the finder is its own, not the dialog's arrow.
    ASSERT_TRUE(RunXdotool("mousemove" + XdoPoint(d.top, 40, 170)));
    HCURSOR arrow = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (arrow = CurrentCursor()) != nullptr; }));
    ASSERT_TRUE(RunXdotool("mousemove" + XdoPoint(d.finder, 16, 16)));
    HCURSOR finder_pointer = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (finder_pointer = CurrentCursor()) != arrow; })) << "the finder's pointer";

    // Press and hold without moving: the finder reports its own picture box.
    ASSERT_TRUE(RunXdotool("mousedown 1"));
    EXPECT_TRUE(WaitFor([&] { return Text(d.cls) == L"PgPicture"; })) << ToGbk(Fields());
    EXPECT_EQ(Text(d.title), L"");
    EXPECT_EQ(Text(d.path), GuardianExe());
    EXPECT_EQ(Text(d.combo), L"ProcessGuardian.exe");
    EXPECT_EQ(CaptureHolder(d.top), d.finder) << "the finder holds the mouse";
    EXPECT_LT(DarkPixels(d.finder), 5) << "its picture has gone";
    EXPECT_EQ(CurrentCursor(), finder_pointer) << "the pointer stays the finder";
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(finder_edge.x, finder_edge.y) == Framed(finder_plain); }))
        << "framed in red";

    // Onto a button of another program: that control, not its window.
    POINT target = CentreOf(button);
    std::string moves;
    for (int step = 1; step <= 5; ++step)
        moves += " mousemove" + XdoPoint(POINT{fr.left + (target.x - fr.left) * step / 5, fr.top + (target.y - fr.top) * step / 5}) +
                 " sleep 0.05";
    ASSERT_TRUE(RunXdotool(moves.substr(1)));
    EXPECT_TRUE(WaitFor([&] { return Text(d.cls) == L"Button" && Text(d.title) == L"确定按钮"; })) << ToGbk(Fields());
    EXPECT_EQ(Text(d.path), fixture::FixturePath());
    EXPECT_EQ(Text(d.combo), L"pg_fixture.exe");
    EXPECT_EQ(CurrentCursor(), finder_pointer);
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(button_edge.x, button_edge.y) == Framed(button_plain); }))
        << "the button framed in red";
    // Keys now, then over the other program's window and back: the ticks in between
    // handle the keys while they wait.
    ASSERT_TRUE(RunXdotool("key Down Down Down End"));
    ASSERT_TRUE(RunXdotool("type q"));
    ASSERT_TRUE(RunXdotool("mousemove" + XdoPoint(other_top, 250, 20)));
    EXPECT_TRUE(WaitFor([&] { return Text(d.cls) == L"PgFinderTop"; })) << ToGbk(Fields());
    EXPECT_EQ(Text(d.title), L"工具窗口");
    ASSERT_TRUE(RunXdotool("mousemove" + XdoPoint(button, 60, 20)));
    EXPECT_TRUE(WaitFor([&] { return Text(d.cls) == L"Button"; }));
    EXPECT_EQ(SendMessageW(d.combo, CB_GETCURSEL, 0, 0), CB_ERR) << "no key reached the combo box";

    // Let go: the capture ends, the picture is back, the fields keep the last report
    // and the frame is gone.
    ASSERT_TRUE(RunXdotool("mouseup 1"));
    EXPECT_TRUE(WaitFor([&] { return CaptureHolder(d.top) == nullptr && DarkPixels(d.finder) > 60; }));
    EXPECT_EQ(Fields(), fixture::FixturePath() + L"|确定按钮|Button|pg_fixture.exe");
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(button_edge.x, button_edge.y) == button_plain; })) << "frame erased";

    // The last window reported is kept from one drag to the next: a drag that
    // starts on it rewrites nothing until the mouse reaches another window.
    ASSERT_TRUE(RunXdotool("mousemove" + XdoPoint(d.finder, 16, 16) + " mousedown 1"));
    EXPECT_TRUE(WaitFor([&] { return Text(d.cls) == L"PgPicture"; }));
    ASSERT_TRUE(RunXdotool("mouseup 1"));
    EXPECT_TRUE(WaitFor([&] { return CaptureHolder(d.top) == nullptr && DarkPixels(d.finder) > 60; }));
    const int own_item = ItemOf(guardian.pid());
    ASSERT_GE(own_item, 0);
    ASSERT_TRUE(PickProcess(d, own_item));
    ASSERT_TRUE(WaitFor([&] { return Text(d.cls).empty(); }));
    const std::wstring picked = Fields();
    ASSERT_TRUE(RunXdotool("mousemove" + XdoPoint(d.finder, 16, 16) + " mousedown 1"));
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(finder_edge.x, finder_edge.y) == Framed(finder_plain); }))
        << "a tick has framed the picture box";
    EXPECT_EQ(Fields(), picked) << "the same window as last time: not rewritten";
    ASSERT_TRUE(RunXdotool("mousemove" + XdoPoint(button, 50, 20)));
    EXPECT_TRUE(WaitFor([&] { return Text(d.cls) == L"Button"; })) << "another window: rewritten";
    ASSERT_TRUE(RunXdotool("mouseup 1"));
    EXPECT_TRUE(WaitFor([&] { return CaptureHolder(d.top) == nullptr; }));
    ASSERT_TRUE(CancelAddDialog(d));
}

TEST_F(AddDialogTest, AddWithoutAPathShowsTheMessageAndKeepsTheDialog) {
    StartWith();
    Open();
    PostMessageW(d.add, BM_CLICK, 0, 0);  // the message box would block a sent click
    MessageBoxView box = TakeMessageBox();
    ExpectInfoBox(box, L"无效参数！");
    EXPECT_TRUE(IsWindow(d.top)) << "the dialog stays open";
    EXPECT_TRUE(IsWindowEnabled(d.top));
    EXPECT_FALSE(IsWindowEnabled(guardian.window()));
    // A path that names nothing: the same.
    SetTextOf(d.path, Scratch() + L"\\没有.exe");
    PostMessageW(d.add, BM_CLICK, 0, 0);
    box = TakeMessageBox();
    EXPECT_EQ(box.text, L"无效参数！");
    EXPECT_TRUE(IsWindow(d.top));
    ASSERT_TRUE(CancelAddDialog(d));
    EXPECT_FALSE(FileExists(ConfigFile())) << "nothing written";
    EXPECT_EQ(ListCount(list), 0);
}

TEST_F(AddDialogTest, AddWritesTheSectionUnderTheNextFreeNumber) {
    const std::string mail = "[发信参数]\r\nSMTP服务器=smtp.qq.com\r\n服务器端口=587\r\n";
    const std::string one = "[1]\r\n窗口标题=记事本\r\n窗口类名=Notepad\r\n文件名称=notepad.exe\r\n运行目录=C:\\Windows\\\r\n";
    const std::string three = "[3]\r\n窗口标题=\r\n窗口类名=\r\n文件名称=worker.exe\r\n运行目录=D:\\Tools\\\r\n";
    const std::string ini = mail + one + three;
    const std::wstring folder = Scratch() + L"\\深淺";
    ASSERT_TRUE(MakeFolder(folder));
    Fixture other;
    ASSERT_TRUE(other.Start({L"--window", L"PgFinderTop", L"工具窗口", L"--rect", L"20", L"20", L"300", L"200",
                             L"--button", L"确定按钮", L"40", L"60", L"120", L"40"}))
        << other.Failure();
    HWND button = FindWindowExW(other.Window(L"PgFinderTop"), nullptr, L"Button", nullptr);
    ASSERT_NE(button, nullptr);
    StartWith(&ini);
    ASSERT_TRUE(WaitFor([&] { return ListCount(list) == 2; }));

    // A folder whose name ends in a character with 0x5C as its second byte: its
    // name is the file name, its parent the directory. Number 2 is free.
    Open();
    ASSERT_EQ(DragFiles({folder}, POINT{900, 100}, CentreOf(d.path)), static_cast<DWORD>(DROPEFFECT_COPY));
    ASSERT_TRUE(WaitFor([&] { return Text(d.path) == folder; }));
    Click(d.add);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(d.top); })) << "closed after adding";
    const std::string scratch_dir = ToGbk(Scratch()) + "\\";
    const std::string two = "[2]\r\n窗口标题=\r\n窗口类名=\r\n文件名称=深淺\r\n运行目录=" + scratch_dir + "\r\n";
    EXPECT_EQ(ReadBytes(ConfigFile()), ini + two) << "the section at the end of the file, its keys in order";
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(guardian.window()) != FALSE; }));
    Rows expected_rows = {{L"1", L"记事本", L"Notepad", L"notepad.exe", L"C:\\Windows\\", L""},
                          {L"3", L"", L"", L"worker.exe", L"D:\\Tools\\", L""},
                          {L"2", L"", L"", L"深淺", Scratch() + L"\\", L""}};
    EXPECT_TRUE(WaitFor([&] { return ListCount(list) == 3; }));
    EXPECT_EQ(ListRows(guardian.process(), list, 6), expected_rows) << "the new row at the end, its status empty";

    // The finder on the other program's button, then 添加: title, class and the
    // program's path, under number 4. Twice: two numbers for the same program.
    const std::string fixture_dir = ToGbk(fixture::FixturePath().substr(0, fixture::FixturePath().rfind(L'\\') + 1));
    std::string expected = ini + two;
    for (const char* number : {"4", "5"}) {
        SCOPED_TRACE(number);
        Open();
        ASSERT_TRUE(RunXdotool("mousemove" + XdoPoint(d.finder, 16, 16) + " mousedown 1 sleep 0.2 mousemove" +
                               XdoPoint(button, 50, 20) + " sleep 0.1 mousemove" + XdoPoint(button, 52, 20)));
        EXPECT_TRUE(WaitFor([&] { return Text(d.cls) == L"Button"; })) << ToGbk(Fields());
        ASSERT_TRUE(RunXdotool("mouseup 1"));
        ASSERT_TRUE(WaitFor([&] { return CaptureHolder(d.top) == nullptr; }));
        Click(d.add);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(d.top); }));
        expected += std::string("[") + number + "]\r\n窗口标题=确定按钮\r\n窗口类名=Button\r\n文件名称=pg_fixture.exe\r\n运行目录=" +
                    fixture_dir + "\r\n";
        EXPECT_EQ(ReadBytes(ConfigFile()), expected);
        expected_rows.push_back({FromGbk(number), L"确定按钮", L"Button", L"pg_fixture.exe", FromGbk(fixture_dir), L""});
        EXPECT_TRUE(WaitFor([&] { return ListCount(list) == static_cast<int>(expected_rows.size()); }));
        EXPECT_EQ(ListRows(guardian.process(), list, 6), expected_rows);
    }
}

TEST_F(AddDialogTest, ARemovedProgramsNumberGoesToTheNextOneAdded) {
    std::string ini;
    for (const char* n : {"1", "2", "3"})
        ini += std::string("[") + n + "]\r\n窗口标题=\r\n窗口类名=\r\n文件名称=p" + n + ".exe\r\n运行目录=C:\\P\\\r\n";
    const std::wstring file = Scratch() + L"\\new.exe";
    ASSERT_TRUE(WriteBytes(file, "MZ"));
    StartWith(&ini);
    ASSERT_TRUE(WaitFor([&] { return ListCount(list) == 3; }));
    // Remove program 2 through the list's menu.
    ASSERT_TRUE(ListSelect(guardian.process(), list, 1));
    RECT row = ListItemRect(guardian.process(), list, 1);
    RightClickAt(list, 120, (row.top + row.bottom) / 2);
    HWND menu = WaitForPopupMenu(guardian.pid());
    ASSERT_NE(menu, nullptr);
    SendKeysToMenu(menu, {VK_DOWN, VK_RETURN});
    ASSERT_TRUE(WaitFor([&] { return ListCount(list) == 2; }));

    Open();
    ASSERT_EQ(DragFiles({file}, POINT{900, 100}, CentreOf(d.path)), static_cast<DWORD>(DROPEFFECT_COPY));
    ASSERT_TRUE(WaitFor([&] { return Text(d.path) == file; }));
    Click(d.add);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(d.top); }));
    std::string expected;
    for (const char* n : {"1", "3"})
        expected += std::string("[") + n + "]\r\n窗口标题=\r\n窗口类名=\r\n文件名称=p" + n + ".exe\r\n运行目录=C:\\P\\\r\n";
    expected += "[2]\r\n窗口标题=\r\n窗口类名=\r\n文件名称=new.exe\r\n运行目录=" + ToGbk(Scratch()) + "\\\r\n";
    EXPECT_EQ(ReadBytes(ConfigFile()), expected);
    EXPECT_TRUE(WaitFor([&] { return ListCount(list) == 3; }));
    EXPECT_EQ(ListRows(guardian.process(), list, 6),
              (Rows{{L"1", L"", L"", L"p1.exe", L"C:\\P\\", L""},
                    {L"3", L"", L"", L"p3.exe", L"C:\\P\\", L""},
                    {L"2", L"", L"", L"new.exe", Scratch() + L"\\", L""}}))
        << "number 2 again, its row at the end";
}

}  // namespace
}  // namespace pg::test
