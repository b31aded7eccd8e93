// The monitor pass against a made-up desktop: the transition table, the map rules, the
// notices byte for byte, the edge cases, and the safeguards (statuses by row identity, empty
// paths, the guardian itself, confirmed hung answers).
#include "monitor/monitor_round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mail/smtp_texts.h"
#include "monitor/monitor_texts.h"
#include "monitor/pass_map.h"
#include "tests/monitor/fake_world.h"

namespace pg {
namespace {

using test::FakeWorld;
using test::HookedRows;

// Ends with a backslash so that kPath is plain concatenation: "C:\\Apps\\app.exe".
const std::string kDir = "C:\\Apps\\";
const std::string kFile = "app.exe";
const std::string kPath = kDir + kFile;
constexpr ProcessId kPid = 100;

// A table, its rows as the pass sees them, and the world around them.
struct Scene {
    // Declaration order matters: table_rows refers to table and rows to table_rows, and members
    // are built in this order.
    ProgramTable table;
    ProgramTableRows table_rows{table};
    HookedRows rows{table_rows};
    FakeWorld world;

    // A status is written only when one is given; "" leaves the new row with whatever status the
    // table starts it with.
    ProgramId AddRow(const std::string& number, const std::string& directory = kDir,
                     const std::string& file = kFile, const std::string& status = "") {
        GuardedProgram row;
        row.number = number;
        row.directory = directory;
        row.file_name = file;
        const ProgramId id = table.Append(std::move(row));
        if (!status.empty()) table.SetStatus(id, status);
        return id;
    }
    // "<gone>" tells a removed row apart from a row whose status is empty.
    std::string StatusOf(ProgramId id) { return table.Status(id).value_or("<gone>"); }
    // One pass, with the world in all three roles and the rows seen through the hooked wrapper.
    void Pass() { MonitorRound(rows, world, world, world); }
    int Count(const std::string& step) const {
        // Counts exact matches only; Logged below matches by prefix.
        return static_cast<int>(std::count(world.log.begin(), world.log.end(), step));
    }
    bool Logged(const std::string& prefix) const {
        // rfind(prefix, 0) == 0 is a starts-with test.
        return std::any_of(world.log.begin(), world.log.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
};

// Compares the exact bytes the notice builders return. The second path holds a non-ASCII byte,
// which must come back unchanged.
TEST(MonitorNotices, BodiesByteForByte) {
    // Full-width colons (A3 BA) and CR LF, around the row path as it stands.
    EXPECT_EQ(CannotRestartBody("C:\\A\\b.exe"),
              "\xD2\xEC\xB3\xA3\xC0\xE0\xD0\xCD\xA3\xBA\xCE\xDE\xB7\xA8\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\r\n"
              "\xCE\xC4\xBC\xFE\xC2\xB7\xBE\xB6\xA3\xBA"
              "C:\\A\\b.exe\r\n"
              "\xBD\xE2\xBE\xF6\xB7\xBD\xB7\xA8\xA3\xBA\xB3\xA2\xCA\xD4\xCA\xD6\xB6\xAF\xD6\xD8\xD0\xC2\xC6\xF4"
              "\xB6\xAF");
    EXPECT_EQ(WindowMissingBody("D:\\\xC9\xEE\\x.exe"),
              "\xD2\xEC\xB3\xA3\xC0\xE0\xD0\xCD\xA3\xBA\xB4\xB0\xBF\xDA\xCE\xB4\xD5\xD2\xB5\xBD\r\n"
              "\xCE\xC4\xBC\xFE\xC2\xB7\xBE\xB6\xA3\xBA"
              "D:\\\xC9\xEE\\x.exe\r\n"
              "\xBD\xE2\xBE\xF6\xB7\xBD\xB7\xA8\xA3\xBA\xCA\xD6\xB6\xAF\xBC\xD3\xD4\xD8\xB5\xBD\xB5\xB1\xCA\xB1"
              "\xBC\xC7\xC2\xBC\xB5\xC4\xB4\xB0\xBF\xDA");
    EXPECT_EQ(std::string(kNoticeSubject), "[\xBD\xF8\xB3\xCC\xCA\xD8\xBB\xA4]\xD2\xEC\xB3\xA3\xCD\xA8\xD6\xAA");
    EXPECT_EQ(std::string(kStatusWindowMissingTwice), "\xB4\xB0\xBF\xDA\xCE\xB4\xD5\xD2\xB5\xBD(\xD0\xE8\xB9\xDC"
                                                      "\xC0\xED\xD4\xB1\xB2\xD9\xD7\xF7)");
}

// Add inserts only a missing key and never overwrites, Set changes only an existing key, and keys
// compare byte for byte. So "a" and "A" make two entries.
TEST(PassMap, AddKeepsTheFirstValueAndSetNeverAdds) {
    PassMap<std::string, std::string> map;
    map.Set("a", "never");
    EXPECT_FALSE(map.Has("a"));
    map.Add("a", "1");
    map.Add("a", "2");
    ASSERT_NE(map.Find("a"), nullptr);
    EXPECT_EQ(*map.Find("a"), "1");
    map.Set("a", "1|7");
    EXPECT_EQ(*map.Find("a"), "1|7");
    map.Add("A", "3");  // keys byte for byte: letter case counts
    EXPECT_EQ(*map.Find("A"), "3");
    EXPECT_EQ(*map.Find("a"), "1|7");
    EXPECT_EQ(map.Find("b"), nullptr);
    EXPECT_EQ(map.Size(), 2u);
}

// How the world is set up for the row under test. NotRunning: no process. RunningNoClass: the
// process runs, but the configured class is empty. NoWindow: only a window of another class. Hung:
// the main window does not answer. ErrorDialog: it answers, but an owned dialog of the process
// exists. Answers: it answers.
enum class Found { NotRunning, RunningNoClass, NoWindow, Hung, ErrorDialog, Answers };

TEST(MonitorRound, TransitionTable) {
    // Statuses the generated cases treat alike. The three whose outcome depends on the status
    // before are covered by the fixed cases.
    const std::string any_other[] = {"", kStatusRunning, kStatusNotResponding, kStatusErrorShown,
                                     kStatusWindowMissingTwice};
    struct Case {
        Found found;
        std::string before;
        std::string after;
        bool start;
        bool terminate;
        std::string notice;  // body, "" for none
    };
    // Fixed cases. A row given up as cannot-restart is not started again. Restarting that still
    // finds no process gives the cannot-restart notice. A second missing window in a row gives the
    // window notice once.
    std::vector<Case> cases = {
        {Found::NotRunning, kStatusCannotRestart, kStatusCannotRestart, false, false, ""},
        {Found::NotRunning, kStatusRestarting, kStatusCannotRestart, false, false, CannotRestartBody(kPath)},
        {Found::NoWindow, kStatusWindowMissingTwice, kStatusWindowMissingTwice, false, false, ""},
        {Found::NoWindow, kStatusWindowMissing, kStatusWindowMissingTwice, false, false, WindowMissingBody(kPath)},
        {Found::NoWindow, kStatusCannotRestart, kStatusWindowMissing, false, false, ""},
        {Found::NoWindow, kStatusRestarting, kStatusWindowMissing, false, false, ""},
        {Found::RunningNoClass, kStatusCannotRestart, kStatusRunning, false, false, ""},
        {Found::Hung, kStatusCannotRestart, kStatusNotResponding, false, true, ""},
        {Found::ErrorDialog, kStatusCannotRestart, kStatusErrorShown, false, true, ""},
        {Found::Answers, kStatusCannotRestart, kStatusRunning, false, false, ""},
    };
    for (const std::string& s : any_other) {
        cases.push_back({Found::NotRunning, s, kStatusRestarting, true, false, ""});
        cases.push_back({Found::RunningNoClass, s, kStatusRunning, false, false, ""});
        // WindowMissingTwice is left out here because it stays as it is, which the fixed case
        // above checks.
        if (s != kStatusWindowMissingTwice) cases.push_back({Found::NoWindow, s, kStatusWindowMissing, false, false, ""});
        cases.push_back({Found::Hung, s, kStatusNotResponding, false, true, ""});
        cases.push_back({Found::ErrorDialog, s, kStatusErrorShown, false, true, ""});
        cases.push_back({Found::Answers, s, kStatusRunning, false, false, ""});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& tc = cases[i];
        // A fresh scene per case, so logs, records and statuses never carry over.
        Scene s;
        const ProgramId id = s.AddRow("1", kDir, kFile, tc.before);
        // For RunningNoClass the configured class is empty while the process still has a "MainCls"
        // window.
        s.world.AddProgram("1", kDir, kFile, tc.found == Found::RunningNoClass ? "" : "MainCls", "Main");
        if (tc.found != Found::NotRunning) {
            // "Other" does not match the configured "MainCls", which gives the NoWindow case.
            const WindowHandle w = s.world.AddRunning(kPid, kPath, tc.found == Found::NoWindow ? "Other" : "MainCls");
            // Not answering after the full 3000 ms; as the only entry it repeats for every ask.
            if (tc.found == Found::Hung) s.world.answers[w] = {{false, 3000}};
            // The dialog is added after the main window, so it lies below it in z-order.
            if (tc.found == Found::ErrorDialog) s.world.AddErrorDialog(kPid);
        }
        s.Pass();
        const std::string where = "case " + std::to_string(i) + " (status before [" + tc.before + "])";
        EXPECT_EQ(s.StatusOf(id), tc.after) << where;
        // A start is recorded as "file|directory", hence kFile before kDir.
        EXPECT_EQ(s.world.started, tc.start ? std::vector<std::string>{kFile + "|" + kDir} : std::vector<std::string>{})
            << where;
        EXPECT_EQ(s.world.terminated, tc.terminate ? std::vector<ProcessId>{kPid} : std::vector<ProcessId>{}) << where;
        if (tc.notice.empty()) {
            EXPECT_TRUE(s.world.notices.empty()) << where;
        } else {
            EXPECT_EQ(s.world.notices, std::vector<std::string>{tc.notice}) << where;
            EXPECT_EQ(s.world.notice_subjects, std::vector<std::string>{kNoticeSubject}) << where;
        }
    }
}

TEST(MonitorRound, TwoRowsWithOnePathAreBothJudgedWithTheFirstRowsNumber) {
    Scene s;
    const ProgramId first = s.AddRow("1");
    // Same directory and file as the first row, so both rows share one path. Its section names
    // another file and class.
    const ProgramId second = s.AddRow("2");  // same cells, its own section
    s.world.AddProgram("1", kDir, kFile, "MainCls");
    s.world.AddProgram("2", "D:\\Elsewhere\\", "other.exe", "NoSuchClass");

    s.Pass();  // not running: each row starts it, with the first row's values
    // Both starts use section "1"'s file and directory, not section "2"'s "other.exe".
    EXPECT_EQ(s.world.started, (std::vector<std::string>{kFile + "|" + kDir, kFile + "|" + kDir}));
    EXPECT_EQ(s.StatusOf(first), kStatusRestarting);
    EXPECT_EQ(s.StatusOf(second), kStatusRestarting);

    s.Pass();  // still not running: two notices with the same body
    EXPECT_EQ(s.StatusOf(first), kStatusCannotRestart);
    EXPECT_EQ(s.StatusOf(second), kStatusCannotRestart);
    EXPECT_EQ(s.world.notices, (std::vector<std::string>{CannotRestartBody(kPath), CannotRestartBody(kPath)}));

    s.world.ClearRecords();
    s.world.AddRunning(kPid, kPath, "MainCls");
    s.Pass();  // running: the first row's class fragment finds the window for both
    EXPECT_EQ(s.StatusOf(first), kStatusRunning);
    EXPECT_EQ(s.StatusOf(second), kStatusRunning);
    // Both searches use section "1"'s class; section "2"'s "NoSuchClass" would have found nothing.
    EXPECT_EQ(s.Count("find 100 - MainCls"), 2);
    EXPECT_TRUE(s.world.notices.empty());
}

TEST(MonitorRound, OfTwoProcessesWithOnePathTheFirstInListOrderIsCheckedAndEnded) {
    Scene s;
    const ProgramId id = s.AddRow("1");
    s.world.AddProgram("1", kDir, kFile, "MainCls");
    // 300 is listed first, but its window lies below 200's in z-order.
    s.world.processes.push_back({300, kPath});
    const WindowHandle w200 = s.world.AddRunning(200, kPath, "MainCls");
    // Appended after 200's window, so lower in z-order. Handle 0x900 is set by hand, apart from
    // the counter.
    s.world.windows.push_back({{0x900, 300, 301, "Main", "MainCls"}, true, false});
    s.world.answers[0x900] = {{false, 3000}};
    s.world.answers[w200] = {{true, 0}};
    s.Pass();
    EXPECT_EQ(s.Count("find 300 - MainCls"), 1);
    EXPECT_FALSE(s.Logged("find 200"));
    EXPECT_EQ(s.world.last_watched, std::vector<ProcessId>{300}) << "only the process that is checked";
    EXPECT_EQ(s.StatusOf(id), kStatusNotResponding);
    EXPECT_EQ(s.world.terminated, std::vector<ProcessId>{300});
}

// Paths compare by exact case: the row's "App.exe" does not match the running "app.exe".
TEST(MonitorRound, PathDifferingInLetterCaseOnlyIsNotRunning) {
    Scene s;
    const ProgramId id = s.AddRow("1", "C:\\Apps\\", "App.exe");
    s.world.AddProgram("1", "C:\\Apps\\", "App.exe", "MainCls");
    s.world.AddRunning(kPid, "C:\\Apps\\app.exe", "MainCls");
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusRestarting);
    EXPECT_EQ(s.world.started.size(), 1u);
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusCannotRestart);
    EXPECT_EQ(s.world.notices, std::vector<std::string>{CannotRestartBody("C:\\Apps\\App.exe")});
    s.Pass();
    EXPECT_EQ(s.world.notices.size(), 1u);
    // The third pass finds the status already cannot-restart, so it neither starts nor notifies
    // again.
    EXPECT_EQ(s.world.started.size(), 1u) << "given up: not started again";
}

TEST(MonitorRound, EmptyClassFragmentWithATitleFragmentNeedsNoWindow) {
    Scene s;
    const ProgramId id = s.AddRow("1");
    // Empty class with a title set: the process alone counts as running.
    s.world.AddProgram("1", kDir, kFile, "", "Main");
    s.world.processes.push_back({kPid, kPath});  // no window at all
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusRunning);
    EXPECT_FALSE(s.Logged("find"));
    EXPECT_FALSE(s.Logged("ask"));
}

TEST(MonitorRound, TitleFragmentIsMatchedOnlyWhenNotEmpty) {
    Scene s;
    const ProgramId id = s.AddRow("1");
    s.world.AddProgram("1", kDir, kFile, "MainCls", "Wanted");
    s.world.AddRunning(kPid, kPath, "MainCls", "Another title");
    s.Pass();
    EXPECT_EQ(s.Count("find 100 Wanted MainCls"), 1);
    EXPECT_EQ(s.StatusOf(id), kStatusWindowMissing);
    // Blanks the title key (the one AddProgram stores the title under), so the next pass searches
    // by class only.
    s.world.sections["1"]["窗口标题"] = "";
    s.Pass();
    EXPECT_EQ(s.Count("find 100 - MainCls"), 1);
    EXPECT_EQ(s.StatusOf(id), kStatusRunning);
}

TEST(MonitorRound, WindowMissingTwoPassesInARowGivesOneNotice) {
    Scene s;
    const ProgramId id = s.AddRow("1");
    s.world.AddProgram("1", kDir, kFile, "MainCls");
    s.world.AddRunning(kPid, kPath, "Other");
    const std::vector<std::string> expected = {kStatusWindowMissing, kStatusWindowMissingTwice,
                                               kStatusWindowMissingTwice, kStatusWindowMissingTwice};
    for (std::size_t pass = 0; pass < expected.size(); ++pass) {
        s.Pass();
        EXPECT_EQ(s.StatusOf(id), expected[pass]) << "pass " << pass;
        EXPECT_EQ(s.world.notices.size(), pass == 0 ? 0u : 1u) << "pass " << pass;
    }
    EXPECT_EQ(s.world.notices, std::vector<std::string>{WindowMissingBody(kPath)});
    EXPECT_TRUE(s.world.terminated.empty()) << "a missing window is never a reason to terminate";

    // windows[0] is the process's only window.
    s.world.windows[0].record.class_name = "MainCls";  // the window is back
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusRunning);
    // A hidden main window counts as missing, so the status begins again from the first missing
    // state.
    s.world.windows[0].visible = false;  // and gone again: the count starts afresh
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusWindowMissing);
    EXPECT_EQ(s.world.notices.size(), 1u);
}

TEST(MonitorRound, CannotRestartProgramStartedByHandSendsNoNotice) {
    const struct {
        const char* name;
        const char* window_class;
        std::vector<std::string> writes;
    } cases[] = {
        {"window answers", "MainCls", {kStatusRunning, kStatusRunning}},
        {"window missing", "Other", {kStatusRunning, kStatusWindowMissing}},
    };
    for (const auto& tc : cases) {
        Scene s;
        const ProgramId id = s.AddRow("1", kDir, kFile, kStatusCannotRestart);
        s.world.AddProgram("1", kDir, kFile, "MainCls");
        s.world.AddRunning(kPid, kPath, tc.window_class);
        std::vector<std::string> writes;
        // The listener runs on every status write and records the status just written.
        s.table.SetListener([&] { writes.push_back(s.table.Status(id).value_or("")); });
        s.Pass();
        EXPECT_EQ(s.StatusOf(id), tc.writes.back()) << tc.name;
        // "运行中" goes in first, then the window check's result (an unchanged status
        // is not written again).
        EXPECT_EQ(writes.front(), kStatusRunning) << tc.name;
        EXPECT_TRUE(s.world.notices.empty()) << tc.name;
        EXPECT_TRUE(s.world.started.empty()) << tc.name;
    }
}

TEST(MonitorRound, PassOverAnEmptyListOnlyTakesTheLists) {
    Scene s;
    // A running process with a dialog, but no rows.
    s.world.AddRunning(kPid, kPath, "MainCls");
    s.world.AddErrorDialog(kPid);
    int changes = 0;
    s.table.SetListener([&] { ++changes; });
    s.Pass();
    // Exactly three steps: the process list, the path of each process, and the window list, even
    // with nothing to judge.
    EXPECT_EQ(s.world.log, (std::vector<std::string>{"processes", "path 100", "windows"}));
    EXPECT_TRUE(s.world.last_watched.empty());
    // The listener never fired, so no status was written at all.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(s.world.notices.empty());
    EXPECT_TRUE(s.world.started.empty());
    EXPECT_TRUE(s.world.terminated.empty());
}

TEST(MonitorRound, ErrorDialogCountsOnlyWhenTheMainWindowAnswered) {
    Scene s;
    const ProgramId id = s.AddRow("1");
    s.world.AddProgram("1", kDir, kFile, "MainCls");
    const WindowHandle w = s.world.AddRunning(kPid, kPath, "MainCls");
    s.world.AddErrorDialog(kPid);
    // The main window does not answer, so the status is not-responding, not error-shown, although
    // a dialog exists.
    s.world.answers[w] = {{false, 3000}};
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusNotResponding);
    // A dialog of another process, or a hidden one of this process, titled alike.
    Scene t;
    const ProgramId other = t.AddRow("1");
    t.world.AddProgram("1", kDir, kFile, "MainCls");
    t.world.AddRunning(kPid, kPath, "MainCls");
    // The dialog's process id is not the row's process, so it is ignored.
    t.world.AddErrorDialog(kPid + 1);
    t.Pass();
    EXPECT_EQ(t.StatusOf(other), kStatusRunning);
    t.world.AddErrorDialog(kPid);
    // A hidden dialog of the row's own process still counts, unlike a hidden main window.
    t.world.windows.back().visible = false;
    t.Pass();
    EXPECT_EQ(t.StatusOf(other), kStatusErrorShown) << "hidden dialogs count alike";
}

// The process path "" (unreadable) matches no row, not even one without a path.
TEST(MonitorRound, EmptyRowPathNeverCountsAsRunning) {
    Scene s;
    const ProgramId id = s.AddRow("1", "", "");
    s.world.AddProgram("1", "", "", "MainCls");
    // A running process whose path is "" must not match the row's empty path.
    s.world.AddRunning(kPid, "", "MainCls");  // a system process whose path cannot be read
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusRestarting);
    // The start is still attempted, with empty file and directory, giving "|".
    EXPECT_EQ(s.world.started, std::vector<std::string>{"|"});
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusCannotRestart);
    EXPECT_EQ(s.world.notices, std::vector<std::string>{CannotRestartBody("")});
    EXPECT_FALSE(s.Logged("find"));
    EXPECT_FALSE(s.Logged("ask"));
    EXPECT_TRUE(s.world.terminated.empty());
}

// A row with the guardian's own path is judged, but the guardian never ends itself.
TEST(MonitorRound, NeverTerminatesItself) {
    const struct {
        const char* name;
        bool hung;
        bool dialog;
        std::string status;
    } cases[] = {
        {"hung", true, false, kStatusNotResponding},
        {"error dialog", false, true, kStatusErrorShown},
        {"answers", false, false, kStatusRunning},
    };
    for (const auto& tc : cases) {
        Scene s;
        const std::string own_dir = "C:\\Guard\\";
        const ProgramId id = s.AddRow("1", own_dir, "ProcessGuardian.exe");
        s.world.AddProgram("1", own_dir, "ProcessGuardian.exe", "PgMain");
        // As on Windows: the idle process (id 0) heads the snapshot, and the path query
        // answers id 0 with this process's own path.
        s.world.processes.push_back({0, ""});
        // own_id (4242) with own_path, matching the row's directory and file.
        const WindowHandle w = s.world.AddRunning(s.world.own_id, s.world.own_path, "PgMain");
        if (tc.hung) s.world.answers[w] = {{false, 3000}};
        if (tc.dialog) s.world.AddErrorDialog(s.world.own_id);
        s.Pass();
        EXPECT_EQ(s.StatusOf(id), tc.status) << tc.name;
        EXPECT_TRUE(s.world.terminated.empty()) << tc.name;
        // Process 0 is skipped before its path would be asked.
        EXPECT_FALSE(s.Logged("path 0")) << tc.name << ": the idle process is no path";
        EXPECT_EQ(s.Count("find 4242 - PgMain"), 1) << tc.name;
    }
}

// A section name holding "|" (a file edited by hand) is one program number, never a process id.
TEST(MonitorRound, ProgramNumberWithABarIsStillOneNumber) {
    Scene s;
    // The bar is part of the section name; the row must still be found and judged under "7|0".
    const ProgramId id = s.AddRow("7|0");
    s.world.AddProgram("7|0", kDir, kFile, "MainCls");
    s.Pass();
    EXPECT_EQ(s.StatusOf(id), kStatusRestarting);
    EXPECT_EQ(s.world.started, std::vector<std::string>{kFile + "|" + kDir});
    s.world.AddRunning(kPid, kPath, "MainCls");
    s.Pass();
    EXPECT_EQ(s.Count("find 100 - MainCls"), 1);
    EXPECT_EQ(s.StatusOf(id), kStatusRunning);
    EXPECT_TRUE(s.world.terminated.empty());
}

// An instant "hung" answer is asked again after a short pause; a busy window
// keeps its one full wait.
TEST(MonitorRound, InstantHungAnswerIsConfirmed) {
    const struct {
        const char* name;
        std::vector<WindowAnswer> answers;
        std::vector<std::string> steps;
        std::string status;
        bool terminated;
    } cases[] = {
        {"answers", {{true, 2}}, {"ask 256 3000"}, kStatusRunning, false},
        {"instant hung, then answers", {{false, 0}, {true, 1}}, {"ask 256 3000", "wait 100", "ask 256 3000"},
         kStatusRunning, false},
        {"instant hung twice", {{false, 0}, {false, 0}}, {"ask 256 3000", "wait 100", "ask 256 3000"},
         kStatusNotResponding, true},
        {"instant hung, then busy", {{false, 15}, {false, 3000}}, {"ask 256 3000", "wait 100", "ask 256 3000"},
         kStatusNotResponding, true},
        {"busy for the whole limit", {{false, 3000}, {true, 0}}, {"ask 256 3000"}, kStatusNotResponding, true},
        {"busy for most of it", {{false, 1600}, {true, 0}}, {"ask 256 3000"}, kStatusNotResponding, true},
    };
    for (const auto& tc : cases) {
        Scene s;
        const ProgramId id = s.AddRow("1");
        s.world.AddProgram("1", kDir, kFile, "MainCls");
        const WindowHandle w = s.world.AddRunning(kPid, kPath, "MainCls");
        // 256 is the first handle the counter hands out, and the expected steps spell it.
        ASSERT_EQ(w, 256u);
        s.world.answers[w] = tc.answers;
        s.Pass();
        std::vector<std::string> steps;
        for (const std::string& step : s.world.log) {
            // Keeps only the ask and wait steps, in order.
            if (step.rfind("ask", 0) == 0 || step.rfind("wait", 0) == 0) steps.push_back(step);
        }
        EXPECT_EQ(steps, tc.steps) << tc.name;
        EXPECT_EQ(s.StatusOf(id), tc.status) << tc.name;
        EXPECT_EQ(s.world.terminated.size(), tc.terminated ? 1u : 0u) << tc.name;
    }
}

// Statuses by row identity. A row removed at any moment of its judgement takes no
// status, no action that follows a status and no notice; no other row gets its status.
TEST(MonitorRound, RowRemovedMidJudgementIsSimplyPassed) {
    // Per case: the removed row's status before, how its world is set up, and the step name whose
    // first occurrence in its judgement triggers the removal. Also whether a start or a
    // termination had already happened.
    const struct {
        const char* name;
        std::string before;  // status of the removed row
        Found found;
        std::string moment;  // the step before which it is removed (its first occurrence)
        bool started;
        bool terminated;
    } cases[] = {
        {"before its status is read", kStatusRestarting, Found::NotRunning, "status", false, false},
        {"while it is started", "", Found::NotRunning, "start", true, false},
        {"before its notice status", kStatusRestarting, Found::NotRunning, "set", false, false},
        {"while its window is sought", "", Found::Hung, "find", false, false},
        {"while its window is asked", "", Found::Hung, "ask", false, false},
        {"while its window is asked (dialog)", "", Found::ErrorDialog, "ask", false, false},
        {"before its second missing window", kStatusWindowMissing, Found::NoWindow, "find", false, false},
    };
    for (const auto& tc : cases) {
        Scene s;
        // The row under test sits between two others whose statuses must stay theirs.
        const ProgramId before = s.AddRow("1", "C:\\A\\", "a.exe");
        const ProgramId victim = s.AddRow("2", kDir, kFile, tc.before);
        const ProgramId after = s.AddRow("3", "C:\\B\\", "b.exe");
        // Rows 1 and 3 have an empty class and a running process. They end as running with no
        // window search, and a status taken from the victim would show on them.
        s.world.AddProgram("1", "C:\\A\\", "a.exe", "");
        s.world.AddProgram("2", kDir, kFile, "MainCls");
        s.world.AddProgram("3", "C:\\B\\", "b.exe", "");
        // Ids 10 and 30 keep rows 1 and 3 running, apart from the victim's process 100.
        s.world.processes.push_back({10, "C:\\A\\a.exe"});
        s.world.processes.push_back({30, "C:\\B\\b.exe"});
        if (tc.found != Found::NotRunning) {
            const WindowHandle w = s.world.AddRunning(kPid, kPath, tc.found == Found::NoWindow ? "Other" : "MainCls");
            if (tc.found == Found::Hung) s.world.answers[w] = {{false, 3000}};
            if (tc.found == Found::ErrorDialog) s.world.AddErrorDialog(kPid);
        }
        // Step D starts at the third "rows" (A reads once, D once: the hook counts).
        int rows_reads = 0;
        // judging is set on each "rows" step and is true only after the second one. removed keeps
        // the removal to one.
        bool judging = false, removed = false;
        auto maybe_remove = [&](const std::string& step) {
            if (step == "rows") judging = ++rows_reads == 2;
            // The victim's judgement begins after the first row's status write.
            if (judging && !removed && step.rfind(tc.moment, 0) == 0 && s.table.Status(before) == std::string(kStatusRunning)) {
                // Records whether Remove succeeded, so the ASSERT below proves the chosen moment
                // was reached.
                removed = s.table.Remove(victim);
            }
        };
        // The same function for both hooks, so row steps and world steps both reach the chosen
        // moment.
        s.rows.hook = maybe_remove;
        s.world.hook = maybe_remove;
        s.Pass();
        ASSERT_TRUE(removed) << tc.name;
        EXPECT_EQ(s.StatusOf(before), kStatusRunning) << tc.name;
        EXPECT_EQ(s.StatusOf(after), kStatusRunning) << tc.name;
        // A start that happened before the removal stays recorded; nothing after the removal may
        // act.
        EXPECT_EQ(s.world.started.size(), tc.started ? 1u : 0u) << tc.name;
        EXPECT_EQ(s.world.terminated.size(), tc.terminated ? 1u : 0u) << tc.name;
        EXPECT_TRUE(s.world.notices.empty()) << tc.name;
    }
}

TEST(MonitorRound, RowAppendedDuringAPassIsJudgedFromTheNextPass) {
    Scene s;
    const ProgramId first = s.AddRow("1");
    s.world.AddProgram("1", kDir, kFile, "");
    s.world.AddProgram("2", "C:\\New\\", "new.exe", "");
    ProgramId appended = 0;
    s.world.hook = [&](const std::string& step) {
        // The row is added in the middle of the pass, once, at the window listing.
        if (step == "windows" && !appended) appended = s.AddRow("2", "C:\\New\\", "new.exe");
    };
    s.Pass();
    EXPECT_EQ(s.StatusOf(first), kStatusRestarting);
    // After the first pass the appended row has taken no status.
    EXPECT_EQ(s.StatusOf(appended), "");
    EXPECT_EQ(s.world.started.size(), 1u);
    s.Pass();
    EXPECT_EQ(s.StatusOf(appended), kStatusRestarting);
}

// Rows removed and appended at random moments of thousands of passes: every status
// stays in a row of its own program. Each kind of program has one path and only a few
// statuses it can earn; a status outside them is another row's. The same schedule over
// rows addressed by index, as a list control addresses them, shows that the check sees
// misdirected statuses.
class RowsByIndex : public MonitorRows {
public:
    // Addresses rows by their 1-based position in the current snapshot. After a removal between
    // the pass's read and its write, the same index names another row.
    explicit RowsByIndex(ProgramTable& table) : table_(table) {}
    std::vector<MonitorRow> Rows() override {
        std::vector<MonitorRow> rows;
        // The index is taken before the push, so rows are numbered 1, 2, 3, ...
        for (const GuardedProgram& p : table_.Snapshot()) rows.push_back({rows.size() + 1, p.number, p.RowPath()});
        return rows;
    }
    std::optional<std::string> Status(ProgramId index) override {
        const std::vector<GuardedProgram> rows = table_.Snapshot();
        // An index past the end gives an empty string, not nullopt.
        return index <= rows.size() ? rows[index - 1].status : std::string();
    }
    bool SetStatus(ProgramId index, std::string_view status) override {
        const std::vector<ProgramId> ids = table_.Ids();
        // The write goes to whatever row now holds that position.
        return index <= ids.size() && table_.SetStatus(ids[index - 1], status);
    }

private:
    ProgramTable& table_;
};

// passes, removed and appended count the schedule's work. checks counts status scans, and wrong
// counts statuses found outside their kind's set. notices counts notice bodies, and wrong_notices
// counts bodies that match neither valid one.
struct ScheduleOutcome {
    int passes = 0;
    int removed = 0;
    int appended = 0;
    int checks = 0;
    int wrong = 0;
    int notices = 0;
    int wrong_notices = 0;
};

ScheduleOutcome RunRandomSchedule(bool by_identity, unsigned seed, int passes) {
    struct Kind {
        std::string number, directory, file, cls;
        std::vector<std::string> statuses;
    };
    // Kind 1 has no process, kind 2 a window that never answers, kind 3 an error dialog, kind 4
    // only a window of the wrong class, and kind 5 a window that answers. Each kind also lists the
    // statuses it can earn.
    const std::vector<Kind> kinds = {
        {"1", "C:\\Gone\\", "gone.exe", "Cls", {kStatusRestarting, kStatusCannotRestart}},
        {"2", "C:\\Hung\\", "hung.exe", "Cls", {kStatusNotResponding}},
        {"3", "C:\\Err\\", "err.exe", "Cls", {kStatusErrorShown}},
        {"4", "C:\\Lost\\", "lost.exe", "Cls", {kStatusWindowMissing, kStatusWindowMissingTwice}},
        {"5", "C:\\Fine\\", "fine.exe", "Cls", {kStatusRunning}},
    };
    ProgramTable table;
    ProgramTableRows identity_rows(table);
    RowsByIndex index_rows(table);
    // Both kinds of rows share one table and one hook; only which one the pass sees changes.
    HookedRows rows(by_identity ? static_cast<MonitorRows&>(identity_rows) : index_rows);
    FakeWorld world;
    for (std::size_t k = 0; k < kinds.size(); ++k) world.AddProgram(kinds[k].number, kinds[k].directory, kinds[k].file, kinds[k].cls);
    const WindowHandle hung = world.AddRunning(200, "C:\\Hung\\hung.exe", "Cls");
    world.answers[hung] = {{false, 3000}};
    world.AddRunning(300, "C:\\Err\\err.exe", "Cls");
    world.AddErrorDialog(300);
    world.AddRunning(400, "C:\\Lost\\lost.exe", "Other");
    world.AddRunning(500, "C:\\Fine\\fine.exe", "Cls");

    // Maps each appended id to its kind. Every row comes from append, so check always finds an
    // entry.
    std::map<ProgramId, std::size_t> kind_of;
    std::mt19937 rng(seed);
    ScheduleOutcome out;
    auto append = [&] {
        const std::size_t k = rng() % kinds.size();
        GuardedProgram row;
        row.number = kinds[k].number;
        row.directory = kinds[k].directory;
        row.file_name = kinds[k].file;
        kind_of[table.Append(std::move(row))] = k;
        ++out.appended;
    };
    auto check = [&] {
        ++out.checks;
        for (const GuardedProgram& p : table.Snapshot()) {
            const auto& allowed = kinds[kind_of[p.id]].statuses;
            if (!p.status.empty() && std::find(allowed.begin(), allowed.end(), p.status) == allowed.end()) ++out.wrong;
        }
    };
    // Before every hooked step, checks the table, then may change it. It removes a random row when
    // the roll is under 6 and more than 2 rows are left, or when there are more than 14. Otherwise
    // it appends when the roll is under 12 or fewer than 3 rows are left. Example: roll 8 with 5
    // rows appends; roll 50 with 2 rows appends.
    auto step = [&](const std::string&) {
        check();
        const unsigned roll = rng() % 100;
        const std::vector<ProgramId> ids = table.Ids();
        if ((roll < 6 && ids.size() > 2) || ids.size() > 14) {
            table.Remove(ids[rng() % ids.size()]);
            ++out.removed;
        } else if (roll < 12 || ids.size() < 3) {
            append();
        }
    };
    // Six rows before the first pass.
    for (int i = 0; i < 6; ++i) append();
    rows.hook = step;
    world.hook = step;
    for (int pass = 0; pass < passes; ++pass) {
        MonitorRound(rows, world, world, world);
        ++out.passes;
        check();
    }
    for (const std::string& body : world.notices) {
        ++out.notices;
        // Only kinds 1 and 4 can earn a notice, each with its own path.
        if (body != CannotRestartBody("C:\\Gone\\gone.exe") && body != WindowMissingBody("C:\\Lost\\lost.exe")) {
            ++out.wrong_notices;
        }
    }
    return out;
}

TEST(MonitorRound, RandomRemovalsAndAppendsNeverPutAStatusInAnotherRow) {
    for (unsigned seed : {1u, 2u, 3u}) {
        // 3000 passes per seed, over rows addressed by identity.
        const ScheduleOutcome out = RunRandomSchedule(true, seed, 3000);
        EXPECT_EQ(out.wrong, 0) << "seed " << seed;
        EXPECT_EQ(out.wrong_notices, 0) << "seed " << seed;
        // The schedule did what it is for.
        EXPECT_GT(out.removed, 1000) << "seed " << seed;
        EXPECT_GT(out.appended, 1000) << "seed " << seed;
        EXPECT_GT(out.notices, 100) << "seed " << seed;
    }
    // With rows addressed by index the same check must find misplaced statuses, showing that the
    // check can detect them.
    const ScheduleOutcome by_index = RunRandomSchedule(false, 1, 3000);
    EXPECT_GT(by_index.wrong, 0) << "rows addressed by index do take other rows' statuses";
}

}  // namespace
}  // namespace pg
