// The add dialog's routines against a scripted dialog and system that log every
// call, so the order of the steps is checked as well as their result.
#include "programs/add_program.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "programs/program_path.h"

namespace pg {
namespace {

using Log = std::vector<std::string>;

// Records each setter and lifecycle call in the shared log while keeping the field values public,
// so a test can compare both the order of the calls and the final contents. The getters and
// AddProcess write nothing to the log, so the expected logs hold only the effects.
class FakeDialog : public AddDialogControls {
public:
    explicit FakeDialog(Log& log) : log_(log) {}

    // Resets the items, the process text and the selection together but logs one entry, which is
    // why a refresh's expected log starts with "clear processes" alone.
    void ClearProcesses() override {
        log_.push_back("clear processes");
        items.clear();
        process_text.clear();
        selection = -1;
    }
    void AddProcess(std::string_view text, std::int32_t value) override { items.push_back({std::string(text), value}); }
    int ProcessSelection() override { return selection; }
    // An index outside items, such as the -1 that means no selection, gives -1 instead of reading
    // past the vector.
    std::int32_t ProcessValue(int index) override {
        return index >= 0 && index < static_cast<int>(items.size()) ? items[index].second : -1;
    }
    void SetProcessText(std::string_view text) override { Set("process", process_text, text); }
    std::string PathText() override { return path; }
    void SetPathText(std::string_view text) override { Set("path", path, text); }
    std::string TitleText() override { return title; }
    void SetTitleText(std::string_view text) override { Set("title", title, text); }
    std::string ClassText() override { return class_name; }
    void SetClassText(std::string_view text) override { Set("class", class_name, text); }
    // The picture starts as shown, so the first press logs "picture gone" and a release logs
    // "picture shown".
    void ShowFinderPicture(bool shown) override {
        picture = shown;
        log_.push_back(shown ? "picture shown" : "picture gone");
    }
    // Always the same handle, so a press captures the mouse on 0x1F0, which the log prints as
    // "capture 496".
    WindowHandle FinderWindow() override { return kFinder; }
    // Each finder tick is expected to log "timer 0" first and "timer 1" last. The timer is stopped
    // for the whole tick and restarted only at its end.
    void SetTimerPeriod(int milliseconds) override { log_.push_back("timer " + std::to_string(milliseconds)); }
    void Close() override {
        closed = true;
        log_.push_back("close");
    }

    static constexpr WindowHandle kFinder = 0x1F0;
    std::vector<std::pair<std::string, std::int32_t>> items;
    // -1 means no row is selected, the same value ClearProcesses restores.
    int selection = -1;
    std::string process_text, path, title, class_name;
    bool picture = true, closed = false;

private:
    // The text is stored first and the stored copy is logged, so each entry shows exactly what the
    // field now holds.
    void Set(const char* what, std::string& field, std::string_view text) {
        field = text;
        log_.push_back(std::string(what) + "=" + field);
    }
    // A reference to the fixture's log. Dialog and system append to the same vector, so their
    // calls interleave in one checkable order.
    Log& log_;
};

// The four answers the fake system gives for one window handle.
struct FakeWindow {
    std::string title, class_name, path, name;
};

// Answers come from the public fields below. Only calls with an effect, and the file-existence
// query, are logged.
class FakeSystem : public AddDialogSystem {
public:
    explicit FakeSystem(Log& log) : log_(log) {}

    std::vector<ProcessEntry> ListProcesses() override { return processes; }
    // An id with no entry gives an empty path, which is how the picking test plays a process that
    // ended after the list was filled.
    std::string ProcessPathById(ProcessId id) override {
        auto it = paths.find(id);
        return it == paths.end() ? "" : it->second;
    }
    bool LeftButtonHeld() override { return held; }
    WindowHandle WindowUnderCursor() override { return under_cursor; }
    // These use map operator[], so an unscripted handle inserts an empty FakeWindow and every
    // query on it reads "".
    std::string WindowTitle(WindowHandle w) override { return windows[w].title; }
    std::string WindowClassName(WindowHandle w) override { return windows[w].class_name; }
    std::string WindowProcessPath(WindowHandle w) override { return windows[w].path; }
    std::string WindowProcessName(WindowHandle w) override { return windows[w].name; }
    void HighlightWindow(WindowHandle w, int width, std::uint32_t colour) override {
        log_.push_back("frame " + std::to_string(w) + " " + std::to_string(width) + " " + std::to_string(colour));
    }
    void CaptureMouse(WindowHandle w) override { log_.push_back("capture " + std::to_string(w)); }
    void ReleaseMouse() override { log_.push_back("release"); }
    // The query is logged so the tests can see it happens before any profile write.
    bool FileExists(std::string_view path) override {
        log_.push_back("exists? " + std::string(path));
        // Only the presence of the path as a key counts; the bool value is never read.
        return existing.count(std::string(path)) > 0;
    }
    int NextFreeProgramNumber() override { return next_number; }
    // Every write is logged even when writes_succeed is false, so a refused write still shows in
    // the expected order.
    bool WriteProfileValue(std::string_view section, std::string_view key, std::string_view value) override {
        log_.push_back("write [" + std::string(section) + "] " + std::string(key) + "=" + std::string(value));
        return writes_succeed;
    }
    // The number is logged before the row is moved into rows, while row.number is still intact.
    void AppendProgram(GuardedProgram row) override {
        log_.push_back("append " + row.number);
        rows.push_back(std::move(row));
    }
    void ShowMessage(std::string_view text) override { log_.push_back("message " + std::string(text)); }

    std::vector<ProcessEntry> processes;
    std::map<ProcessId, std::string> paths;
    bool held = false;
    WindowHandle under_cursor = 0;
    std::map<WindowHandle, FakeWindow> windows;
    std::map<std::string, bool> existing;
    int next_number = 1;
    bool writes_succeed = true;
    std::vector<GuardedProgram> rows;

private:
    Log& log_;
};

// Members are built in declaration order: log exists before dialog and system bind to it, and
// dragging and last_window exist before finder is built from them. The tests read the drag state
// through these two ints.
class AddProgramTest : public ::testing::Test {
protected:
    Log log;
    FakeDialog dialog{log};
    FakeSystem system{log};
    int dragging = 0;
    WindowHandle last_window = 0;
    FinderState finder{dragging, last_window};
};

// The expected text is the id in brackets followed by the name. The cases cover id 0, the largest
// 32-bit id, an empty name and a non-ASCII name.
TEST(ProcessItemText, IdInBracketsThenTheName) {
    const struct {
        ProcessId id;
        std::string name, expected;
    } cases[] = {
        {4321, "notepad.exe", "[4321]notepad.exe"},
        {0, "[System Process]", "[0][System Process]"},
        {4294967295u, "x.exe", "[4294967295]x.exe"},  // ids are unsigned 32-bit
        {8, "", "[8]"},
        {12, "记事本.exe", "[12]记事本.exe"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProcessItemText(c.id, c.name), c.expected) << c.expected;
}

// The whole log is only "clear processes" then "path=". Title and class are never written, the
// typed process text is cleared, and the stale cache entry is replaced by the four new ones.
TEST_F(AddProgramTest, RefreshListsEveryProcessInOrderAndKeepsTitleAndClass) {
    dialog.title = "标题";
    dialog.class_name = "Cls";
    dialog.path = "C:\\old.exe";
    dialog.process_text = "typed";
    std::vector<ProcessEntry> cache = {{99, "stale.exe"}};
    system.processes = {{0, "[System Process]"}, {4321, "notepad.exe"}, {12, "记事本.exe"}, {12, "记事本.exe"}};
    RefreshProcessList(dialog, system, cache);
    EXPECT_EQ(log, (Log{"clear processes", "path="}));
    EXPECT_EQ(dialog.items, (std::vector<std::pair<std::string, std::int32_t>>{
                                {"[0][System Process]", 0}, {"[4321]notepad.exe", 4321},
                                {"[12]记事本.exe", 12}, {"[12]记事本.exe", 12}}))
        << "snapshot order, not sorted, duplicates kept";
    EXPECT_EQ(dialog.process_text, "");
    EXPECT_EQ(dialog.title, "标题");
    EXPECT_EQ(dialog.class_name, "Cls");
    ASSERT_EQ(cache.size(), 4u) << "the cache holds the new list";
    EXPECT_EQ(cache[1].exe_name, "notepad.exe");

    // An empty snapshot empties both the visible list and the cache.
    system.processes.clear();
    RefreshProcessList(dialog, system, cache);
    EXPECT_TRUE(dialog.items.empty());
    EXPECT_TRUE(cache.empty());
}

// Each selection indexes the refreshed list. Index 2 (id 77) has no path and -1 has no row, so
// both write an empty path.
TEST_F(AddProgramTest, PickingAProcessClearsTitleAndClassAndFillsItsPath) {
    system.processes = {{0, "[System Process]"}, {4321, "notepad.exe"}, {77, "gone.exe"}};
    system.paths = {{0, "Z:\\build\\ProcessGuardian.exe"}, {4321, "C:\\windows\\notepad.exe"}};
    std::vector<ProcessEntry> cache;
    RefreshProcessList(dialog, system, cache);
    const struct {
        int selection;
        std::string path;
    } cases[] = {
        {1, "C:\\windows\\notepad.exe"},
        {0, "Z:\\build\\ProcessGuardian.exe"},  // id 0: the guardian itself
        {2, ""},                                // ended meanwhile
        {-1, ""},                               // no selection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        dialog.title = "finder title";
        dialog.class_name = "finder class";
        dialog.path = "before";
        // The log is cleared on each pass so only OnProcessChosen's calls are compared: title and
        // class are cleared before the path is written.
        log.clear();
        dialog.selection = c.selection;
        OnProcessChosen(dialog, system);
        EXPECT_EQ(log, (Log{"title=", "class=", "path=" + c.path}));
    }
}

// Text containing CR LF counts as several files, even when one piece between is empty. A single
// path, file or folder, is written to the path field verbatim.
TEST_F(AddProgramTest, OneDroppedPathFillsThePathFieldSeveralShowTheMessage) {
    const struct {
        std::string dropped;
        bool message;
    } cases[] = {
        {"C:\\Tools\\app.exe", false},
        {"C:\\Tools", false},                  // a folder
        {"D:\\深淺\\应用 程序.exe", false},
        {"C:\\a.exe\r\nC:\\b.exe\r\n", true},  // two files, each followed by CR LF
        {"C:\\a.exe\r\nC:\\b.exe\r\nC:\\c.exe\r\n", true},
        {"C:\\a.exe\r\n\r\n", true},           // an empty piece between counts too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        dialog.path = "kept";
        dialog.title = "T";
        dialog.class_name = "C";
        dialog.process_text = "P";
        log.clear();
        OnFilesDropped(dialog, system, c.dropped);
        // In the message case only the message is logged and the path field keeps "kept".
        if (c.message) {
            EXPECT_EQ(log, (Log{"message 只能拖放单个文件！"}));
            EXPECT_EQ(dialog.path, "kept");
        } else {
            EXPECT_EQ(log, (Log{"path=" + c.dropped})) << "the text unchanged, nothing else touched";
        }
        // Neither branch touches title, class or process text.
        EXPECT_EQ(dialog.title + dialog.class_name + dialog.process_text, "TCP");
    }
}

TEST_F(AddProgramTest, FinderDragReportsNewWindowsFramesEveryTickAndStopsTheTimerInsideTheTick) {
    constexpr WindowHandle kButton = 0x2A, kTop = 0x2B;
    system.windows[kButton] = {"确定", "Button", "C:\\app\\工具.exe", "工具.exe"};
    system.windows[kTop] = {"工具窗口", "ToolWnd", "C:\\app\\工具.exe", "工具.exe"};
    system.windows[FakeDialog::kFinder] = {"", "PgPicture", "Z:\\pg\\ProcessGuardian.exe", "ProcessGuardian.exe"};

    // Idle: ticks only restart the timer.
    system.held = true;
    // The button is held but no press on the finder came first (dragging is 0), so the tick only
    // stops and restarts the timer.
    OnFinderTick(dialog, system, finder);
    EXPECT_EQ(log, (Log{"timer 0", "timer 1"})) << "held without a press on the finder: nothing";
    log.clear();

    // A press hides the picture, captures the mouse on the finder window and sets dragging to 1.
    OnFinderPressed(dialog, system, finder);
    EXPECT_EQ(log, (Log{"picture gone", "capture 496"}));
    EXPECT_EQ(dragging, 1);

    struct Tick {
        bool held;
        WindowHandle under;
        Log expected;
    };
    // A window differing from last_window gets title, class, path and process written, then a
    // frame of width 4. The same window is only framed again. The first tick without the button
    // releases the capture and shows the picture; after that, ticks are idle until the next press.
    const Tick ticks[] = {
        {true, FakeDialog::kFinder,
         {"timer 0", "title=", "class=PgPicture", "path=Z:\\pg\\ProcessGuardian.exe", "process=ProcessGuardian.exe",
          "frame 496 4 255", "timer 1"}},
        {true, FakeDialog::kFinder, {"timer 0", "frame 496 4 255", "timer 1"}},  // same window: framed, not rewritten
        {true, kButton,
         {"timer 0", "title=确定", "class=Button", "path=C:\\app\\工具.exe", "process=工具.exe", "frame 42 4 255",
          "timer 1"}},
        {true, kTop,
         {"timer 0", "title=工具窗口", "class=ToolWnd", "path=C:\\app\\工具.exe", "process=工具.exe", "frame 43 4 255",
          "timer 1"}},
        {false, kButton, {"timer 0", "release", "picture shown", "timer 1"}},  // let go: fields keep the last report
        {false, kButton, {"timer 0", "timer 1"}},
        {true, kButton, {"timer 0", "timer 1"}},  // held again without a press: nothing
    };
    for (size_t i = 0; i < std::size(ticks); ++i) {
        SCOPED_TRACE(i);
        log.clear();
        system.held = ticks[i].held;
        system.under_cursor = ticks[i].under;
        OnFinderTick(dialog, system, finder);
        EXPECT_EQ(log, ticks[i].expected);
    }
    // The release cleared dragging, but last_window still holds kTop, the last window reported.
    EXPECT_EQ(dragging, 0);
    EXPECT_EQ(last_window, kTop) << "never reset when a drag ends";
    EXPECT_EQ(dialog.title, "工具窗口");
    EXPECT_TRUE(dialog.picture);

    // The next drag begins over the window last reported: it is framed but the
    // fields, changed meanwhile, are not rewritten until another window comes.
    dialog.title = "";
    // kTop equals last_window, so the first tick of this drag frames it without rewriting the
    // cleared title. Only moving to kButton writes "确定".
    OnFinderPressed(dialog, system, finder);
    system.held = true;
    system.under_cursor = kTop;
    OnFinderTick(dialog, system, finder);
    EXPECT_EQ(dialog.title, "");
    system.under_cursor = kButton;
    OnFinderTick(dialog, system, finder);
    EXPECT_EQ(dialog.title, "确定");
}

// For each case the path is checked, four keys are written under a section named by the next free
// number, the row is appended and the dialog closes.
TEST_F(AddProgramTest, AddWritesTheFourKeysThenAppendsTheWholeRowThenCloses) {
    const struct {
        std::string path, title, class_name;
        int number;
        std::string file_name, directory;
    } cases[] = {
        {"C:\\Tools\\app.exe", "记事本", "Notepad", 1, "app.exe", "C:\\Tools\\"},
        {"C:\\Tools", "", "", 2, "Tools", "C:\\"},  // a folder passes; empty fragments are written
        {"D:\\深淺", "", "", 7, "深淺", "D:\\"},    // the name ends in 9C 5C: still a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.clear();
        system.rows.clear();
        // Only the exact path is marked as existing, so the check passes only for the text the
        // dialog holds.
        system.existing = {{c.path, true}};
        system.next_number = c.number;
        dialog.path = c.path;
        dialog.title = c.title;
        dialog.class_name = c.class_name;
        dialog.closed = false;
        AddProgram(dialog, system);
        // The same number names the profile section and fills row.number, e.g. case 3 writes "[7]"
        // and appends row "7".
        const std::string n = std::to_string(c.number);
        EXPECT_EQ(log, (Log{"exists? " + c.path, "write [" + n + "] 窗口标题=" + c.title,
                            "write [" + n + "] 窗口类名=" + c.class_name, "write [" + n + "] 文件名称=" + c.file_name,
                            "write [" + n + "] 运行目录=" + c.directory, "append " + n, "close"}));
        ASSERT_EQ(system.rows.size(), 1u);
        const GuardedProgram& row = system.rows[0];
        EXPECT_EQ(row.number, n);
        EXPECT_EQ(row.title, c.title);
        EXPECT_EQ(row.class_name, c.class_name);
        EXPECT_EQ(row.file_name, c.file_name);
        EXPECT_EQ(row.directory, c.directory);
        // A new row starts with an empty status.
        EXPECT_EQ(row.status, "");
        EXPECT_EQ(row.RowPath(), c.directory + c.file_name);
    }
}

// "C:\\a?.exe" and "C:\\*" are listed as existing yet still end in the message. Their rejection
// therefore cannot come from FileExists alone, while "" and the missing file exercise the plain
// cases.
TEST_F(AddProgramTest, AddWithAPathThatIsNoFileShowsTheMessageAndWritesNothing) {
    system.existing = {{"C:\\a?.exe", true}, {"C:\\*", true}};
    for (const std::string path : {"", "C:\\missing.exe", "C:\\a?.exe", "C:\\*"}) {
        SCOPED_TRACE(path);
        log.clear();
        dialog.path = path;
        AddProgram(dialog, system);
        // Guards log.back(), which would be undefined on an empty log.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "message 无效参数！");
        for (const std::string& step : log) EXPECT_EQ(step.find("write"), std::string::npos) << step;
        EXPECT_TRUE(system.rows.empty());
        EXPECT_FALSE(dialog.closed) << "the dialog stays open";
    }
}

// A write that returns false does not stop the append or the close.
TEST_F(AddProgramTest, ARefusedWriteStillAddsTheRow) {
    system.writes_succeed = false;
    system.existing = {{"C:\\Tools\\app.exe", true}};
    dialog.path = "C:\\Tools\\app.exe";
    AddProgram(dialog, system);
    ASSERT_EQ(system.rows.size(), 1u);
    EXPECT_EQ(system.rows[0].file_name, "app.exe");
    EXPECT_TRUE(dialog.closed);
}

}  // namespace
}  // namespace pg
