// The monitor's Windows side on a real desktop of fixture programs: the pass's one
// window list and one drive-letter table, and the image names kept from pass to pass,
// give the outcomes of a walk per search and a device query per path; the answer test tells a busy window from one counted hung;
// the shell starts a program by a Chinese path whatever the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "inspect/process_queries.h"
#include "monitor/desktop_win32.h"
#include "monitor/monitor_round.h"
#include "monitor/program_rows.h"
#include "monitor/window_checks.h"
#include "platform/core/encoding.h"
#include "platform/process/process.h"
#include "platform/shell/shell.h"
#include "tests/fixture/fixture_client.h"
#include "tests/support/test_env.h"

namespace pg {
namespace {

using fixture::Fixture;

std::wstring Scratch() { return test::WindowsPathFromEnv("PG_TEST_TMP"); }

// A copy of pg_fixture.exe under its own name, so that each program has its own path.
std::wstring CopyFixture(const std::wstring& folder, const std::wstring& name) {
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring exe = folder + L"\\" + name;
    EXPECT_TRUE(CopyFileW(fixture::FixturePath().c_str(), exe.c_str(), FALSE)) << WideToGbk(exe);
    return exe;
}

struct RecordingActions : MonitorActions {
    std::vector<std::string> log;
    void StartProgram(std::string_view file, std::string_view directory) override {
        log.push_back("start " + std::string(file) + "|" + std::string(directory));
    }
    void TerminateProgram(ProcessId id) override { log.push_back("terminate " + std::to_string(id)); }
    void Notify(std::string_view, std::string_view body) override { log.push_back("notify " + std::string(body)); }
};

struct MapConfig : MonitorConfig {
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::string Read(std::string_view section, std::string_view key) override {
        auto s = sections.find(std::string(section));
        if (s == sections.end()) return "";
        auto k = s->second.find(std::string(key));
        return k == s->second.end() ? "" : k->second;
    }
};

class SharedLookTest : public ::testing::Test {
protected:
    struct Program {
        const wchar_t* exe;
        std::vector<std::wstring> args;
        const char* title;  // the row's fragments
        const char* cls;
    };

    void SetUp() override {
        const std::wstring folder = Scratch() + L"\\shared";
        const std::vector<Program> programs = {
            // Two matching windows: the upper one wins.
            {L"two.exe", {L"--window", L"PgTwo", L"Lower", L"--window", L"PgTwo", L"Upper"}, "", "PgTwo"},
            // The title picks the lower of two.
            {L"titled.exe", {L"--window", L"PgTitled", L"Alpha", L"--window", L"PgTitled", L"Beta"}, "Alpha",
             "PgTitled"},
            // Hidden main window with a visible owned pop-up of its class: no window.
            {L"hidden.exe", {L"--window", L"PgHidden", L"Main", L"--hidden", L"--popup", L"0", L"PgHidden", L"Pop"},
             "", "PgHidden"},
            // An error dialog owned by the main window, one without owner.
            {L"owned_error.exe", {L"--window", L"PgErrA", L"Main", L"--error-dialog", L"0"}, "", "PgErrA"},
            {L"free_error.exe", {L"--window", L"PgErrB", L"Main", L"--error-dialog", L"-1"}, "", "PgErrB"},
            // Letter case counts.
            {L"case.exe", {L"--window", L"notepad", L"Main"}, "", "Notepad"},
            // A double-byte title fragment.
            {L"chinese.exe", {L"--window", L"PgCn", L"\x8BB0\x4E8B\x672C"}, "\xCA\xC2", "PgCn"},  // 记事本 / 事
            // No class fragment: no window check.
            {L"noclass.exe", {L"--window", L"PgNoClass", L"Main"}, "Main", ""},
        };
        for (const Program& p : programs) {
            const std::wstring exe = CopyFixture(folder, p.exe);
            auto f = std::make_unique<Fixture>();
            ASSERT_TRUE(f->Start(p.args, 20000, exe)) << f->Failure();
            fixtures_.push_back(std::move(f));
            const std::string number = std::to_string(fixtures_.size());
            GuardedProgram row;
            row.number = number;
            row.directory = WideToGbk(folder + L"\\");
            row.file_name = WideToGbk(p.exe);
            table_.Append(row);
            config_.sections[number] = {{"窗口标题", p.title}, {"窗口类名", p.cls},
                                        {"文件名称", row.file_name}, {"运行目录", row.directory}};
            queries_.push_back({fixtures_.back()->pid(), p.title, p.cls});
        }
        // The dialogs are up before anyone looks.
        ASSERT_TRUE(fixture::WaitUntil([&] { return ErrorDialogs() >= 2; }, 10000));
    }

    // The fixture's window of the class with exactly that title.
    static WindowHandle Titled(const Fixture& f, const wchar_t* cls, const wchar_t* title) {
        for (HWND h : f.Windows(cls)) {
            wchar_t text[64] = {};
            GetWindowTextW(h, text, 64);
            if (std::wstring(text) == title) return reinterpret_cast<WindowHandle>(h);
        }
        return 0;
    }

    int ErrorDialogs() const {
        int n = 0;
        for (const auto& f : fixtures_) n += static_cast<int>(f->Windows(L"#32770").size());
        return n;
    }

    struct Query {
        ProcessId pid;
        std::string title, cls;
    };
    std::vector<std::unique_ptr<Fixture>> fixtures_;
    std::vector<Query> queries_;
    ProgramTable table_;
    MapConfig config_;
};

TEST_F(SharedLookTest, OneWindowListPerPassFindsWhatAWalkPerSearchFinds) {
    const std::vector<WindowHandle> expected = {
        reinterpret_cast<WindowHandle>(fixtures_[0]->Window(L"PgTwo")),  // the upper of the two
        Titled(*fixtures_[1], L"PgTitled", L"Alpha"),
        0, reinterpret_cast<WindowHandle>(fixtures_[3]->Window(L"PgErrA")),
        reinterpret_cast<WindowHandle>(fixtures_[4]->Window(L"PgErrB")), 0,
        reinterpret_cast<WindowHandle>(fixtures_[6]->Window(L"PgCn")), 0,
    };
    for (int round = 0; round < 3; ++round) {
        WindowsDesktop desktop(DesktopLook::PerPass);
        std::vector<ProcessId> watched;
        for (const Query& q : queries_) watched.push_back(q.pid);
        std::sort(watched.begin(), watched.end());
        // The first round asks for the windows of half the programs: the others' searches
        // must take the list again.
        if (round == 0) watched.resize(watched.size() / 2);
        desktop.TopLevelWindows(watched);
        for (std::size_t i = 0; i < queries_.size(); ++i) {
            const Query& q = queries_[i];
            if (q.cls.empty()) continue;
            const WindowHandle walked = FindProcessWindow(q.pid, q.title, !q.title.empty(), q.cls, true);
            const WindowHandle listed = desktop.FindProgramWindow(q.pid, q.title, !q.title.empty(), q.cls);
            EXPECT_EQ(listed, walked) << "program " << i;
            EXPECT_EQ(listed, expected[i]) << "program " << i;
        }
    }
    // The windows of some processes: the records of all windows, theirs alone, in order.
    std::vector<ProcessId> some = {queries_[0].pid, queries_[3].pid, queries_[4].pid};
    std::sort(some.begin(), some.end());
    WindowList all, theirs;
    ListTopLevelWindows(all);
    ListTopLevelWindowsOf(theirs, some);
    std::vector<std::string> expected_records, records;
    auto text = [](const WindowRecord& w) {
        return std::to_string(w.window) + " " + std::to_string(w.process_id) + " " + w.title + " " + w.class_name;
    };
    for (const WindowRecord& w : all) {
        if (std::binary_search(some.begin(), some.end(), w.process_id)) expected_records.push_back(text(w));
    }
    for (const WindowRecord& w : theirs) records.push_back(text(w));
    EXPECT_EQ(records, expected_records);
    EXPECT_GE(records.size(), 5u);  // two, one and two windows at least

    // The process ids alone, in the order of the process list (asked again while a
    // process of Wine's own came or went in between).
    auto listed = [] {
        std::vector<ProcessId> ids;
        for (const ProcessEntry& p : ListProcesses()) ids.push_back(p.id);
        return ids;
    };
    std::vector<ProcessId> before, ids, after;
    for (int attempt = 0; attempt < 5 && (before.empty() || before != after); ++attempt) {
        before = listed();
        ids = ListProcessIds();
        after = listed();
    }
    ASSERT_EQ(before, after) << "the process list never stood still";
    EXPECT_EQ(ids, before);
    EXPECT_GE(ids.size(), fixtures_.size());

    // Every process of the desktop, on every drive letter there is.
    const DosDeviceAnswer recorded = RecordDosDevices(platform::QueryDosDeviceAnswer);
    int readable = 0;
    for (const ProcessEntry& p : ListProcesses()) {
        const std::string asked = ProcessPathById(p.id);
        EXPECT_EQ(ProcessPathById(p.id, recorded), asked) << p.exe_name;
        readable += asked.empty() ? 0 : 1;
    }
    EXPECT_GE(readable, static_cast<int>(fixtures_.size()));
}

TEST_F(SharedLookTest, AllLooksGiveTheSameOutcomes) {
    struct Look {
        DesktopLook look;
        bool remember_images;  // the monitor thread's: image names kept from pass to pass
    };
    const Look looks[] = {{DesktopLook::PerQuery, false}, {DesktopLook::PerPass, false}, {DesktopLook::PerPass, true}};
    std::vector<std::vector<std::string>> statuses(std::size(looks));
    std::vector<std::vector<std::string>> actions(std::size(looks));
    for (std::size_t l = 0; l < std::size(looks); ++l) {
        ProgramTable table;
        for (const GuardedProgram& row : table_.Snapshot()) table.Append(row);
        ProgramTableRows rows(table);
        RecordingActions recorded;
        ProcessImageCache images;
        // Three passes: the statuses of one are the memory of the next.
        for (int pass = 0; pass < 3; ++pass) {
            WindowsDesktop desktop(looks[l].look, looks[l].remember_images ? &images : nullptr);
            MonitorRound(rows, desktop, config_, recorded);
        }
        for (const GuardedProgram& row : table.Snapshot()) statuses[l].push_back(row.status);
        actions[l] = recorded.log;
        if (looks[l].remember_images) EXPECT_GE(images.Size(), fixtures_.size());
    }
    for (std::size_t l = 1; l < std::size(looks); ++l) {
        EXPECT_EQ(statuses[l], statuses[0]) << "look " << l;
        EXPECT_EQ(actions[l], actions[0]) << "look " << l;
    }
    const std::vector<std::string> expected = {"运行中", "运行中", "窗口未找到(需管理员操作)", "发生错误",
                                               "发生错误", "窗口未找到(需管理员操作)", "运行中", "运行中"};
    EXPECT_EQ(statuses[2], expected);
}

// The creation time of the process list is the one an opened process reports, so a
// process met once is never asked about again while it runs; and what is remembered
// gives the path that asking gives.
TEST_F(SharedLookTest, ImagesOfProcessesMetBeforeAreNotAskedAgain) {
    ProcessImageCache images;
    const std::vector<RunningProcess> first = ListRunningProcesses();
    for (const RunningProcess& p : first) images.Image(p.id, p.started, ProcessImageById);
    EXPECT_GE(images.Size(), fixtures_.size());

    const std::vector<RunningProcess> second = ListRunningProcesses();
    images.KeepOnly(second);
    const DosDeviceAnswer devices = RecordDosDevices(platform::QueryDosDeviceAnswer);
    for (const auto& f : fixtures_) {
        const auto listed = std::find_if(second.begin(), second.end(),
                                         [&](const RunningProcess& p) { return p.id == f->pid(); });
        ASSERT_NE(listed, second.end());
        EXPECT_NE(listed->started, 0u);
        const std::wstring image = images.Image(listed->id, listed->started, [](ProcessId id) {
            ADD_FAILURE() << "asked again about process " << id;
            return ProcessImage{};
        });
        EXPECT_EQ(DrivePathOf(image, devices), ProcessPathById(f->pid()));
        EXPECT_FALSE(ProcessPathById(f->pid()).empty());
    }
}

// The answer test on Windows: a window busy in its handler makes the ask wait its whole
// limit; once the system counts it hung, the ask fails at once, and so does the second.
TEST(AnswerTest, BusyWaitsTheLimitAndHungFailsAtOnce) {
    Fixture f;
    ASSERT_TRUE(f.Start({L"--window", L"PgBusy", L"Busy"})) << f.Failure();
    const HWND w = f.Window(L"PgBusy");
    const auto handle = reinterpret_cast<WindowHandle>(w);
    WindowsDesktop desktop;
    const WindowAnswer healthy = desktop.AskWindow(handle, 3000);
    EXPECT_TRUE(healthy.answered);
    EXPECT_LT(healthy.waited_ms, 1000u);

    ASSERT_TRUE(f.Post(w, fixture::kHang, 15000));
    const WindowAnswer busy = desktop.AskWindow(handle, 1000);
    EXPECT_FALSE(busy.answered);
    EXPECT_GE(busy.waited_ms, 900u);

    ASSERT_TRUE(fixture::WaitUntil([&] { return IsHungAppWindow(w) != FALSE; }, 10000));
    const WindowAnswer hung = desktop.AskWindow(handle, 3000);
    EXPECT_FALSE(hung.answered);
    EXPECT_LT(hung.waited_ms, 1500u) << "counted hung: no wait";
    EXPECT_FALSE(WindowAnswersConfirmed(desktop, handle));
}

// The shell starts a program whose folder and file name are Chinese, under either ANSI
// code page, from a thread with a single-threaded apartment.
TEST(OpenWithShell, ChinesePathOnAnyCodePage) {
    const std::wstring folder = Scratch() + L"\\\x5B88\x62A4\x6D4B\x8BD5";  // 守护测试
    const std::wstring exe = CopyFixture(folder, L"\x7A0B\x5E8F.exe");     // 程序.exe
    {
        HANDLE args = CreateFileW((exe + L".args").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(args, INVALID_HANDLE_VALUE);
        const char text[] = "--window\r\nPgShellCn\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n";  // 中文
        DWORD written = 0;
        WriteFile(args, text, sizeof text - 1, &written, nullptr);
        CloseHandle(args);
    }
    bool started = false;
    std::thread([&] {
        platform::ComApartment apartment;
        EXPECT_TRUE(apartment.ok());
        started = platform::OpenWithShell(WideToGbk(L"\x7A0B\x5E8F.exe"), WideToGbk(folder + L"\\"));
    }).join();
    EXPECT_TRUE(started);
    HWND w = nullptr;
    ASSERT_TRUE(fixture::WaitUntil([&] { return (w = FindWindowW(L"PgShellCn", nullptr)) != nullptr; }, 20000));
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    EXPECT_EQ(ProcessPathById(pid), WideToGbk(exe));
    wchar_t title[16] = {};
    GetWindowTextW(w, title, 16);
    EXPECT_STREQ(title, L"\x4E2D\x6587");
    TerminateProcessById(pid);
}

}  // namespace
}  // namespace pg
