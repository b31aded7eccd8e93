// Monitoring in the running guardian, driven from outside as a user would: programs of
// our own in its file, 监视/停止 clicked, the statuses read from its list, the notices
// read at the loopback SMTP server, the programs watched as they crash, hang, show an
// error dialog, lose their window or just sit idle.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstddef>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "mail/smtp_texts.h"
#include "monitor/monitor_texts.h"
#include "platform/core/encoding.h"
#include "smtp_test_server.h"
#include "tests/app/app_fixture.h"
#include "tests/fixture/fixture_client.h"
#include "tests/support/test_env.h"

namespace pg::test {
namespace {

using namespace std::chrono_literals;

const auto* const kAuthority = ::testing::AddGlobalTestEnvironment(new SmtpTestAuthority);

const std::wstring kRunning = L"运行中";
const std::wstring kRestarting = L"正在重新启动";
const std::wstring kCannotRestart = L"无法重新启动";
const std::wstring kNotResponding = L"未响应";
const std::wstring kErrorShown = L"发生错误";
const std::wstring kMissing = L"窗口未找到";
const std::wstring kMissingTwice = L"窗口未找到(需管理员操作)";

std::string Utf8(const std::wstring& wide) { return GbkToUtf8(ToGbk(wide)); }

// --- programs to guard -------------------------------------------------------

// One row of the file: its section, and where its program lies.
struct Program {
    std::wstring number;
    std::wstring folder;  // ends with a backslash
    std::wstring file;
    std::wstring title;
    std::wstring cls;
    std::wstring Path() const { return folder + file; }
};

// Copies pg_fixture.exe to the program's place with its arguments beside it: the
// guardian starts it without any.
void Install(const Program& p, const std::vector<std::wstring>& args) {
    CreateDirectoryW(p.folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(fixture::FixturePath().c_str(), p.Path().c_str(), FALSE)) << ToGbk(p.Path());
    std::string text;
    for (const std::wstring& a : args) text += Utf8(a) + "\r\n";
    ASSERT_TRUE(WriteBytes(p.Path() + L".args", text));
}

std::string IniOf(const std::vector<Program>& programs) {
    std::vector<std::string> lines;
    for (const Program& p : programs) {
        lines.push_back("[" + ToGbk(p.number) + "]");
        lines.push_back("窗口标题=" + ToGbk(p.title));
        lines.push_back("窗口类名=" + ToGbk(p.cls));
        lines.push_back("文件名称=" + ToGbk(p.file));
        lines.push_back("运行目录=" + ToGbk(p.folder));
    }
    return Ini(lines);
}

// The process of the fixture whose top-level window has the class; 0 for none.
DWORD PidOfClass(const std::wstring& cls) {
    HWND w = FindWindowW(cls.c_str(), nullptr);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    return pid;
}

void Kill(DWORD pid) {
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
        TerminateProcess(h, 1);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
    }
}

// Ends every process whose executable lies in the folder (what the guardian started).
void KillProgramsIn(const std::wstring& folder) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
        HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                               e.th32ProcessID);
        if (!h) continue;
        wchar_t path[MAX_PATH * 2] = {};
        DWORD n = MAX_PATH * 2;
        if (QueryFullProcessImageNameW(h, 0, path, &n) && std::wstring(path).rfind(folder, 0) == 0) {
            TerminateProcess(h, 1);
            WaitForSingleObject(h, 5000);
        }
        CloseHandle(h);
    }
    CloseHandle(snap);
}

// A named semaphore that a fixture releases for every WM_NULL it gets: one per pass.
class PassCounter {
public:
    explicit PassCounter(const std::wstring& tag)
        : name_(L"PgMonitorPass_" + std::to_wstring(GetCurrentProcessId()) + L"_" + tag),
          handle_(CreateSemaphoreW(nullptr, 0, 1 << 30, name_.c_str())) {}
    ~PassCounter() {
        if (handle_) CloseHandle(handle_);
    }
    const std::wstring& name() const { return name_; }
    // Waits for `n` more WM_NULLs; false when they do not come in time.
    bool Wait(int n, DWORD timeout_ms = 20000) {
        for (int i = 0; i < n; ++i) {
            if (WaitForSingleObject(handle_, timeout_ms) != WAIT_OBJECT_0) return false;
        }
        return true;
    }
    // True when a WM_NULL has come since the last wait, without waiting.
    bool Signalled() { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

private:
    std::wstring name_;
    HANDLE handle_;
};

// --- the guardian's list, watched ------------------------------------------------

// Reads every row's number and status every 10 ms on its own thread and keeps, per
// program number, the statuses in the order they showed (each change once). A status
// shows for a second at least; on a busy machine every call into the guardian's process
// may wait its turn, so a reading of all rows makes few of them: one write of all
// requests, one message per cell, one read of all answers.
class StatusRecorder {
public:
    StatusRecorder(HANDLE process, HWND list)
        : process_(process), list_(list), remote_(process, kMaxRows * 2 * sizeof(Slot)), thread_([this] { Run(); }) {}
    ~StatusRecorder() {
        stop_ = true;
        thread_.join();
    }

    std::vector<std::wstring> History(const std::wstring& number) {
        std::lock_guard lock(mutex_);
        return history_[number];
    }
    std::size_t Mark(const std::wstring& number) { return History(number).size(); }
    std::wstring Now(const std::wstring& number) {
        const auto h = History(number);
        return h.empty() ? L"" : h.back();
    }
    // The statuses shown since `from`, leaving out "窗口未找到" and "窗口未找到(需管理员操作)":
    // a program just started may run for a pass or two before its window exists (longer
    // on a busy machine).
    std::vector<std::wstring> WindowedHistory(const std::wstring& number, std::size_t from = 0,
                                              bool keep_missing = false) {
        std::vector<std::wstring> h;
        const auto all = History(number);
        for (std::size_t i = from; i < all.size(); ++i) {
            if (keep_missing || (all[i] != kMissing && all[i] != kMissingTwice)) h.push_back(all[i]);
        }
        return h;
    }
    // Waits until the statuses shown since `from` contain `sequence`, one after the other
    // (and a window still being made in between, unless the sequence names a missing window).
    bool WaitFor(const std::wstring& number, const std::vector<std::wstring>& sequence, std::size_t from = 0,
                 std::chrono::milliseconds deadline = 20s) {
        const bool names_missing = std::find(sequence.begin(), sequence.end(), kMissing) != sequence.end() ||
                                   std::find(sequence.begin(), sequence.end(), kMissingTwice) != sequence.end();
        return WaitFor_([&] {
            const auto h = WindowedHistory(number, from, names_missing);
            for (std::size_t start = 0; start + sequence.size() <= h.size(); ++start) {
                if (std::equal(sequence.begin(), sequence.end(), h.begin() + static_cast<std::ptrdiff_t>(start))) {
                    return true;
                }
            }
            return false;
        }, deadline);
    }
    std::string Describe(const std::wstring& number) {
        std::string out;
        for (const std::wstring& s : History(number)) out += "[" + Utf8(s) + "]";
        return out;
    }
    std::vector<std::wstring> Numbers() {
        std::lock_guard lock(mutex_);
        return numbers_;
    }

private:
    static bool WaitFor_(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
        return test::WaitFor(done, deadline);
    }
    static constexpr int kMaxRows = 16;
    static constexpr int kTextChars = 64;
    struct Slot {
        LVITEMW item;
        wchar_t text[kTextChars];
    };

    // Column 0 and column 5 of every row; false when the rows changed meanwhile.
    bool Read(int n, std::vector<std::wstring>& numbers, std::vector<std::wstring>& statuses) {
        std::vector<Slot> slots(static_cast<std::size_t>(n) * 2);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& s = slots[i];
            s = Slot{};
            s.item.iSubItem = i % 2 ? 5 : 0;
            s.item.pszText = reinterpret_cast<wchar_t*>(
                static_cast<char*>(remote_.at(i * sizeof(Slot))) + offsetof(Slot, text));
            s.item.cchTextMax = kTextChars;
        }
        if (!remote_.Write(slots.data(), slots.size() * sizeof(Slot))) return false;
        std::vector<std::size_t> lengths(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            lengths[i] = static_cast<std::size_t>(SendMessageW(list_, LVM_GETITEMTEXTW, i / 2,
                                                               reinterpret_cast<LPARAM>(remote_.at(i * sizeof(Slot)))));
        }
        if (ListCount(list_) != n || !remote_.Read(slots.data(), slots.size() * sizeof(Slot))) return false;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            std::wstring text(slots[i].text, std::min<std::size_t>(lengths[i], kTextChars - 1));
            (i % 2 ? statuses : numbers).push_back(text);
        }
        return true;
    }

    void Run() {
        while (!stop_) {
            const int n = std::min(ListCount(list_), kMaxRows);
            std::vector<std::wstring> numbers, statuses;
            if (Read(n, numbers, statuses)) {
                std::lock_guard lock(mutex_);
                for (int row = 0; row < n; ++row) {
                    auto& h = history_[numbers[row]];
                    if (h.empty() || h.back() != statuses[row]) h.push_back(statuses[row]);
                }
                numbers_ = numbers;
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    HANDLE process_;
    HWND list_;
    RemoteBuffer remote_;
    std::mutex mutex_;
    std::map<std::wstring, std::vector<std::wstring>> history_;
    std::vector<std::wstring> numbers_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class MonitorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(SmtpTestPort("starttls"), 0) << "run through tools/smtp/with-smtp-server.sh";
        ClearSmtpRecords();
        ASSERT_TRUE(DeleteFileIfAny(ConfigFile()));
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = test::WindowsPathFromEnv("PG_TEST_TMP") + L"\\" + FromGbk(info->name()) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    void TearDown() override {
        recorder_.reset();
        guardian_.Close();
        KillProgramsIn(folder_);
    }

    Program At(const std::wstring& number, const std::wstring& file, const std::wstring& cls,
               const std::wstring& title = L"") {
        return {number, folder_, file, title, cls};
    }

    void StartGuardian(const std::vector<Program>& programs) {
        ASSERT_TRUE(WriteBytes(ConfigFile(), IniOf(programs)));
        ASSERT_TRUE(guardian_.Start());
        c_ = LocateControls(guardian_.window());
        ASSERT_NE(c_.list, nullptr);
        ASSERT_NE(c_.button1, nullptr);
        ASSERT_TRUE(WaitFor([&] { return ListCount(c_.list) == static_cast<int>(programs.size()); }))
            << "the list shows " << ListCount(c_.list) << " rows";
        recorder_ = std::make_unique<StatusRecorder>(guardian_.process(), c_.list);
    }

    // Opens the guardian's mail session to the loopback server, as a user would.
    void ConnectMail() {
        SetTextOf(c_.combo, L"localhost");
        SetTextOf(c_.port, std::to_wstring(SmtpTestPort("starttls")));
        SetTextOf(c_.user, FromGbk(kTestUser));
        SetTextOf(c_.password, FromGbk(kTestPassword));
        SetTextOf(c_.mailbox, L"guard@example.com");
        Click(c_.connect);  // only starts the connect: the outcome follows
        ASSERT_TRUE(WaitFor([&] { return Text(c_.connect) == L"断开"; }, 20s)) << ToGbk(Text(c_.status));
    }

    void SwitchOn() {
        ASSERT_EQ(Text(c_.button1), L"监视");
        Click(c_.button1);
        ASSERT_EQ(Text(c_.button1), L"停止");
    }

    std::wstring folder_;
    Guardian guardian_;
    MainWindowControls c_;
    std::unique_ptr<StatusRecorder> recorder_;
};

// Every fault a program can show, each in its own row, under one monitoring run.
TEST_F(MonitorWindowTest, FaultsAreHandledRowByRow) {
    PassCounter passes(L"faults");
    const Program crash = At(L"1", L"crash.exe", L"PgCrash");
    const Program missing = At(L"2", L"nothere.exe", L"PgMissing");
    const Program hung = At(L"3", L"hung.exe", L"PgHung");
    const Program error = At(L"4", L"error.exe", L"PgError");
    const Program no_class = At(L"5", L"noclass.exe", L"NoSuchClass");
    const Program chinese{L"6", folder_ + L"守护测试\\", L"程序.exe", L"中文", L"PgChinese"};
    const Program no_path{L"7", L"", L"", L"", L""};
    Install(crash, {L"--window", L"PgCrash", L"Crash", L"--null-semaphore", passes.name()});
    Install(hung, {L"--window", L"PgHung", L"Hung"});
    Install(error, {L"--window", L"PgError", L"Error"});
    Install(no_class, {L"--window", L"PgNoClass", L"No class"});
    Install(chinese, {L"--window", L"PgChinese", L"中文窗口"});
    StartGuardian({crash, missing, hung, error, no_class, chinese, no_path});
    ConnectMail();
    SwitchOn();

    auto& r = *recorder_;
    for (const Program* p : {&crash, &hung, &error, &chinese}) {
        EXPECT_TRUE(r.WaitFor(p->number, {L"", kRestarting, kRunning})) << ToGbk(p->file) << r.Describe(p->number);
    }
    EXPECT_TRUE(r.WaitFor(missing.number, {L"", kRestarting, kCannotRestart})) << r.Describe(missing.number);
    EXPECT_TRUE(r.WaitFor(no_path.number, {L"", kRestarting, kCannotRestart})) << r.Describe(no_path.number);
    EXPECT_TRUE(r.WaitFor(no_class.number, {L"", kRestarting, kMissing, kMissingTwice})) << r.Describe(no_class.number);
    const DWORD no_class_pid = PidOfClass(L"PgNoClass");
    EXPECT_NE(no_class_pid, 0u);

    // A crash: started again.
    const DWORD crash_pid = PidOfClass(L"PgCrash");
    ASSERT_NE(crash_pid, 0u);
    std::size_t mark = r.Mark(crash.number);
    Kill(crash_pid);
    EXPECT_TRUE(r.WaitFor(crash.number, {kRunning, kRestarting, kRunning}, mark - 1)) << r.Describe(crash.number);
    EXPECT_NE(PidOfClass(L"PgCrash"), 0u);
    EXPECT_NE(PidOfClass(L"PgCrash"), crash_pid);

    // A main window that stops answering, and an error dialog: terminated (exit code 0), started again.
    struct Fault {
        const Program& program;
        const wchar_t* cls;
        UINT command;
        WPARAM wparam;
        const std::wstring& status;
    } faults[] = {{hung, L"PgHung", fixture::kHang, 60000, kNotResponding},
                  {error, L"PgError", fixture::kErrorDialog, 1, kErrorShown}};
    for (const Fault& f : faults) {
        const DWORD pid = PidOfClass(f.cls);
        ASSERT_NE(pid, 0u);
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        ASSERT_NE(process, nullptr);
        mark = r.Mark(f.program.number);
        SendNotifyMessageW(FindWindowW(f.cls, nullptr), f.command, f.wparam, 0);
        EXPECT_TRUE(r.WaitFor(f.program.number, {kRunning, f.status, kRestarting, kRunning}, mark - 1))
            << ToGbk(f.program.file) << r.Describe(f.program.number);
        EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0) << ToGbk(f.program.file);
        DWORD code = 99;
        GetExitCodeProcess(process, &code);
        EXPECT_EQ(code, 0u) << "terminated by the guardian";
        CloseHandle(process);
        EXPECT_NE(PidOfClass(f.cls), 0u);
    }

    // The three notices, each once, whatever more passes come. The server decodes the
    // body to UTF-8: full-width colons and CR LF as they were sent.
    const std::vector<std::string> expected = {GbkToUtf8(CannotRestartBody(ToGbk(missing.Path()))),
                                               GbkToUtf8(CannotRestartBody("")),
                                               GbkToUtf8(WindowMissingBody(ToGbk(no_class.Path())))};
    auto count = [](const std::vector<MailRecord>& mails, const std::string& body) {
        return std::count_if(mails.begin(), mails.end(), [&](const MailRecord& m) { return m.at("body") == body; });
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto mails = RecordedMails();
            return std::all_of(expected.begin(), expected.end(), [&](const auto& b) { return count(mails, b) > 0; });
        },
        10s));
    ASSERT_TRUE(passes.Wait(3));
    const std::vector<MailRecord> mails = RecordedMails();
    for (const std::string& b : expected) EXPECT_EQ(count(mails, b), 1) << b;
    for (const MailRecord& m : mails) {
        EXPECT_EQ(m.at("subject"), GbkToUtf8(kNoticeSubject));
        EXPECT_EQ(m.at("rcpt_to"), "guard@example.com");
        if (std::find(expected.begin(), expected.end(), m.at("body")) != expected.end()) continue;
        // Any other notice is for a program whose window took two passes to come up
        // after a start (a busy machine), and its row says so.
        bool explained = false;
        for (const Program* p : {&crash, &hung, &error, &chinese}) {
            const auto h = r.History(p->number);
            explained = explained || (m.at("body") == GbkToUtf8(WindowMissingBody(ToGbk(p->Path()))) &&
                                      std::find(h.begin(), h.end(), kMissingTwice) != h.end());
        }
        EXPECT_TRUE(explained) << m.at("body");
    }
    EXPECT_EQ(PidOfClass(L"PgNoClass"), no_class_pid) << "a missing window is no reason to terminate";
    EXPECT_EQ(r.Now(no_class.number), kMissingTwice);
    EXPECT_EQ(r.Now(missing.number), kCannotRestart);
}

// Idle programs without a timer, waiting in GetMessage for more than 10 s before the
// first check (Wine may report such a window hung for a moment): never terminated.
TEST_F(MonitorWindowTest, IdleHealthyProgramsAreNeverTerminated) {
    constexpr int kIdle = 3;
    std::vector<Program> programs;
    std::vector<std::unique_ptr<PassCounter>> counters;
    std::vector<std::unique_ptr<fixture::Fixture>> running;
    for (int i = 0; i < kIdle; ++i) {
        const std::wstring n = std::to_wstring(i + 1);
        programs.push_back(At(n, L"idle" + n + L".exe", L"PgIdle" + n));
        Install(programs.back(), {});
        counters.push_back(std::make_unique<PassCounter>(L"idle" + n));
        running.push_back(std::make_unique<fixture::Fixture>());
        ASSERT_TRUE(running.back()->Start({L"--window", L"PgIdle" + n, L"Idle", L"--no-timer", L"--null-semaphore",
                                           counters.back()->name()},
                                          20000, programs.back().Path()))
            << running.back()->Failure();
    }
    const auto idle_since = std::chrono::steady_clock::now();
    StartGuardian(programs);
    // The idle time is the condition under test, not a wait for an event: nothing touches
    // the programs meanwhile (the guardian's reads of window texts send them nothing).
    std::this_thread::sleep_until(idle_since + 11s);
    SwitchOn();
    for (int i = 0; i < kIdle; ++i) {
        EXPECT_TRUE(counters[i]->Wait(20, 40000)) << "program " << i << ": fewer than 20 passes";
    }
    for (int i = 0; i < kIdle; ++i) {
        const std::wstring n = std::to_wstring(i + 1);
        EXPECT_EQ(WaitForSingleObject(running[i]->process(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "program " << i << " was terminated";
        EXPECT_EQ(recorder_->History(n), (std::vector<std::wstring>{L"", kRunning})) << recorder_->Describe(n);
    }
}

// Two quick clicks while a pass runs: the first stops, the second changes nothing, and
// no pass follows. Statuses stay as they were across stop and start, and no notice
// goes out twice.
TEST_F(MonitorWindowTest, SwitchDuringAPassAndStatusesAcrossStopAndStart) {
    PassCounter slow_passes(L"slow");
    const Program victim = At(L"1", L"victim.exe", L"PgVictim");
    const Program missing = At(L"2", L"nothere.exe", L"PgMissing");
    const Program no_class = At(L"3", L"noclass.exe", L"NoSuchClass");
    const Program slow = At(L"4", L"slow.exe", L"PgSlow");
    Install(victim, {L"--window", L"PgVictim", L"Victim"});
    Install(no_class, {L"--window", L"PgNoClass", L"No class"});
    // Takes 1.5 s over every WM_NULL: a pass is sure to be running for that long.
    Install(slow, {L"--window", L"PgSlow", L"Slow", L"--null-semaphore", slow_passes.name(), L"--null-delay",
                   L"1500"});
    StartGuardian({victim, missing, no_class, slow});
    ConnectMail();
    SwitchOn();
    auto& r = *recorder_;
    ASSERT_TRUE(r.WaitFor(missing.number, {kRestarting, kCannotRestart}, 0, 30s)) << r.Describe(missing.number);
    ASSERT_TRUE(r.WaitFor(no_class.number, {kMissing, kMissingTwice}, 0, 30s)) << r.Describe(no_class.number);
    ASSERT_TRUE(r.WaitFor(victim.number, {kRestarting, kRunning}, 0, 30s)) << r.Describe(victim.number);
    ASSERT_EQ(WaitForMails(2, 10s).size(), 2u);

    // A pass is at the slow program, the last row: the victim's judgement is behind it.
    while (slow_passes.Signalled()) {
    }
    ASSERT_TRUE(slow_passes.Wait(1));
    Click(c_.button1);
    Click(c_.button1);
    EXPECT_EQ(Text(c_.button1), L"监视");
    const DWORD victim_pid = PidOfClass(L"PgVictim");
    ASSERT_NE(victim_pid, 0u);
    Kill(victim_pid);

    // Clicks change nothing until the thread has ended after its pass and pause; no pass
    // comes after the stop: the victim is neither seen gone nor started again.
    bool pass_after_stop = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            pass_after_stop = pass_after_stop || slow_passes.Signalled() || r.Now(victim.number) != kRunning ||
                              PidOfClass(L"PgVictim") != 0;
            Click(c_.button1);
            return Text(c_.button1) == L"停止";
        },
        10s));
    EXPECT_FALSE(pass_after_stop) << r.Describe(victim.number);

    // On again: the statuses it left are where it goes on from.
    const std::size_t victim_mark = r.Mark(victim.number);
    ASSERT_TRUE(slow_passes.Wait(3));
    EXPECT_TRUE(r.WaitFor(victim.number, {kRestarting, kRunning}, victim_mark)) << r.Describe(victim.number);
    EXPECT_EQ(r.History(missing.number), (std::vector<std::wstring>{L"", kRestarting, kCannotRestart}))
        << "kept, and not started again: " << r.Describe(missing.number);
    EXPECT_EQ(r.History(no_class.number), (std::vector<std::wstring>{L"", kRestarting, kMissing, kMissingTwice}))
        << r.Describe(no_class.number);
    EXPECT_EQ(RecordedMails().size(), 2u);
}

// Closing the window while a pass waits for a program's answer ends the guardian at once.
TEST_F(MonitorWindowTest, ClosingWhileAPassWaitsOnAHungProgram) {
    PassCounter passes(L"close");
    const Program stuck = At(L"1", L"stuck.exe", L"PgStuck");
    Install(stuck, {L"--window", L"PgStuck", L"Stuck", L"--null-semaphore", passes.name(), L"--null-delay",
                    L"20000"});
    StartGuardian({stuck});
    SwitchOn();
    ASSERT_TRUE(passes.Wait(1, 30000));  // the pass now waits up to 3000 ms for the answer
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(guardian_.Close(2s)) << "still running 2 s after the window was closed";
    DWORD code = 99;
    GetExitCodeProcess(guardian_.process(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
}

// A program removed from the list while monitoring is on: the rows after it keep their
// own statuses, and it is never started again.
TEST_F(MonitorWindowTest, RemovingAProgramWhileMonitoring) {
    PassCounter passes(L"remove");
    const Program slow = At(L"1", L"slow.exe", L"PgSlow");
    const Program removed = At(L"2", L"removed.exe", L"PgRemoved");
    const Program kept = At(L"3", L"kept.exe", L"PgKept");
    // Their windows keep clear of the guardian's (centred), where the mouse goes.
    Install(slow, {L"--window", L"PgSlow", L"Slow", L"--rect", L"1000", L"20", L"200", L"120", L"--null-semaphore",
                   passes.name(), L"--null-delay", L"1500"});
    Install(removed, {L"--window", L"PgRemoved", L"Removed", L"--rect", L"1000", L"160", L"200", L"120"});
    Install(kept, {L"--window", L"PgKept", L"Kept", L"--rect", L"1000", L"300", L"200", L"120"});
    StartGuardian({slow, removed, kept});
    SwitchOn();
    auto& r = *recorder_;
    for (const Program* p : {&slow, &removed, &kept}) {
        ASSERT_TRUE(r.WaitFor(p->number, {kRestarting, kRunning}, 0, 30s)) << r.Describe(p->number);
    }
    while (passes.Signalled()) {
    }
    ASSERT_TRUE(passes.Wait(1));  // a pass is at the first row: the others are yet to come
    RECT rc = ListItemRect(guardian_.process(), c_.list, 1);
    RightClickAt(c_.list, rc.left + 120, (rc.top + rc.bottom) / 2);
    HWND menu = WaitForPopupMenu(guardian_.pid());
    ASSERT_NE(menu, nullptr);
    SendKeysToMenu(menu, {VK_DOWN, VK_RETURN});
    ASSERT_TRUE(WaitFor([&] { return r.Numbers() == std::vector<std::wstring>{L"1", L"3"}; }))
        << ListCount(c_.list) << " rows";

    Kill(PidOfClass(L"PgRemoved"));
    ASSERT_TRUE(passes.Wait(3));
    EXPECT_EQ(PidOfClass(L"PgRemoved"), 0u) << "a removed program is not started again";
    EXPECT_EQ(r.WindowedHistory(kept.number), (std::vector<std::wstring>{L"", kRestarting, kRunning}))
        << r.Describe(kept.number);
    EXPECT_EQ(r.Now(slow.number), kRunning);
    const std::string ini = ReadBytes(ConfigFile());
    EXPECT_EQ(ini.find("[2]"), std::string::npos);
}

}  // namespace
}  // namespace pg::test
