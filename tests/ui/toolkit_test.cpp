// The window toolkit inside the test process: this thread is the user-interface
// thread, and worker threads call in as the list loader and the monitor do.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/core/unique.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "tests/support/ui_driver.h"

namespace pg::ui {
namespace {

using pg::test::ChildAt;

constexpr Column kColumns[] = {{"甲", 50}, {"乙", 50}};
constexpr const char* kTwoItems[] = {"甲", "乙"};
constexpr const char* kOneItem[] = {"甲"};
constexpr const char* kPages[] = {"甲页", "乙页"};
// ChildAt finds native controls by these positions: the combo box at 10, 40, the list at 10, 100
// and the two picture boxes at 320, 10 and 350, 10, so moving one here means changing those
// lookups. Two drop targets exist so that two bindings can be tried.
constexpr ControlLayout kControls[] = {
    {Kind::Button, "按钮", nullptr, 10, 10, 80, 20, "点我"},
    {.kind = Kind::ComboBox, .name = "组合框", .parent = nullptr, .x = 10, .y = 40, .width = 150, .height = 20,
     .items = kTwoItems},
    {Kind::EditBox, "编辑框", nullptr, 10, 70, 150, 20},
    {Kind::Label, "标签", nullptr, 170, 70, 100, 20, "标签："},
    {.kind = Kind::ListView, .name = "列表", .parent = nullptr, .x = 10, .y = 100, .width = 300, .height = 100,
     .columns = kColumns},
    {.kind = Kind::Timer, .name = "时钟", .parent = nullptr, .x = 0, .y = 0, .width = 0, .height = 0},
    {Kind::PictureBox, "图片", nullptr, 320, 10, 20, 20},
    {Kind::DropTarget, "拖放对象", nullptr, 0, 0, 0, 0},
    {Kind::DropTarget, "拖放对象2", nullptr, 0, 0, 0, 0},
    {Kind::PictureBox, "大图片", nullptr, 350, 10, 32, 32},
};
// Top() finds this window by its title "工具测试"; SetUpTestSuite builds it once, and every test in
// the file shares it.
constexpr WindowLayout kWindow{"TestWindow", "工具测试", 400, 260, kCentered | kMinimizeBox, kControls};

// Names that fit nothing, as the toolkit reports them.
std::vector<std::string> g_name_faults;

// The counters below are bumped by bindings and by the menu-closing timer; each test that reads
// one sets it to zero first.
int g_ticks = 0;
int g_key_downs = 0;
int g_right_buttons = 0;
bool g_menu_seen = false;

// Runs on a thread timer: "#32768" is the system class of popup menus, so any open menu is noted
// and ended, and it cannot hold this thread.
void CALLBACK CloseAnyMenu(HWND, UINT, UINT_PTR, DWORD) {
    if (FindWindowW(L"#32768", nullptr)) {
        g_menu_seen = true;
        EndMenu();
    }
}

const std::vector<EventBinding>& Events() {
    // Static, so the bindings outlive the window built from them; both filters return false,
    // which, as the key-down test shows, discards the message after counting it.
    static const std::vector<EventBinding> events = {
        {"时钟", Event::Tick, [] { ++g_ticks; }},
        {.source = "组合框", .event = Event::KeyDown, .filter = [] {
             ++g_key_downs;
             return false;
         }},
        {.source = "组合框", .event = Event::RightButtonDown, .filter = [] {
             ++g_right_buttons;
             return false;
         }},
    };
    return events;
}

class ToolkitTest : public ::testing::Test {
protected:
    // Once for the process: both suites use the one window.
    static void SetUpTestSuite() {
        // Installed before the window is built, so faults raised while binding are collected too.
        SetNameFaultHandler([](std::string_view fault) { g_name_faults.emplace_back(fault); });
        // SetUpTestSuite runs once for each suite, ToolkitTest and ToolkitListTest, but the static
        // makes Initialize and CreateFromLayout run only the first time; the second suite reuses
        // the stored result.
        static const bool ready = Initialize() && CreateFromLayout(kWindow, Events());
        ASSERT_TRUE(ready);
    }

    void TearDown() override {
        // Every test must end with no collected faults; a test that expects some clears them after
        // checking.
        EXPECT_EQ(g_name_faults, std::vector<std::string>{}) << "names that fit nothing";
        g_name_faults.clear();
    }

    Control C(const char* name) { return Find("TestWindow", name); }
    HWND Top() { return FindWindowW(L"PgWindow", L"工具测试"); }

    template <class F>
    bool PumpUntil(F done, unsigned ms = 5000) {
        // The captureless lambda casts the void pointer back to F and calls it; done is a
        // parameter, so it lives for the whole pump. This thread must pump whenever a worker's
        // call is carried out here, or the worker waits for good.
        return PumpMessagesUntil([](void* f) { return (*static_cast<F*>(f))(); }, &done, ms);
    }
};

TEST_F(ToolkitTest, TextsCrossAsGbkThroughTheWideCalls) {
    // The list holds the empty text, plain ASCII, Chinese text with a full-width space, and a raw
    // byte string, each of which must come back unchanged.
    const std::string texts[] = {"", "abc", "发信服务：已断开!", "　收信邮箱：", "\xA3\xBA\xA3\xA1"};
    for (const char* name : {"编辑框", "标签", "按钮", "组合框"})
        for (const std::string& t : texts) {
            SCOPED_TRACE(name);
            SetText(C(name), t);
            EXPECT_EQ(GetText(C(name)), t);
        }
    // The null control gives empty text with no fault, while the two failed lookups each add one,
    // in call order, as the expected list shows.
    EXPECT_EQ(GetText(Control{}), "") << "a null control gives the empty text";
    EXPECT_EQ(GetText(Find("TestWindow", "没有")), "");
    EXPECT_EQ(GetText(Find("NoWindow", "按钮")), "");
    EXPECT_EQ(g_name_faults, (std::vector<std::string>{"Find: window \"TestWindow\" has no control \"没有\"",
                                                       "Find: no window \"NoWindow\" is known"}));
    g_name_faults.clear();
}

// A name that fits nothing is reported, never quietly ignored: a binding when its
// window is built or declared, and a lookup by name on the user-interface thread or
// from a worker. A declared window that is not open is no fault, only a miss.
TEST_F(ToolkitTest, NamesThatFitNothingAreReported) {
    static constexpr ControlLayout kOdd[] = {{Kind::Button, "按钮", nullptr, 10, 10, 80, 20, "按钮"}};
    static constexpr const char* kItems[] = {"添加"};
    static constexpr MenuLayout kMenu{"菜单", true, kItems};
    static constexpr WindowLayout kOddWindow{"OddWindow", "名称", 200, 100, kCentered, kOdd, &kMenu};
    const std::vector<EventBinding> events = {{"按钮2", Event::Clicked, [] {}}, {"删除", Event::MenuChosen, [] {}}};
    // Both bindings name things the window lacks; the window is still built, and each miss becomes
    // one fault.
    ASSERT_TRUE(CreateFromLayout(kOddWindow, events)) << "the window comes up all the same";
    EXPECT_EQ(g_name_faults,
              (std::vector<std::string>{
                  "OddWindow: Clicked of \"按钮2\": the window has no source of that name that raises it",
                  "OddWindow: MenuChosen of \"删除\": the window has no menu item of that name that raises it"}));
    g_name_faults.clear();

    EXPECT_TRUE(Find("OddWindow", "按钮"));
    // Hiding an item the menu has adds no fault; naming one it lacks adds one.
    SetMenuItemVisible("OddWindow", "添加", false);
    EXPECT_TRUE(g_name_faults.empty());
    SetMenuItemVisible("OddWindow", "移除", false);
    std::atomic<int> found{-1};
    // The worker's lookup is carried out on this thread, so found stays -1 until PumpUntil has
    // handled it; its fault has the same "Find:" form as a lookup made here.
    std::thread worker([&] { found = Find("OddWindow", "按钮3") ? 1 : 0; });
    EXPECT_TRUE(PumpUntil([&] { return found.load() != -1; }));  // the lookup is carried out here
    worker.join();
    EXPECT_EQ(found.load(), 0);
    // An unknown window is reported by each operation under its own name, and the faults are kept
    // in call order.
    ShowPopupMenu("NoWindow");
    CloseWindow("NoWindow");
    EXPECT_EQ(g_name_faults, (std::vector<std::string>{
                                 "SetMenuItemVisible: window \"OddWindow\" has no menu item \"移除\"",
                                 "Find: window \"OddWindow\" has no control \"按钮3\"",
                                 "ShowPopupMenu: no window \"NoWindow\" is known",
                                 "CloseWindow: no window \"NoWindow\" is known",
                             }));
    g_name_faults.clear();

    // Declared, not built: its names are known, its controls not there.
    static constexpr WindowLayout kLater{"LaterWindow", "", 200, 100, kCentered, kOdd};
    // A declared window's names are known, so a lookup misses without a fault; the same holds once
    // a built window is closed.
    DeclareWindow(kLater, {});
    EXPECT_FALSE(Find("LaterWindow", "按钮"));
    EXPECT_TRUE(g_name_faults.empty());
    CloseWindow("OddWindow");
    EXPECT_FALSE(Find("OddWindow", "按钮")) << "closed: a miss, no fault";
}

// Rows kept by a test: appended, removed and changed from any thread; the list sees
// them as of its last catch-up.
class TestSource : public ListSource {
public:
    // Ids start at 1 and only grow, so a removed id is never handed out again; the id returned is
    // what Remove and Set take.
    int Append(std::vector<std::string> cells) {
        std::lock_guard lock(mutex_);
        rows_.push_back({++last_id_, std::move(cells)});
        return last_id_;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex_);
        // An unknown id removes nothing.
        std::erase_if(rows_, [id](const Row& row) { return row.id == id; });
    }
    // at() throws if the column is past the row's cells; the changed flag is set even if no row
    // has that id.
    void Set(int id, size_t column, std::string text) {
        std::lock_guard lock(mutex_);
        for (Row& row : rows_)
            if (row.id == id) row.cells.at(column) = std::move(text);
        cells_changed_ = true;
    }

    // Compares shown_, the ids as of the last catch-up, with rows_: the old index of each shown id
    // now gone goes into removed, in ascending order, and shown_ then takes the current order.
    // Example: shown 1, 2, 3, 4 and rows 2, 3 give removed 0, 3 and count 2.
    ListChanges CatchUp() override {
        std::lock_guard lock(mutex_);
        ++catch_ups;
        ListChanges changes;
        for (size_t i = 0; i < shown_.size(); ++i)
            if (std::none_of(rows_.begin(), rows_.end(), [&](const Row& row) { return row.id == shown_[i]; }))
                changes.removed.push_back(static_cast<int>(i));
        shown_.clear();
        for (const Row& row : rows_) shown_.push_back(row.id);
        changes.count = static_cast<int>(shown_.size());
        // The cells flag is reported once, then reset, so the next catch-up reports false unless
        // Set ran in between.
        changes.cells_changed = cells_changed_;
        cells_changed_ = false;
        return changes;
    }
    // Reads through shown_, so the list sees the rows as of its last catch-up, not as they are
    // now. An index or column out of range, or a shown id removed since, gives an empty text.
    std::string CellText(int index, int column) override {
        std::lock_guard lock(mutex_);
        if (index < 0 || static_cast<size_t>(index) >= shown_.size() || column < 0) return {};
        for (const Row& row : rows_)
            if (row.id == shown_[static_cast<size_t>(index)])
                return static_cast<size_t>(column) < row.cells.size() ? row.cells[static_cast<size_t>(column)] : "";
        return {};
    }

    // Atomic, so tests can read it without the mutex.
    std::atomic<int> catch_ups{0};

private:
    struct Row {
        int id;
        std::vector<std::string> cells;
    };
    std::mutex mutex_;
    std::vector<Row> rows_;
    // The row ids in the order the list last saw them; CellText and CatchUp both depend on it.
    std::vector<int> shown_;
    int last_id_ = 0;
    bool cells_changed_ = false;
};

class ToolkitListTest : public ToolkitTest {
protected:
    // Binding triggers a catch-up, as ChangesAfterTheListIsGoneDoNothing checks, so the list
    // starts from the source's rows.
    void SetUp() override { ListBindSource(list, &source); }
    void TearDown() override {
        // Unbound before the fixture, and source with it, is destroyed.
        ListBindSource(list, nullptr);
        ToolkitTest::TearDown();
    }

    // The native list is found at its layout position, 10, 100, in the top window.
    HWND ListHwnd() { return ChildAt(Top(), L"SysListView32", 10, 100); }
    int Selected() {
        return static_cast<int>(SendMessageW(ListHwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    // Selects and focuses a row directly through the native list, as a user's click would,
    // bypassing the toolkit.
    void Select(int row) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(ListHwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }

    // Evaluated at fixture construction, after SetUpTestSuite has built the window.
    Control list = C("列表");
    TestSource source;
};

TEST_F(ToolkitListTest, EveryReaderGetsTheSourcesRows) {
    EXPECT_EQ(ListRowCount(list), 0);
    EXPECT_EQ(ListCell(list, 0, 0), "") << "no row";
    // 5000 characters, to show that cells carry their whole text.
    const std::string long_text(5000, 'x');
    source.Append({"1", "值一"});
    source.Append({"2", long_text});
    source.Append({"20", "\xA3\xBA"});
    // Called on this thread, the catch-up happens at once, with no message to pump.
    ListSourceChanged(source);  // on this thread: at once
    EXPECT_EQ(ListRowCount(list), 3);
    EXPECT_EQ(ListCell(list, 0, 1), "值一");
    EXPECT_EQ(ListCell(list, 1, 1), long_text) << "whole texts, of any length";
    EXPECT_EQ(ListCell(list, 2, 1), "\xA3\xBA");
    EXPECT_EQ(ListCell(list, 3, 0), "") << "a row that does not exist";
    EXPECT_EQ(ListCell(list, 0, 9), "") << "a column that does not exist";

    // A reader with a small buffer gets the text cut to it, as from a list that
    // stores its texts.
    wchar_t buf[4] = {L'?', L'?', L'?', L'?'};
    LVITEMW item{};
    item.iSubItem = 1;
    item.pszText = buf;
    // A buffer of 4 takes three characters and the terminator, so the call returns 3, cutting row
    // 1's long text to "xxx".
    item.cchTextMax = 4;
    EXPECT_EQ(SendMessageW(ListHwnd(), LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item)), 3);
    EXPECT_EQ(std::wstring(buf), L"xxx");

    // A worker reads through the user-interface thread, like any control operation.
    std::string from_worker;
    std::atomic<bool> done{false};
    // ListCell from a worker is carried out on this thread, so done turns true only while
    // PumpUntil pumps.
    std::thread worker([&] {
        from_worker = ListCell(list, 0, 1);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(from_worker, "值一");

    // Type-ahead: the first cell is searched from a start row, wrapping around.
    LVFINDINFOW find{};
    // A partial "2" from the start matches row 1 before row 2's "20"; "1" searched from row 2
    // finds row 0 only by wrapping and gives -1 without the wrap flag; an exact "20" skips "2" and
    // finds row 2.
    find.flags = LVFI_PARTIAL | LVFI_WRAP;
    find.psz = L"2";
    EXPECT_EQ(SendMessageW(ListHwnd(), LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);
    find.psz = L"1";
    EXPECT_EQ(SendMessageW(ListHwnd(), LVM_FINDITEMW, 2, reinterpret_cast<LPARAM>(&find)), 0) << "wrapped";
    find.flags = LVFI_PARTIAL;
    EXPECT_EQ(SendMessageW(ListHwnd(), LVM_FINDITEMW, 2, reinterpret_cast<LPARAM>(&find)), -1) << "not wrapped";
    find.flags = LVFI_STRING;
    find.psz = L"20";
    EXPECT_EQ(SendMessageW(ListHwnd(), LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
    find.psz = L"9";
    EXPECT_EQ(SendMessageW(ListHwnd(), LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), -1);
}

// A row removed on the user-interface thread leaves the list at once, and the
// selection stays with the row it was on.
TEST_F(ToolkitListTest, RemovalsMoveTheSelectionWithTheRows) {
    int ids[4];
    for (int i = 0; i < 4; ++i) ids[i] = source.Append({std::to_string(i), "v" + std::to_string(i)});
    ListSourceChanged(source);
    // Rows 0 to 3 exist and row 2, holding "v2", is selected.
    Select(2);
    ASSERT_EQ(ListSelection(list), 2);

    // Removing row 0 shifts "v2" to index 1, and the selection follows it.
    source.Remove(ids[0]);
    ListSourceChanged(source);
    EXPECT_EQ(ListRowCount(list), 3);
    EXPECT_EQ(ListSelection(list), 1) << "the selected row moved up";
    EXPECT_EQ(ListCell(list, 1, 1), "v2");

    // Both removals are taken in one catch-up: of the shown ids[1], ids[2] and ids[3], indices 0
    // and 2 go, leaving "v2" alone at 0, still selected.
    source.Remove(ids[3]);
    source.Remove(ids[1]);
    ListSourceChanged(source);
    EXPECT_EQ(ListRowCount(list), 1);
    EXPECT_EQ(ListSelection(list), 0);
    EXPECT_EQ(ListCell(list, 0, 1), "v2");

    // With the selected row gone, the selection becomes -1.
    source.Remove(ids[2]);
    ListSourceChanged(source);
    EXPECT_EQ(ListRowCount(list), 0);
    EXPECT_EQ(ListSelection(list), -1) << "the selected row is gone";
}

// A worker's changes never wait for this thread: they reach the list through one
// posted message, however many there were.
int g_list_paints = 0;

// Counts every WM_PAINT the list receives, then hands the message on unchanged.
LRESULT CALLBACK CountPaints(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_PAINT) ++g_list_paints;
    return DefSubclassProc(h, msg, wp, lp);
}

// A worker's changes never wait for this thread: they reach the list through one
// posted message, however many there were, and the list paints once.
TEST_F(ToolkitListTest, WorkerChangesArePostedAndTakenUpTogether) {
    HWND hwnd = ListHwnd();
    ASSERT_TRUE(SetWindowSubclass(hwnd, CountPaints, 1, 0));
    auto settle = [&] {
        // Pump until the list has nothing left to repaint, then for 50 ms more, so that a late
        // catch-up or paint would still be counted.
        PumpUntil([&] { return !GetUpdateRect(hwnd, nullptr, FALSE); }, 2000);
        PumpUntil([] { return false; }, 50);  // a further message, if any, arrives meanwhile
    };
    std::vector<int> ids;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "1000 rows appended and given a status" : "1000 statuses");
        settle();
        const int catch_ups = source.catch_ups.load();
        g_list_paints = 0;
        // Round 0 appends 1000 rows and sets a status on each, round 1 only sets statuses, and
        // every change is followed by ListSourceChanged. ids is filled by the round-0 worker and
        // read in round 1 only after that worker has joined.
        std::thread worker([&] {
            for (int i = 0; i < 1000; ++i) {
                if (round == 0) {
                    ids.push_back(source.Append({std::to_string(i), ""}));
                    ListSourceChanged(source);
                }
                source.Set(ids[static_cast<size_t>(i)], 1, "状态" + std::to_string(round) + "-" + std::to_string(i));
                ListSourceChanged(source);
            }
        });
        worker.join();  // this thread takes no message meanwhile: a waiting worker would hang here
        // Before pumping, no catch-up has run and nothing has been painted; in round 1 the list
        // still shows the 1000 rows of its last catch-up.
        EXPECT_EQ(source.catch_ups.load(), catch_ups);
        EXPECT_EQ(g_list_paints, 0);
        EXPECT_EQ(ListRowCount(list), round == 0 ? 0 : 1000) << "no row shown before the message is taken";
        settle();
        // However many changes came in, one message brings one catch-up and one repaint.
        EXPECT_EQ(source.catch_ups.load(), catch_ups + 1) << "one catch-up";
        EXPECT_EQ(g_list_paints, 1) << "one repaint";
        EXPECT_EQ(ListRowCount(list), 1000);
        EXPECT_EQ(ListCell(list, 999, 1), "状态" + std::to_string(round) + "-999");
    }
    RemoveWindowSubclass(hwnd, CountPaints, 1);
}

TEST_F(ToolkitListTest, ChangesAfterTheListIsGoneDoNothing) {
    static constexpr ControlLayout kOther[] = {
        {.kind = Kind::ListView, .name = "列表", .parent = nullptr, .x = 0, .y = 0, .width = 200, .height = 100,
         .columns = kColumns},
    };
    static constexpr WindowLayout kOtherWindow{"OtherWindow", "另一个", 240, 160, kCentered, kOther};
    ASSERT_TRUE(CreateFromLayout(kOtherWindow, {}));
    TestSource other;
    ListBindSource(Find("OtherWindow", "列表"), &other);
    // The bind's own catch-up accounts for the 1.
    const int bound = other.catch_ups.load();
    EXPECT_EQ(bound, 1) << "binding catches up";
    // The window closes while other stays bound; the changes that follow, from this thread and
    // from a worker, must reach no list.
    CloseWindow("OtherWindow");
    other.Append({"1"});
    ListSourceChanged(other);
    std::thread worker([&] {
        other.Append({"2"});
        ListSourceChanged(other);
    });
    worker.join();
    // Gives a posted change time to arrive before the count is checked.
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(other.catch_ups.load(), bound) << "no list to catch up";
    // The closed window's lookup gives a null control, which counts 0 rows.
    EXPECT_EQ(ListRowCount(Find("OtherWindow", "列表")), 0);
}

TEST_F(ToolkitTest, ComboItemsCarry32BitValues) {
    Control combo = C("组合框");
    ComboReset(combo);
    EXPECT_EQ(GetText(combo), "");
    // ComboAddItem returns the new item's index.
    EXPECT_EQ(ComboAddItem(combo, "[0]System Idle", 0), 0);
    EXPECT_EQ(ComboAddItem(combo, "[4321]记事本.exe", 4321), 1);
    // 0xFFFFFFF0 as a signed 32-bit value is -16; it must come back unchanged.
    EXPECT_EQ(ComboAddItem(combo, "[big]", static_cast<std::int32_t>(0xFFFFFFF0u)), 2);
    EXPECT_EQ(ComboItemValue(combo, 1), 4321);
    EXPECT_EQ(ComboItemValue(combo, 2), static_cast<std::int32_t>(0xFFFFFFF0u));
    // An index past the last item, or -1, gives -1.
    EXPECT_EQ(ComboItemValue(combo, 3), -1);
    EXPECT_EQ(ComboItemValue(combo, -1), -1);
    EXPECT_EQ(ComboSelection(combo), -1);
    // ComboReset clears the typed edit text as well as the items.
    SetText(combo, "typed");
    ComboReset(combo);
    EXPECT_EQ(ComboItemValue(combo, 0), -1) << "items gone";
    EXPECT_EQ(GetText(combo), "") << "edit text gone";
}

TEST_F(ToolkitTest, TimerTicksOnThisThreadUntilStopped) {
    g_ticks = 0;
    // A 5 ms period, so three ticks arrive well within PumpUntil's 5000 ms.
    SetTimerPeriod(C("时钟"), 5);
    EXPECT_TRUE(PumpUntil([] { return g_ticks >= 3; }));
    SetTimerPeriod(C("时钟"), 0);
    int at_stop = g_ticks;
    // A timer whose period was set to 0 leaves no tick behind in the queue.
    MSG m;
    // With the period set to 0, no WM_TIMER remains queued, so no tick follows.
    EXPECT_FALSE(PeekMessageW(&m, Top(), WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(g_ticks, at_stop);
}

TEST_F(ToolkitTest, KeyDownFilterDiscardsKeysOfTheComboAndItsEditField) {
    Control combo = C("组合框");
    SetText(combo, "");
    // The combo box is found at its layout position, and its first child window is its edit field.
    HWND combo_hwnd = ChildAt(Top(), L"ComboBox", 10, 40);
    ASSERT_NE(combo_hwnd, nullptr);
    HWND edit = GetWindow(combo_hwnd, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    g_key_downs = 0;
    // The key-down filter returns false, so 'A' never types; only the WM_CHAR adds text.
    PostMessageW(edit, WM_KEYDOWN, 'A', 1);
    PostMessageW(edit, WM_CHAR, L'z', 1);  // goes through: only key-downs are filtered
    EXPECT_TRUE(PumpUntil([&] { return GetText(combo) == "z"; }));
    EXPECT_EQ(g_key_downs, 1);
}

TEST_F(ToolkitTest, WaitsThatHandleMessagesFilterLikeTheMessageLoop) {
    // PumpedWait and DispatchPendingMessages handle messages through platform/window:
    // a key or a right click on the combo box must be discarded there too.
    Control combo = C("组合框");
    SetText(combo, "");
    HWND edit = GetWindow(ChildAt(Top(), L"ComboBox", 10, 40), GW_CHILD);
    ASSERT_NE(edit, nullptr);
    g_key_downs = 0;
    g_right_buttons = 0;
    // Both key-down messages must reach the key filter and both right-button messages the
    // right-button filter, which the counts of 2 check, and all four must be discarded.
    PostMessageW(edit, WM_KEYDOWN, 'A', 1);     // translated, it would type "a"
    PostMessageW(edit, WM_SYSKEYDOWN, VK_DOWN, 1);
    PostMessageW(edit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    PostMessageW(edit, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));  // would open the edit field's menu
    PostMessageW(edit, WM_CHAR, L'z', 1);
    // Should a menu open, it would hold this thread: a timer closes it again.
    g_menu_seen = false;
    // A thread timer every 300 ms runs CloseAnyMenu while the messages are handled; it is killed
    // right after.
    UINT_PTR guard = SetTimer(nullptr, 0, 300, CloseAnyMenu);
    pg::platform::DispatchWaitingMessages();
    KillTimer(nullptr, guard);
    EXPECT_EQ(g_key_downs, 2);
    EXPECT_EQ(g_right_buttons, 2);
    EXPECT_EQ(GetText(combo), "z") << "only the character went through";
    EXPECT_FALSE(g_menu_seen) << "no context menu";
}

TEST_F(ToolkitTest, ModalLoopEndsWhenItsWindowGoesInsideASentMessage) {
    // Closed by a message sent from another thread, the window goes while the loop
    // waits in GetMessage with nothing posted.
    HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> woken_by_hand{false};
    // Finds the dialog by its title, waits 50 ms so the loop is idle in GetMessage, then sends
    // WM_CLOSE, which runs inside that wait without posting anything. If the loop has not returned
    // within 3 s, a posted WM_NULL wakes it, so the test fails instead of hanging.
    std::thread closer([&, ui = GetCurrentThreadId()] {
        HWND dialog = nullptr;
        while (!(dialog = FindWindowW(L"PgWindow", L"安静对话框"))) Sleep(5);
        Sleep(50);
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(returned, 3000) != WAIT_OBJECT_0) {
            woken_by_hand = true;
            PostThreadMessageW(ui, WM_NULL, 0, 0);
        }
    });
    static constexpr ControlLayout kNone[] = {{Kind::Button, "按钮", nullptr, 10, 10, 80, 20, "关"}};
    static constexpr WindowLayout kQuietDialog{"QuietDialog", "安静对话框", 200, 120, kCentered, kNone};
    RunModal(kQuietDialog, {});
    SetEvent(returned);
    closer.join();
    CloseHandle(returned);
    EXPECT_FALSE(woken_by_hand) << "the loop went on waiting after its window had gone";
    EXPECT_EQ(FindWindowW(L"PgWindow", L"安静对话框"), nullptr);
}

// A WM_QUIT belongs to the outermost loop: a nested loop that meets it ends, and
// leaves it with its exit code for the loop outside.
TEST_F(ToolkitTest, NestedLoopsEndAtAQuitAndLeaveItQueued) {
    static constexpr ControlLayout kTimerOnly[] = {
        {.kind = Kind::Timer, .name = "时钟1", .parent = nullptr, .x = 0, .y = 0, .width = 0, .height = 0, .period = 1},
    };
    static constexpr WindowLayout kQuitDialog{"QuitDialog", "退出对话框", 200, 120, kCentered, kTimerOnly};
    // The tick stops its own timer first, so no second tick follows, then posts a quit with code
    // 7.
    const std::vector<EventBinding> quit_on_tick = {
        {"时钟1", Event::Tick, [] {
             SetTimerPeriod(Find("QuitDialog", "时钟1"), 0);
             PostQuitMessage(7);
         }},
    };
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"the modal loop", [&] { RunModal(kQuitDialog, quit_on_tick); }},
        {"a bounded wait",
         [] {
             // With the quit already posted, the 60000 ms wait must end early and return false;
             // ending in under 30000 ms shows the quit ended it.
             PostQuitMessage(7);
             const DWORD start = GetTickCount();
             EXPECT_FALSE(PumpMessagesUntil([](void*) { return false; }, nullptr, 60000));
             EXPECT_LT(GetTickCount() - start, 30000u) << "ended by the quit, not by its time";
         }},
        {"the waiting messages", [] {
             PostQuitMessage(7);
             pg::platform::DispatchWaitingMessages();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        MSG m;
        // Each loop must leave its quit queued; removing it here keeps it from ending the next
        // case.
        ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was not left queued";
        EXPECT_EQ(m.wParam, 7u);
    }
    // Even after a quit ends the modal loop, the main window must be enabled again.
    EXPECT_TRUE(IsWindowEnabled(Top())) << "the modal loop gave the other windows back";
    CloseWindow("QuitDialog");
}

TEST_F(ToolkitTest, DropTargetBindsToAnotherControlsWindowOnce) {
    EXPECT_TRUE(BindDropTarget(C("拖放对象"), C("编辑框")));
    // Binding the same pair again replaces the old binding and succeeds.
    EXPECT_TRUE(BindDropTarget(C("拖放对象"), C("编辑框"))) << "bound again: the old binding goes first";
    // The edit field's window is taken by "拖放对象", so a second drop target cannot bind to it.
    EXPECT_FALSE(BindDropTarget(C("拖放对象2"), C("编辑框"))) << "the window has a drop target already";
    EXPECT_TRUE(BindDropTarget(C("拖放对象2"), C("按钮")));
    EXPECT_FALSE(BindDropTarget(C("拖放对象"), C("时钟"))) << "a timer has no window";
    EXPECT_FALSE(BindDropTarget(C("按钮"), C("编辑框"))) << "not a drop target";
}

// The picture box's client area as it paints it, size x size pixels, row by row.
std::vector<COLORREF> PaintedPixels(HWND box, int size) {
    UniqueWindowDc screen = TakeDc(nullptr);
    UniqueMemoryDc mem(CreateCompatibleDC(screen.get().dc));
    UniqueBitmap bmp(CreateCompatibleBitmap(screen.get().dc, size, size));
    UniqueSelection selected = SelectInto(mem.get(), bmp.get());
    SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem.get()), PRF_CLIENT);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels.push_back(GetPixel(mem.get(), x, y));
    return pixels;
}

int CountPixels(const std::vector<COLORREF>& pixels, bool (*dark)(COLORREF)) {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), dark));
}
// RedDark tests the red channel only; AllDark needs all three channels under 100.
bool RedDark(COLORREF c) { return GetRValue(c) < 100; }
bool AllDark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

TEST_F(ToolkitTest, PictureIsScaledIntoTheBoxWithItsTransparency) {
    std::ifstream png(pg::test::Env("PG_SOURCE_DIR") + "/app/res/envelope.png", std::ios::binary);
    std::stringstream bytes;
    bytes << png.rdbuf();
    // More than 100 bytes shows the file was actually read.
    ASSERT_GT(bytes.str().size(), 100u);
    HWND box = ChildAt(Top(), L"PgPicture", 320, 10);
    ASSERT_NE(box, nullptr);

    auto dark_pixels = [&](COLORREF* corner) {
        const std::vector<COLORREF> pixels = PaintedPixels(box, 20);
        *corner = pixels[0];
        return CountPixels(pixels, AllDark);
    };
    COLORREF corner = 0;
    SetPicture(C("图片"), bytes.str());
    int dark = dark_pixels(&corner);
    // Of the 20 by 20 box's 400 pixels, more than 25 and fewer than 200 must be dark.
    EXPECT_GT(dark, 25) << "the outline shows";
    EXPECT_LT(dark, 200) << "the inside stays clear";
    // The top-left pixel takes the button-face colour where the image is transparent.
    EXPECT_EQ(corner, GetSysColor(COLOR_BTNFACE)) << "transparent where the image is";
    SetPicture(C("图片"), "");
    EXPECT_EQ(dark_pixels(&corner), 0) << "no picture";
    // Bytes that do not decode leave the box blank rather than failing.
    SetPicture(C("图片"), "not an image");
    EXPECT_EQ(dark_pixels(&corner), 0) << "undecodable data: no picture, no crash";
}

// A 32 x 32 cursor file, 32 bits with alpha: a black ring on transparency, hot spot 0, 0.
std::string RingCursor() {
    std::string pixels, mask(32 * 4, '\0');
    // Rows go bottom-up, four bytes a pixel: black, with alpha 255 where the squared distance from
    // 16, 16 is 100 to 196, a ring of radius 10 to 14, and 0 elsewhere.
    for (int y = 31; y >= 0; --y)  // bottom-up rows
        for (int x = 0; x < 32; ++x) {
            int dx = x - 16, dy = y - 16, d2 = dx * dx + dy * dy;
            bool ring = d2 >= 100 && d2 <= 196;
            pixels += std::string(3, '\0') + (ring ? '\xFF' : '\0');
        }
    // Little-endian 16- and 32-bit writers.
    auto u16 = [](int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; };
    auto u32 = [&](int v) { return u16(v & 0xFFFF) + u16(v >> 16); };
    // A 40-byte bitmap header: width 32, height 64 for the colour image and mask stacked, one
    // plane, 32 bits a pixel, no compression, the other fields 0; after it come the pixels and an
    // all-zero mask of 32 rows of 4 bytes.
    std::string dib = u32(40) + u32(32) + u32(64) + u16(1) + u16(32) + u32(0) + u32(0) + u32(0) + u32(0) + u32(0) +
                      u32(0) + pixels + mask;
    // Cursor file header: reserved 0, type 2 for a cursor, one image. The entry gives 32 by 32,
    // hot spot 0, 0, the data size, and offset 22, which is the 6-byte header plus the 16-byte
    // entry.
    return u16(0) + u16(2) + u16(1) + std::string{32, 32, 0, 0} + u16(0) + u16(0) + u32(static_cast<int>(dib.size())) +
           u32(22) + dib;
}

TEST_F(ToolkitTest, CursorDataServesAsPictureAndPointer) {
    HWND box = ChildAt(Top(), L"PgPicture", 320, 10);
    ASSERT_NE(box, nullptr);
    const std::string cursor = RingCursor();
    SetPicture(C("图片"), cursor);
    // The ring is black, so counting low-red pixels finds it.
    EXPECT_GT(CountPixels(PaintedPixels(box, 20), RedDark), 20) << "the ring shows";

    SetPointer(C("图片"), cursor);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    // WM_SETCURSOR over the client area makes the box set its pointer; arrow is set first so any
    // change is seen.
    SendMessageW(box, WM_SETCURSOR, reinterpret_cast<WPARAM>(box), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), arrow);
    EXPECT_NE(GetCursor(), nullptr);
    SetPointer(C("图片"), "");
    SetCursor(arrow);
    SendMessageW(box, WM_SETCURSOR, reinterpret_cast<WPARAM>(box), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // With the pointer data cleared, the box leaves the arrow in place.
    EXPECT_EQ(GetCursor(), arrow) << "the default pointer again";
    SetPicture(C("图片"), "");
}

TEST_F(ToolkitTest, FinderCursorImageIsTheBoxsPictureAndPointerWithItsHotSpotAtTheCorner) {
    std::ifstream file(pg::test::Env("PG_SOURCE_DIR") + "/app/res/finder.cur", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    // More than 4096 bytes shows the file was read.
    ASSERT_GT(bytes.str().size(), 4096u);
    HWND box = ChildAt(Top(), L"PgPicture", 350, 10);
    ASSERT_NE(box, nullptr);
    SetPointer(C("大图片"), bytes.str());
    SetPicture(C("大图片"), bytes.str());

    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    SendMessageW(box, WM_SETCURSOR, reinterpret_cast<WPARAM>(box), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    HCURSOR pointer = GetCursor();
    ASSERT_NE(pointer, arrow);
    ICONINFO info{};
    // GetIconInfo creates the colour and mask bitmaps, which are deleted below.
    ASSERT_TRUE(GetIconInfo(pointer, &info));
    EXPECT_FALSE(info.fIcon) << "a cursor";
    EXPECT_EQ(info.xHotspot, 0u);
    EXPECT_EQ(info.yHotspot, 0u);
    BITMAP colour{};
    ASSERT_NE(info.hbmColor, nullptr) << "a colour image, not a mask";
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    EXPECT_EQ(colour.bmBitsPixel, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // The picture, 1:1 in the 32 x 32 box: the cross's middle dark, the corners clear.
    const std::vector<COLORREF> pixels = PaintedPixels(box, 32);
    const int dark = CountPixels(pixels, RedDark);
    // Pixel 16, 16 is the middle of the 32 by 32 box; 1, 1 sits in the transparent corner.
    const COLORREF middle = pixels[16 * 32 + 16], corner = pixels[1 * 32 + 1];
    EXPECT_LT(GetRValue(middle), 100);
    EXPECT_EQ(corner, GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(dark, 80) << "ring and cross";
    EXPECT_LT(dark, 400);
}

// The list sits on page "甲页" and the group box on "乙页", with the other controls inside the group
// box, so fonts are checked on nested controls too.
constexpr ControlLayout kFontControls[] = {
    {.kind = Kind::TabControl, .name = "选择夹", .parent = nullptr, .x = 10, .y = 10, .width = 300, .height = 200,
     .items = kPages},
    {.kind = Kind::ListView, .name = "列表", .parent = "甲页", .x = 0, .y = 22, .width = 300, .height = 170,
     .columns = kColumns},
    {Kind::GroupBox, "分组框", "乙页", 10, 30, 200, 150, "分组"},
    {Kind::Label, "标签", "分组框", 10, 20, 60, 20, "标签："},
    {Kind::EditBox, "编辑框", "分组框", 70, 20, 100, 20},
    {.kind = Kind::ComboBox, .name = "组合框", .parent = "分组框", .x = 70, .y = 50, .width = 100, .height = 20,
     .items = kOneItem},
    {Kind::Button, "按钮", "分组框", 70, 80, 60, 20, "按钮"},
};
constexpr WindowLayout kFontWindow{"FontWindow", "字体", 340, 260, kCentered, kFontControls};

TEST_F(ToolkitTest, TabTitlesInSimSunEverythingElseInTheDefaultGuiFont) {
    ASSERT_TRUE(CreateFromLayout(kFontWindow, {}));
    HWND top = FindWindowW(L"PgWindow", L"字体");
    ASSERT_NE(top, nullptr);
    auto gui_font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    int tabs = 0, others = 0;
    for (const pg::test::ChildInfo& child : pg::test::Descendants(top)) {
        wchar_t parent_class[64] = {};
        GetClassNameW(child.parent, parent_class, 64);
        // Children of the combo box and of the list are skipped, since those controls make them.
        if (wcscmp(parent_class, L"ComboBox") == 0 || wcscmp(parent_class, L"SysListView32") == 0)
            continue;  // parts the controls make themselves (combo's edit field, list header)
        auto font = reinterpret_cast<HFONT>(SendMessageW(child.hwnd, WM_GETFONT, 0, 0));
        if (child.cls == L"SysTabControl32") {
            ++tabs;
            LOGFONTW lf{};
            ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
            EXPECT_STREQ(lf.lfFaceName, L"SimSun");
            // A height of -12 asks for a 12-pixel character height, and weight 400 is normal.
            EXPECT_EQ(lf.lfHeight, -12);
            EXPECT_EQ(lf.lfWeight, 400);
            EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
        } else {
            ++others;
            EXPECT_EQ(font, gui_font) << pg::test::ToGbk(child.cls);
        }
    }
    EXPECT_EQ(tabs, 1);
    // The six others are the list, group box, label, edit field, combo box and button.
    EXPECT_EQ(others, 6);
    CloseWindow("FontWindow");
    EXPECT_EQ(FindWindowW(L"PgWindow", L"字体"), nullptr);
}

// comctl32 keeps a window's subclasses, and its bookkeeping of them, in this window
// property until the last one is removed: a subclass never removed outlives its window.
constexpr wchar_t kSubclassProperty[] = L"CC32SubclassInfo";

struct Destroyed {
    std::wstring cls;
    bool subclass_left;
};
std::vector<Destroyed> g_destroyed;

// A WH_CALLWNDPROCRET hook runs after the window procedure has returned from WM_NCDESTROY; if the
// property is still there, a subclass outlives its window.
LRESULT CALLBACK AfterNcDestroy(int code, WPARAM wp, LPARAM lp) {
    const auto* ret = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && ret->message == WM_NCDESTROY) {
        wchar_t cls[64] = {};
        GetClassNameW(ret->hwnd, cls, 64);
        g_destroyed.push_back({cls, GetPropW(ret->hwnd, kSubclassProperty) != nullptr});
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(ToolkitTest, SubclassesGoWithTheirWindows) {
    static constexpr const char* kOnePage[] = {"甲页"};
    static constexpr ControlLayout kContainers[] = {
        {.kind = Kind::TabControl, .name = "选择夹", .parent = nullptr, .x = 10, .y = 10, .width = 200, .height = 150,
         .items = kOnePage},
        {Kind::GroupBox, "分组框", "甲页", 10, 30, 150, 100, "分组"},
        {Kind::Button, "按钮", "分组框", 10, 20, 60, 20, "按钮"},
    };
    static constexpr WindowLayout kContainerWindow{"ContainerWindow", "容器", 240, 200, kCentered, kContainers};
    // The tab control holds the group box on its page, and the group box holds the button, so
    // subclasses on nested containers are checked.
    ASSERT_TRUE(CreateFromLayout(kContainerWindow, {}));
    g_destroyed.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterNcDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    CloseWindow("ContainerWindow");
    UnhookWindowsHookEx(hook);
    int containers = 0;
    for (const Destroyed& d : g_destroyed) {
        if (d.cls == L"SysTabControl32" || d.cls == L"Button") ++containers;
        EXPECT_FALSE(d.subclass_left) << pg::test::ToGbk(d.cls) << ": subclass left after WM_NCDESTROY";
    }
    // A group box and a button both have the class "Button", so three windows are counted.
    EXPECT_EQ(containers, 3) << "the tab control, the group box and the button went";
}

constexpr ControlLayout kDialogControls[] = {
    {.kind = Kind::Timer, .name = "时钟1", .parent = nullptr, .x = 0, .y = 0, .width = 0, .height = 0, .period = 1},
};
constexpr WindowLayout kDialog{"TestDialog", "对话框", 200, 120, kCentered, kDialogControls};

TEST_F(ToolkitTest, ModalWindowDisablesTheOthersUntilClosed) {
    HWND main = Top();
    ASSERT_TRUE(IsWindowEnabled(main));
    int main_enabled_inside = -1;
    bool created = false;
    std::vector<EventBinding> events = {
        {"TestDialog", Event::Created, [&] { created = true; }},
        {"时钟1", Event::Tick, [&] {
             main_enabled_inside = IsWindowEnabled(main) ? 1 : 0;
             CloseWindow("TestDialog");
         }},
    };
    RunModal(kDialog, events);  // returns once the tick has closed it
    EXPECT_TRUE(created);
    EXPECT_EQ(main_enabled_inside, 0);
    // Once the modal loop has returned, the main window is enabled again.
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(FindWindowW(L"PgWindow", L"对话框"), nullptr);
}

}  // namespace
}  // namespace pg::ui
