// The main window of the running guardian, checked from outside: layout, rows
// loaded from the file, the context menu and removal.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>

#include "app/main_window_controls.h"
#include "tests/app/app_fixture.h"

namespace pg::test {
namespace {

enum class Parent { Window, Tab, Group };

struct ExpectedControl {
    const char* name;
    const wchar_t* cls;
    Parent parent;
    int x, y, width, height;
    const wchar_t* text;  // nullptr: not a text control
    DWORD style_mask, style;
};

constexpr DWORD kEditBits = ES_PASSWORD | ES_READONLY | ES_AUTOHSCROLL | ES_MULTILINE | ES_NUMBER;
constexpr DWORD kListBits = LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_EDITLABELS |
                            LVS_NOCOLUMNHEADER | WS_BORDER;

const ExpectedControl kLayout[] = {
    {main_window::kMonitorButton, L"Button", Parent::Window, 20, 20, 80, 20, L"监视", 0xF, BS_PUSHBUTTON},
    {main_window::kMailPicture, L"PgPicture", Parent::Window, 120, 20, 20, 20, nullptr, WS_BORDER | WS_DLGFRAME, 0},
    {main_window::kMailStatus, L"Static", Parent::Window, 142, 20, 316, 20, L"发信服务：等待连接", SS_TYPEMASK, SS_LEFT},
    {main_window::kTabs, L"SysTabControl32", Parent::Window, 20, 50, 580, 252, nullptr, 0, 0},
    {main_window::kProgramList, L"SysListView32", Parent::Tab, 0, 22, 580, 230, nullptr, kListBits,
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER},
    {main_window::kMailGroup, L"Button", Parent::Tab, 10, 30, 320, 210, L"异常通知", 0xF, BS_GROUPBOX},
    {main_window::kServerLabel, L"Static", Parent::Group, 20, 20, 70, 20, L"SMTP服务器：", SS_TYPEMASK, SS_LEFT},
    {main_window::kServerField, L"ComboBox", Parent::Group, 90, 20, 150, 20, L"", 0x3, CBS_DROPDOWN},
    {main_window::kPortLabel, L"Static", Parent::Group, 20, 50, 70, 20, L"服务器端口：", SS_TYPEMASK, SS_LEFT},
    {main_window::kPortField, L"Edit", Parent::Group, 90, 50, 150, 20, L"", kEditBits, ES_AUTOHSCROLL},
    {main_window::kUserLabel, L"Static", Parent::Group, 20, 80, 70, 20, L"\u3000\u3000用户名：", SS_TYPEMASK, SS_LEFT},
    {main_window::kUserField, L"Edit", Parent::Group, 90, 80, 150, 20, L"", kEditBits, ES_AUTOHSCROLL},
    {main_window::kPasswordLabel, L"Static", Parent::Group, 20, 110, 70, 20, L"\u3000\u3000\u3000密码：", SS_TYPEMASK, SS_LEFT},
    {main_window::kPasswordField, L"Edit", Parent::Group, 90, 110, 150, 20, L"", kEditBits, ES_AUTOHSCROLL | ES_PASSWORD},
    {main_window::kMailboxLabel, L"Static", Parent::Group, 20, 140, 70, 20, L"\u3000收信邮箱：", SS_TYPEMASK, SS_LEFT},
    {main_window::kMailboxField, L"Edit", Parent::Group, 90, 140, 150, 20, L"", kEditBits, ES_AUTOHSCROLL},
    {main_window::kConnectButton, L"Button", Parent::Group, 240, 20, 60, 20, L"连接", 0xF, BS_PUSHBUTTON},
    {main_window::kTestButton, L"Button", Parent::Group, 240, 140, 60, 20, L"测试", 0xF, BS_PUSHBUTTON},
    {main_window::kSaveButton, L"Button", Parent::Group, 100, 175, 90, 20, L"保存参数", 0xF, BS_PUSHBUTTON},
};

struct ExpectedColumn {
    const wchar_t* header;
    int width;
};
const ExpectedColumn kColumns[] = {{L"ID", 0},         {L"窗口标题", 100}, {L"窗口类名", 100},
                                   {L"文件名称", 100}, {L"运行目录", 100}, {L"状态", 160}};

using Rows = std::vector<std::vector<std::wstring>>;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DeleteFileIfAny(ConfigFile())); }

    void StartWith(const std::string* ini) {
        if (ini) {
            ASSERT_TRUE(WriteBytes(ConfigFile(), *ini));
        }
        ASSERT_TRUE(guardian.Start()) << "no main window";
        c = LocateControls(guardian.window());
        ASSERT_NE(c.list, nullptr);
        ASSERT_NE(c.group, nullptr);
    }

    Rows RowsNow() { return ListRows(guardian.process(), c.list, 6); }

    // Right click at a point of the list; the menu that shows, or nullptr.
    HWND RightClickList(int x, int y, POINT* cursor = nullptr) {
        EXPECT_TRUE(PopupMenuGone(guardian.pid()));
        RightClickAt(c.list, x, y);
        HWND menu = WaitForPopupMenu(guardian.pid());
        if (cursor) {
            *cursor = {x, y};
            ClientToScreen(c.list, cursor);
        }
        return menu;
    }

    void RightClickRowAndChoose(int row) {
        RECT rc = ListItemRect(guardian.process(), c.list, row);
        clicks_ += 9;  // never twice at one spot: that would be a double click
        HWND menu = RightClickList(rc.left + 100 + clicks_ % 200, (rc.top + rc.bottom) / 2);
        ASSERT_NE(menu, nullptr);
        SendKeysToMenu(menu, {VK_DOWN, VK_RETURN});
        ASSERT_TRUE(WaitFor([&] { return PopupMenuGone(guardian.pid()); }));
    }

    Guardian guardian;
    MainWindowControls c;
    int clicks_ = 0;
};

TEST_F(MainWindowTest, WindowAndControlsFollowTheLayout) {
    StartWith(nullptr);
    HWND top = guardian.window();
    EXPECT_EQ(Text(top), L"Kavrel进程守护1.0(Brenhollow论坛)");
    RECT rc;
    GetWindowRect(top, &rc);
    EXPECT_EQ(rc.right - rc.left, 630);
    EXPECT_EQ(rc.bottom - rc.top, 370);
    EXPECT_NEAR(rc.left, GetSystemMetrics(SM_CXSCREEN) - rc.right, 1) << "centred on the screen across";
    EXPECT_NEAR(rc.top, GetSystemMetrics(SM_CYSCREEN) - rc.bottom, 1) << "centred on the screen down";
    auto style = static_cast<DWORD>(GetWindowLongW(top, GWL_STYLE));
    auto ex = static_cast<DWORD>(GetWindowLongW(top, GWL_EXSTYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u) << "fixed border, no maximize box";
    EXPECT_EQ(ex & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(GetMenu(top), nullptr) << "the menu is hidden: no menu bar";
    RECT client;
    GetClientRect(top, &client);
    EXPECT_GT(client.bottom, 370 - 40) << "no menu bar takes client height";

    std::map<Parent, HWND> parents{{Parent::Window, top}, {Parent::Tab, c.tab}, {Parent::Group, c.group}};
    int row = 0;
    for (const ExpectedControl& e : kLayout) {
        SCOPED_TRACE(e.name);
        HWND h = ChildAt(parents[e.parent], e.cls, e.x, e.y);
        ASSERT_NE(h, nullptr) << "no such control at its place";
        // IDs by layout row, from 101: a driver finds each control with GetDlgItem.
        EXPECT_EQ(GetDlgCtrlID(h), 101 + row++);
        EXPECT_EQ(GetDlgItem(parents[e.parent], GetDlgCtrlID(h)), h);
        RECT r = RectInParent(h);
        EXPECT_EQ(r.right - r.left, e.width);
        EXPECT_EQ(r.bottom - r.top, e.height);
        if (e.text) {
            EXPECT_EQ(Text(h), e.text);
        }
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & e.style_mask, e.style);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE)) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), 0u)
            << "no sunken edge";
        if (std::wstring(e.cls) == L"Edit") {
            EXPECT_GE(static_cast<unsigned>(SendMessageW(h, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu) << "no length limit";
        }
    }
    // The combo box's one list item is the QQ Mail server, none selected.
    ASSERT_EQ(ComboCount(c.combo), 1);
    EXPECT_EQ(ComboItem(c.combo, 0), L"smtp.qq.com");
    EXPECT_EQ(SendMessageW(c.combo, CB_GETCURSEL, 0, 0), CB_ERR);

    // The list: six real columns, report view, full-row selection and grid lines.
    HWND header = reinterpret_cast<HWND>(SendMessageW(c.list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ListHeader(guardian.process(), c.list, i), kColumns[i].header);
        EXPECT_EQ(SendMessageW(c.list, LVM_GETCOLUMNWIDTH, i, 0), kColumns[i].width);
        int fmt = ListColumnFormat(guardian.process(), c.list, i);
        EXPECT_EQ(fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE), LVCFMT_LEFT);
    }
    EXPECT_EQ(GetWindowLongW(header, GWL_STYLE) & HDS_DRAGDROP, 0) << "headers are not dragged";
    EXPECT_NE(GetWindowLongW(header, GWL_STYLE) & HDS_BUTTONS, 0) << "headers can be clicked";
    auto lvex = static_cast<DWORD>(SendMessageW(c.list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(lvex & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_EQ(lvex & (LVS_EX_CHECKBOXES | LVS_EX_TRACKSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_ONECLICKACTIVATE), 0u);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(c.list, LVM_GETTEXTCOLOR, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(c.list, LVM_GETBKCOLOR, 0, 0)), RGB(255, 255, 255));

    // Two pages, "程序列表" shown first; clicking "设置" shows the mail controls instead.
    ASSERT_EQ(TabCount(c.tab), 2);
    EXPECT_EQ(TabTitle(guardian.process(), c.tab, 0), L"程序列表");
    EXPECT_EQ(TabTitle(guardian.process(), c.tab, 1), L"设置");
    EXPECT_EQ(SendMessageW(c.tab, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(c.list));
    EXPECT_FALSE(IsWindowVisible(c.group));
    RECT item = TabItemRect(guardian.process(), c.tab, 1);
    LeftClickAt(c.tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(c.group) && !IsWindowVisible(c.list); }));
    // A page chosen by message (TCM_SETCURSEL, which sends no notification) shows too.
    for (int page : {0, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "TCM_SETCURSEL " << page);
        SendMessageW(c.tab, TCM_SETCURSEL, page, 0);
        EXPECT_EQ(SendMessageW(c.tab, TCM_GETCURSEL, 0, 0), page);
        EXPECT_EQ(IsWindowVisible(c.list) != FALSE, page == 0);
        EXPECT_EQ(IsWindowVisible(c.group) != FALSE, page == 1);
    }

    // Closing the window ends the process with exit code 0 and writes nothing.
    ASSERT_TRUE(guardian.Close());
    DWORD code = 1;
    GetExitCodeProcess(guardian.process(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(FileExists(ConfigFile())) << "a first start creates no file";
}

TEST_F(MainWindowTest, RowsComeFromTheSectionsInFileOrder) {
    const std::string ini = Ini({
        "[1]", "窗口标题=记事本", "窗口类名=Notepad", "文件名称=notepad.exe", "运行目录=C:\\Windows\\",
        "[发信参数]", "SMTP服务器=smtp.example.com", "服务器端口=25", "用户名=user@example.com",
        "密码=plain-secret", "收信邮箱=box@example.com",
        "[7]", "文件名称=worker.exe",                           // missing keys: empty cells
        "[工具]", "窗口标题=标题", "窗口类名=类", "文件名称=a.exe", "运行目录=D:\\A\\",  // not a number
        "[1]", "窗口标题=重复",                                   // a name twice: two rows
        "[3]",                                                     // no keys at all
    });
    StartWith(&ini);
    // The loader fills rows in order: once the last row is there, the others are complete.
    Rows rows;
    EXPECT_TRUE(WaitFor([&] {
        rows = RowsNow();
        return rows.size() == 5 && rows[4][0] == L"3";
    }));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"1", L"记事本", L"Notepad", L"notepad.exe", L"C:\\Windows\\", L""}));
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"7", L"", L"", L"worker.exe", L"", L""}));
    EXPECT_EQ(rows[2], (std::vector<std::wstring>{L"工具", L"标题", L"类", L"a.exe", L"D:\\A\\", L""}));
    EXPECT_EQ(rows[3], rows[0]) << "both rows of a doubled name show what the reader gives for it";
    EXPECT_EQ(rows[4], (std::vector<std::wstring>{L"3", L"", L"", L"", L"", L""}));

    // Loading changes nothing in the file.
    EXPECT_EQ(ReadBytes(ConfigFile()), ini);
}

TEST_F(MainWindowTest, ContextMenuOffersOneItemByTheSelection) {
    const std::string ini = Ini({"[1]", "文件名称=a.exe", "运行目录=C:\\A\\", "[2]", "文件名称=b.exe",
                                 "运行目录=C:\\B\\"});
    StartWith(&ini);
    ASSERT_TRUE(WaitFor([&] { return ListCount(c.list) == 2 && ListCell(guardian.process(), c.list, 1, 4) == L"C:\\B\\"; }));
    RECT row0 = ListItemRect(guardian.process(), c.list, 0);
    RECT row1 = ListItemRect(guardian.process(), c.list, 1);
    int below = row1.bottom + 40;

    // Right click below the rows: no selection, the menu pops up 3 pixels right and
    // down of the cursor. Dismissed, it changes nothing.
    ASSERT_TRUE(ListSelect(guardian.process(), c.list, 0));
    POINT cursor;
    HWND menu = RightClickList(200, below, &cursor);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ListSelected(c.list), -1) << "a click beside the rows clears the selection";
    RECT empty_menu;
    GetWindowRect(menu, &empty_menu);
    EXPECT_EQ(empty_menu.left, cursor.x + 3);
    EXPECT_EQ(empty_menu.top, cursor.y + 3);
    SendKeysToMenu(menu, {VK_ESCAPE});
    ASSERT_TRUE(WaitFor([&] { return PopupMenuGone(guardian.pid()); }));
    EXPECT_EQ(ListCount(c.list), 2);

    // A second right click at the same spot soon after is a right click too (the
    // list reports it as a double click).
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        menu = RightClickList(230, below);
        ASSERT_NE(menu, nullptr);
        SendKeysToMenu(menu, {VK_ESCAPE});
        ASSERT_TRUE(WaitFor([&] { return PopupMenuGone(guardian.pid()); }));
    }

    // Its only item is "添加", not "移除": choosing it removes nothing and opens the
    // add dialog (the window with the empty title), which 取消 closes again.
    menu = RightClickList(260, below);
    ASSERT_NE(menu, nullptr);
    SendKeysToMenu(menu, {VK_DOWN, VK_RETURN});
    ASSERT_TRUE(WaitFor([&] { return PopupMenuGone(guardian.pid()); }));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindProcessWindow(guardian.pid(), L"PgWindow", L"")) != nullptr; }));
    EXPECT_EQ(ListCount(c.list), 2);
    EXPECT_EQ(ReadBytes(ConfigFile()), ini);
    PostMessageW(ChildAt(dialog, L"Button", 220, 150), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) && IsWindowEnabled(c.top); }));
    EXPECT_EQ(ReadBytes(ConfigFile()), ini);

    // On a row: the row is selected, and the menu is as high as the other: one item.
    menu = RightClickList(150, (row1.top + row1.bottom) / 2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ListSelected(c.list), 1);
    RECT row_menu;
    GetWindowRect(menu, &row_menu);
    EXPECT_EQ(row_menu.bottom - row_menu.top, empty_menu.bottom - empty_menu.top) << "one item in both menus";
    SendKeysToMenu(menu, {VK_ESCAPE});
    ASSERT_TRUE(WaitFor([&] { return PopupMenuGone(guardian.pid()); }));
    EXPECT_EQ(ListCount(c.list), 2) << "dismissed: nothing removed";

    // The first item is "移除" ("添加" would come before it): it removes the row.
    menu = RightClickList(150, (row0.top + row0.bottom) / 2);
    ASSERT_NE(menu, nullptr);
    SendKeysToMenu(menu, {VK_DOWN, VK_RETURN});
    ASSERT_TRUE(WaitFor([&] { return ListCount(c.list) == 1; }));
    EXPECT_EQ(ListCell(guardian.process(), c.list, 0, 0), L"2");
}

TEST_F(MainWindowTest, RemovalCutsTheProgramOutOfTheFile) {
    const std::vector<std::string> blocks = {
        Ini({"[发信参数]", "SMTP服务器=", "服务器端口=587", "用户名=", "密码=", "收信邮箱="}),
        Ini({"[1]", "窗口标题=记事本", "窗口类名=Notepad", "文件名称=notepad.exe", "运行目录=C:\\Windows\\"}),
        Ini({"[3]"}),
        Ini({"[10]", "窗口标题=工具窗口", "窗口类名=ToolWnd", "文件名称=工具.exe", "运行目录=D:\\工具\\"}),
        Ini({"[2]", "窗口标题=", "窗口类名=", "文件名称=worker.exe", "运行目录=D:\\Tools\\"}),
    };
    auto file_without = [&](std::vector<size_t> gone) {
        std::string s;
        for (size_t i = 0; i < blocks.size(); ++i)
            if (std::find(gone.begin(), gone.end(), i) == gone.end()) s += blocks[i];
        return s;
    };
    const std::string ini = file_without({});
    StartWith(&ini);
    ASSERT_TRUE(WaitFor([&] { return ListCount(c.list) == 4 && ListCell(guardian.process(), c.list, 3, 4) == L"D:\\Tools\\"; }));

    // A click on the header of "文件名称" sorts nothing, and dragging the header of
    // "窗口类名" to another place moves no column. The right click after them, in
    // the same run of mouse events, tells when the mouse has done.
    POINT origin{0, 0};
    ClientToScreen(c.list, &origin);
    auto at = [&](int x, int y) { return " " + std::to_string(origin.x + x) + " " + std::to_string(origin.y + y); };
    ASSERT_TRUE(PopupMenuGone(guardian.pid()));
    RunXdotool("mousemove" + at(250, 8) + " click 1 mousemove" + at(150, 8) + " mousedown 1 mousemove" + at(200, 8) +
               " mousemove" + at(300, 8) + " mousemove" + at(350, 8) + " mouseup 1 mousemove" + at(320, 200) +
               " click 3");
    HWND menu = WaitForPopupMenu(guardian.pid());
    ASSERT_NE(menu, nullptr);
    SendKeysToMenu(menu, {VK_ESCAPE});
    ASSERT_TRUE(WaitFor([&] { return PopupMenuGone(guardian.pid()); }));
    std::vector<std::wstring> numbers;
    for (int r = 0; r < ListCount(c.list); ++r) numbers.push_back(ListCell(guardian.process(), c.list, r, 0));
    EXPECT_EQ(numbers, (std::vector<std::wstring>{L"1", L"3", L"10", L"2"})) << "rows in file order";
    RemoteBuffer order_buffer(guardian.process(), 6 * sizeof(int));
    ASSERT_TRUE(SendMessageW(c.list, LVM_GETCOLUMNORDERARRAY, 6, reinterpret_cast<LPARAM>(order_buffer.at())));
    int order[6] = {};
    ASSERT_TRUE(order_buffer.Read(order, sizeof order));
    EXPECT_EQ(std::vector<int>(order, order + 6), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "columns in place";

    struct Step {
        const wchar_t* number;  // the program whose row is removed
        std::vector<const wchar_t*> rows_left;
        std::vector<size_t> blocks_gone;
    };
    const Step steps[] = {
        {L"1", {L"3", L"10", L"2"}, {1}},            // first program, keys and header
        {L"3", {L"10", L"2"}, {1, 2}},               // a section without keys
        {L"2", {L"10"}, {1, 2, 4}},                  // the last section of the file
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "removing " << ToGbk(s.number));
        int row = -1;
        for (int r = 0; r < ListCount(c.list); ++r)
            if (ListCell(guardian.process(), c.list, r, 0) == s.number) row = r;
        ASSERT_GE(row, 0);
        size_t before = static_cast<size_t>(ListCount(c.list));
        RightClickRowAndChoose(row);
        ASSERT_TRUE(WaitFor([&] { return static_cast<size_t>(ListCount(c.list)) == before - 1; }));
        std::vector<std::wstring> left;
        for (int r = 0; r < ListCount(c.list); ++r) left.push_back(ListCell(guardian.process(), c.list, r, 0));
        EXPECT_EQ(left, std::vector<std::wstring>(s.rows_left.begin(), s.rows_left.end()));
        EXPECT_EQ(ReadBytes(ConfigFile()), file_without(s.blocks_gone));
    }

    // Without a file the row still goes, and no file is made.
    ASSERT_TRUE(DeleteFileIfAny(ConfigFile()));
    RightClickRowAndChoose(0);
    ASSERT_TRUE(WaitFor([&] { return ListCount(c.list) == 0; }));
    EXPECT_FALSE(FileExists(ConfigFile()));
}

// The row is removed by its identity and its section by the name's own bytes, which
// the list can show only as well as GBK allows: a name that is not valid GBK (a lead
// byte with no valid second byte) is cut out exactly all the same.
TEST_F(MainWindowTest, RemovalCutsASectionWhoseNameIsNotValidGbk) {
    const std::string odd = "x\x81\x7F";
    const std::vector<std::string> blocks = {
        Ini({"[1]", "窗口标题=甲", "文件名称=a.exe", "运行目录=C:\\A\\"}),
        Ini({"[" + odd + "]", "窗口标题=怪", "窗口类名=Odd", "文件名称=odd.exe", "运行目录=C:\\O\\"}),
        Ini({"[2]", "文件名称=b.exe", "运行目录=C:\\B\\"}),
    };
    const std::string ini = blocks[0] + blocks[1] + blocks[2];
    StartWith(&ini);
    ASSERT_TRUE(WaitFor([&] { return ListCount(c.list) == 3; }));
    EXPECT_EQ(ListCell(guardian.process(), c.list, 1, 3), L"odd.exe");
    EXPECT_NE(ToGbk(ListCell(guardian.process(), c.list, 1, 0)), odd) << "the cell cannot give the name back";

    RightClickRowAndChoose(1);
    ASSERT_TRUE(WaitFor([&] { return ListCount(c.list) == 2; }));
    EXPECT_EQ(ListCell(guardian.process(), c.list, 0, 0), L"1");
    EXPECT_EQ(ListCell(guardian.process(), c.list, 1, 0), L"2");
    EXPECT_EQ(ReadBytes(ConfigFile()), blocks[0] + blocks[2]);
}

struct MainWindowSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<MainWindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    wchar_t cls[32] = {};
    GetClassNameW(h, cls, 32);
    if (owner != s->pid || wcscmp(cls, L"PgWindow") != 0) return TRUE;
    s->found = h;
    return FALSE;
}

// The main window of the process, shown yet or not.
HWND AnyMainWindow(DWORD pid) {
    MainWindowSearch search{pid, nullptr};
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The loader reads 5000 programs in a few milliseconds, before the window can be
// found from outside. So the close is asked for as soon as the window exists, before
// it shows: it waits in the queue and ends the process as the message loop begins,
// with the loader's rows in the table and at most on their way to the list.
TEST_F(MainWindowTest, ClosingWhileTheListLoadsEndsTheProcessAndKeepsTheFile) {
    constexpr int kPrograms = 5000;
    std::string ini = Ini({"[发信参数]", "SMTP服务器=smtp.qq.com"});
    for (int i = 1; i <= kPrograms; ++i)
        ini += Ini({"[" + std::to_string(i) + "]", "窗口标题=标题", "窗口类名=类", "文件名称=p.exe", "运行目录=C:\\P\\"});
    ASSERT_TRUE(WriteBytes(ConfigFile(), ini));
    std::wstring exe = GuardianExe(), cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    HWND window = nullptr;
    const bool found = WaitFor(
        [&] {
            window = AnyMainWindow(pi.dwProcessId);
            return window != nullptr;
        },
        std::chrono::seconds(20));
    if (found) PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(pi.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(found) << "no main window";
    ASSERT_TRUE(ended) << "still running after the close";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadBytes(ConfigFile()), ini);
}

TEST_F(MainWindowTest, DamagedFileNeitherStopsTheWindowNorLosesOtherPrograms) {
    using namespace std::string_literals;
    const std::string mail = Ini({"[发信参数]", "SMTP服务器=smtp.example.com", "服务器端口=25",
                                  "用户名=" + std::string(1 << 20, 'u'),              // a 1 MB value
                                  "密码=DPAPI:" + std::string(30001, 'A'),            // a huge marked value
                                  "收信邮箱=box@example.com",
                                  "\xFF\xFE\x80 no equals sign\x81",                   // odd bytes, no key
                                  "[broken header"});
    const std::string first = Ini({"[1]", "窗口标题=标题", "窗口类名=\x81\x20" "Cls", "文件名称=a.exe",
                                   "运行目录=C:\\A\\"});
    std::string rest;
    for (int i = 2; i < 10002; ++i) rest += Ini({"[" + std::to_string(i) + "]"});  // 10000 sections
    // A NUL byte ends what the section lister reads, not the file: nothing after it may get lost.
    rest += Ini({"[标记]", "窗口标题=前\0后"s, "[20000]", "文件名称=z.exe"});
    const std::string ini = mail + first + rest;
    StartWith(&ini);

    // The fields hold what the reader gives: a long value cut to a bounded length, a
    // marked value that is no password as the empty field.
    EXPECT_EQ(Text(c.combo), L"smtp.example.com");
    EXPECT_EQ(Text(c.port), L"25");
    std::wstring user = Text(c.user);
    EXPECT_GT(user.size(), 1000u);
    EXPECT_LT(user.size(), 65536u);
    EXPECT_EQ(user.find_first_not_of(L'u'), std::wstring::npos);
    EXPECT_EQ(Text(c.password), L"");
    EXPECT_EQ(Text(c.mailbox), L"box@example.com");

    ASSERT_TRUE(WaitFor([&] { return ListCount(c.list) >= 2; }));
    EXPECT_EQ(ListCell(guardian.process(), c.list, 0, 0), L"1");
    EXPECT_EQ(ListCell(guardian.process(), c.list, 0, 3), L"a.exe");
    EXPECT_EQ(ListCell(guardian.process(), c.list, 1, 0), L"2");

    // With ten thousand rows the window answers, and removing the damaged program
    // cuts exactly its block.
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(c.top, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer), 0u) << "the window answers";
    RightClickRowAndChoose(0);
    ASSERT_TRUE(WaitFor([&] { return ListCell(guardian.process(), c.list, 0, 0) == L"2"; }));
    EXPECT_EQ(ReadBytes(ConfigFile()), mail + rest);
    // Every program the lister names is there: the last one is the section whose
    // value holds the NUL byte, with the part of the value before it.
    ASSERT_TRUE(WaitFor([&] { return ListCount(c.list) == 10001; }));
    EXPECT_EQ(ListCell(guardian.process(), c.list, 9999, 0), L"10001");
    EXPECT_EQ(ListCell(guardian.process(), c.list, 10000, 0), L"标记");
    EXPECT_EQ(ListCell(guardian.process(), c.list, 10000, 1), L"前");
    ASSERT_TRUE(guardian.Close());
    DWORD code = 1;
    GetExitCodeProcess(guardian.process(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadBytes(ConfigFile()), mail + rest);
}

}  // namespace
}  // namespace pg::test
