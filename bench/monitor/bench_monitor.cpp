// What monitoring costs, with 50 guarded fixture programs (each with a window and a class
// fragment) among about 300 processes and 1000 top-level windows, nothing hung:
//  - one pass, in the monitor thread's look (one window list, one drive-letter table and one
//    reading of the configuration per pass, image names kept from pass to pass), without
//    the kept names, and in the look of a walk per search, a device query per path and a
//    file reading per value, with the split of each, and whether all give the same outcomes;
//  - what one wineserver request costs on this machine;
//  - crash -> restart: a guarded program killed at random moments, the time until its new
//    process runs (the monitor thread's own loop, one second between passes);
//  - 1000 passes over 20 programs: handles, GDI/USER objects and private memory of this
//    process at pass 10 and pass 1000.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "config/config_path.h"
#include "config/profile.h"
#include "inspect/process_queries.h"
#include "inspect/window_queries.h"
#include "monitor/desktop_win32.h"
#include "monitor/monitor_round.h"
#include "monitor/monitor_switch.h"
#include "monitor/monitor_texts.h"
#include "monitor/monitor_thread.h"
#include "monitor/program_rows.h"
#include "platform/core/encoding.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "tests/fixture/fixture_client.h"
#include "tests/support/test_env.h"

namespace pg {
namespace {

using Clock = std::chrono::steady_clock;
// The guarded programs are copies of the fixture with one window each; with the fillers below they
// make 50 + 100 + 150 = 300 fixture processes.
constexpr int kGuarded = 50;
// The other processes of the desktop: some with windows, some without, all idle.
constexpr int kWindowFillers = 100;
// 100 fillers with 8 windows each give 800 windows, which with the 50 guarded windows make up most
// of the desktop's top-level windows.
constexpr int kFillerWindows = 8;
constexpr int kBareFillers = 150;
// Passes timed per look, and rounds of the process-list comparison.
constexpr int kPasses = 20;
// At most this many kill-and-restart cycles; the loop stops early when a wait runs out.
constexpr int kKills = 50;
constexpr int kLeakPasses = 1000;
// The leak run uses only the first kLeakPrograms guarded programs.
constexpr int kLeakPrograms = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the vector by value and sorts the copy; an even count gives the upper middle value, e.g.
// index 10 of 20 passes, and an empty one gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// p is a fraction; the index is p times the count, clamped to the last element, so p = 0.9 over 50
// restart times picks index 45 and p = 1 picks the maximum.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

std::string LoadAverage() {
    // The host's load average is read as a file through drive Z:, Wine's usual mapping of the host
    // root; if it cannot be opened the text is "unknown".
    HANDLE f = CreateFileW(L"Z:\\proc\\loadavg", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "unknown";
    char buf[128] = {};
    DWORD got = 0;
    // At most 127 bytes are read; the string is built from the count read, and trailing line ends
    // are stripped below.
    ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
    CloseHandle(f);
    std::string s(buf, got);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Committed private pages (Wine reports no PrivateUsage): the address space region by region.
SIZE_T CommittedPrivate() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION mbi;
    // Starts at address 0 and steps from each region's end to the next; a VirtualQuery that fills
    // less than a whole structure ends the walk.
    for (char* at = nullptr; VirtualQuery(at, &mbi, sizeof mbi) == sizeof mbi;
         at = static_cast<char*>(mbi.BaseAddress) + mbi.RegionSize) {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) total += mbi.RegionSize;
        // A region whose end wraps below the address just queried would send the walk back to low
        // addresses, so the loop stops there.
        if (static_cast<char*>(mbi.BaseAddress) + mbi.RegionSize < at) break;
    }
    return total;
}

// Wine answers GetProcessHandleCount and GetGuiResources with nothing; the slot of the next
// handle handed out shows a leak instead (a table only grows when a handle is not given back).
struct HandleSlots {
    // kernel holds the whole handle value; gdi and user keep only the low 16 bits.
    std::uintptr_t kernel = 0, gdi = 0, user = 0;
};

// Creates and at once frees one event, one brush and one message-only window, so each value read
// is where the next handle of that kind lands; if a table keeps growing, these values climb
// between pass 10 and pass 1000.
HandleSlots NextHandleSlots() {
    HandleSlots s;
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    s.kernel = reinterpret_cast<std::uintptr_t>(e);
    CloseHandle(e);
    HBRUSH b = CreateSolidBrush(0);
    // The low word of a GDI or USER handle is its table index; masking drops the upper bits, which
    // can differ between handles in the same slot.
    s.gdi = reinterpret_cast<std::uintptr_t>(b) & 0xFFFF;
    DeleteObject(b);
    // A message-only window (parent HWND_MESSAGE) is not a top-level window, so it does not show
    // up in the monitor's window list.
    HWND w = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    s.user = reinterpret_cast<std::uintptr_t>(w) & 0xFFFF;
    DestroyWindow(w);
    return s;
}

// --- the split of a pass -------------------------------------------------------------

struct Split {
    // Milliseconds per slice of one pass, summed over every call in that pass; the two integers
    // count calls.
    double process_list = 0, paths = 0, window_list = 0, search_and_answer = 0, config = 0, rows = 0;
    int path_queries = 0, searches = 0;
};

// Runs f, adds its elapsed milliseconds to into and returns f's result by value; adding instead of
// assigning lets all calls of a pass add up in one slice.
template <typename F>
auto Timed(double& into, F f) {
    const auto t0 = Clock::now();
    auto r = f();
    into += Ms(Clock::now() - t0);
    return r;
}

// Wraps the real desktop so MonitorRound runs unchanged while each query's time lands in a slice
// of split.
class TimedDesktop : public MonitorDesktop {
public:
    TimedDesktop(MonitorDesktop& inner, Split& split) : inner_(inner), split_(split) {}
    std::vector<ProcessId> ProcessIds() override { return Timed(split_.process_list, [&] { return inner_.ProcessIds(); }); }
    std::string ProcessPath(ProcessId id) override {
        ++split_.path_queries;
        return Timed(split_.paths, [&] { return inner_.ProcessPath(id); });
    }
    const WindowList& TopLevelWindows(const std::vector<ProcessId>& watched) override {
        // The pointer is what gets timed and then dereferenced, because Timed's auto result would
        // otherwise copy the window list instead of passing on the inner reference.
        return *Timed(split_.window_list, [&] { return &inner_.TopLevelWindows(watched); });
    }
    WindowHandle FindProgramWindow(ProcessId id, std::string_view t, bool mt, std::string_view c) override {
        ++split_.searches;
        return Timed(split_.search_and_answer, [&] { return inner_.FindProgramWindow(id, t, mt, c); });
    }
    // Existence checks and window answers are counted in the same slice as the searches.
    bool WindowExists(WindowHandle w) override {
        return Timed(split_.search_and_answer, [&] { return inner_.WindowExists(w); });
    }
    WindowAnswer AskWindow(WindowHandle w, std::uint32_t limit) override {
        return Timed(split_.search_and_answer, [&] { return inner_.AskWindow(w, limit); });
    }
    // Wait and OwnProcessId pass through untimed, so a wait counts only in the whole-pass time.
    void Wait(std::uint32_t ms) override { inner_.Wait(ms); }
    ProcessId OwnProcessId() override { return inner_.OwnProcessId(); }

private:
    MonitorDesktop& inner_;
    Split& split_;
};

class TimedRows : public MonitorRows {
public:
    TimedRows(MonitorRows& inner, Split& split) : inner_(inner), split_(split) {}
    // All three list calls go into the one rows slice.
    std::vector<MonitorRow> Rows() override { return Timed(split_.rows, [&] { return inner_.Rows(); }); }
    std::optional<std::string> Status(ProgramId id) override { return Timed(split_.rows, [&] { return inner_.Status(id); }); }
    bool SetStatus(ProgramId id, std::string_view s) override { return Timed(split_.rows, [&] { return inner_.SetStatus(id, s); }); }

private:
    MonitorRows& inner_;
    Split& split_;
};

// A reading of the file for every value.
class KeyedReads : public MonitorConfig {
public:
    // Opens and reads the file at ConfigPath() on every call, the per-value reading the third look
    // measures.
    std::string Read(std::string_view section, std::string_view key) override {
        return ReadProfileValue(ConfigPath(), section, key);
    }
};

class TimedConfig : public MonitorConfig {
public:
    TimedConfig(MonitorConfig& inner, Split& split) : inner_(inner), split_(split) {}
    std::string Read(std::string_view section, std::string_view key) override {
        const auto t0 = Clock::now();
        std::string v = inner_.Read(section, key);
        split_.config += Ms(Clock::now() - t0);
        return v;
    }

private:
    MonitorConfig& inner_;
    Split& split_;
};

// Keeps each action as text so the logs of the three looks can be compared for equality; a start
// joins file and folder with no separator.
struct Recorded : MonitorActions {
    std::vector<std::string> log;
    void StartProgram(std::string_view f, std::string_view d) override { log.push_back("start " + std::string(f) + std::string(d)); }
    void TerminateProgram(ProcessId id) override { log.push_back("terminate " + std::to_string(id)); }
    void Notify(std::string_view, std::string_view b) override { log.push_back("notify " + std::string(b)); }
};

// What the guardian does, without the mail.
struct SystemLike : MonitorActions {
    // The counters are raised on the monitor thread and read on the main thread at the end.
    std::atomic<int> starts{0}, terminations{0}, notices{0};
    void StartProgram(std::string_view f, std::string_view d) override {
        ++starts;
        // Starts go through the shell with only file and folder, so the restarted copy gets no
        // command-line arguments from here.
        platform::OpenWithShell(f, d);
    }
    void TerminateProgram(ProcessId id) override {
        ++terminations;
        TerminateProcessById(id);
    }
    void Notify(std::string_view, std::string_view) override { ++notices; }
};

// --- the desktop --------------------------------------------------------------------

struct Guarded {
    // folder ends with a backslash, so folder + file is the executable's full path; cls is the
    // window class the fixture is told to create.
    std::wstring folder, file, cls;
    std::unique_ptr<fixture::Fixture> first;  // the instance this bench started
};

// Writes each argument on its own CRLF-ended line into <exe>.args, the same arguments the first
// Launch passes, for starts that pass none; false when the file cannot be created or not every
// byte was written.
bool WriteArgs(const std::wstring& exe, const std::vector<std::wstring>& args) {
    std::string text;
    // Each wide argument goes through GBK and then to UTF-8, so the file holds UTF-8 of what GBK
    // can hold.
    for (const std::wstring& a : args) text += GbkToUtf8(WideToGbk(a)) + "\r\n";
    HANDLE f = CreateFileW((exe + L".args").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
    return written == text.size();
}

// Builds the configuration text in GBK: one section per program, named by its 1-based number, with
// an empty window title, then the class, file name and folder.
std::string IniOf(const std::vector<Guarded>& programs) {
    std::string ini;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        ini += "[" + std::to_string(i + 1) + "]\r\n窗口标题=\r\n窗口类名=" + WideToGbk(programs[i].cls) +
               "\r\n文件名称=" + WideToGbk(programs[i].file) + "\r\n运行目录=" + WideToGbk(programs[i].folder) + "\r\n";
    }
    return ini;
}

// Appends rows numbered 1 to count from the first count programs; count must not exceed
// programs.size().
void Fill(ProgramTable& table, const std::vector<Guarded>& programs, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        GuardedProgram row;
        row.number = std::to_string(i + 1);
        row.class_name = WideToGbk(programs[i].cls);
        row.file_name = WideToGbk(programs[i].file);
        row.directory = WideToGbk(programs[i].folder);
        table.Append(row);
    }
}

// The id of a running process with that executable name other than `not_this`; 0 for none.
DWORD RunningAs(const std::wstring& exe_name, DWORD not_this) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    DWORD found = 0;
    // Stops at the first match; names compare without case, and not_this is skipped so a
    // just-killed process that is still listed is not taken for its restart.
    for (BOOL ok = Process32FirstW(snap, &e); ok && !found; ok = Process32NextW(snap, &e)) {
        if (e.th32ProcessID != not_this && _wcsicmp(e.szExeFile, exe_name.c_str()) == 0) found = e.th32ProcessID;
    }
    CloseHandle(snap);
    return found;
}

// Holds the caption in memory, starting at kCaptionMonitor, for ToggleMonitoring to read and
// change.
struct Button : MonitorButton {
    std::string caption = kCaptionMonitor;
    std::string Caption() override { return caption; }
    void SetCaption(std::string_view t) override { caption = t; }
};

int Run() {
    std::printf("bench_monitor: load average at start %s\n", LoadAverage().c_str());
    // The scratch folder from the test environment holds the guarded copies and the configuration
    // file.
    const std::wstring scratch = test::WindowsPathFromEnv("PG_TEST_TMP");
    if (scratch.empty()) {
        std::printf("run through tools/wine/run-test.sh (PG_TEST_TMP, PG_BUILD_DIR)\n");
        return 1;
    }
    const std::wstring folder = scratch + L"\\guarded\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<Guarded> programs(kGuarded);
    const auto t_start = Clock::now();
    for (int i = 0; i < kGuarded; ++i) {
        wchar_t n[8];
        // Two digits, so program 1 becomes guard01.exe with class PgGuard01; the 8-character
        // buffer leaves room for them.
        swprintf(n, 8, L"%02d", i + 1);
        Guarded& g = programs[i];
        g.folder = folder;
        g.file = L"guard" + std::wstring(n) + L".exe";
        g.cls = L"PgGuard" + std::wstring(n);
        const std::wstring exe = folder + g.file;
        // Each guarded program is a fixture copy under its own name, overwriting any earlier copy
        // (FALSE means no fail-if-exists), with its args file next to it.
        if (!CopyFileW(fixture::FixturePath().c_str(), exe.c_str(), FALSE) ||
            !WriteArgs(exe, {L"--window", g.cls, L"Guarded " + std::wstring(n)})) {
            std::printf("cannot install %ls\n", exe.c_str());
            return 1;
        }
        g.first = std::make_unique<fixture::Fixture>();
        // The first instance is started by the bench, not the monitor, with the same arguments as
        // the args file.
        if (!g.first->Launch({L"--window", g.cls, L"Guarded " + std::wstring(n)}, exe)) {
            std::printf("cannot start %ls\n", exe.c_str());
            return 1;
        }
    }
    std::vector<std::unique_ptr<fixture::Fixture>> fillers;
    for (int i = 0; i < kWindowFillers + kBareFillers; ++i) {
        auto f = std::make_unique<fixture::Fixture>();
        // The first 100 fillers get 8 windows each; the other 150 run with --no-timer only.
        const std::vector<std::wstring> args =
            i < kWindowFillers
                ? std::vector<std::wstring>{L"--windows", std::to_wstring(kFillerWindows), L"PgFiller",
                                            L"Filler " + std::to_wstring(i), L"--no-timer"}
                : std::vector<std::wstring>{L"--no-timer"};
        if (!f->Launch(args)) {
            std::printf("cannot start filler %d\n", i);
            return 1;
        }
        fillers.push_back(std::move(f));
    }
    // Every process is launched before any readiness wait, each wait up to 300000 ms.
    for (auto& g : programs) {
        if (!g.first->Ready(300000)) {
            std::printf("guarded program not ready: %s\n", g.first->Failure().c_str());
            return 1;
        }
    }
    for (auto& f : fillers) {
        if (!f->Ready(300000)) {
            std::printf("filler not ready: %s\n", f->Failure().c_str());
            return 1;
        }
    }
    const std::wstring ini = scratch + L"\\bench.ini";
    {
        const std::string text = IniOf(programs);
        HANDLE f = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(f);
    }
    // The path is handed over in GBK, like the values written into the file.
    SetConfigPath(WideToGbk(ini));

    WindowList windows;
    const std::size_t window_count = ListTopLevelWindows(windows);
    std::size_t process_count = 0;
    // The comma expression counts each process and returns true to keep the walk going.
    platform::ForEachProcess([&](ProcessId, std::wstring_view) { return ++process_count, true; });
    std::printf("desktop: %zu processes, %zu top-level windows; %d guarded programs; started in %.1f s; load %s\n",
                process_count, window_count, kGuarded, Ms(Clock::now() - t_start) / 1000, LoadAverage().c_str());

    // --- what one wineserver request costs here: a pass is made of them ---
    {
        // The first guarded program's window belongs to another process, so asking its owner
        // cannot be answered in this process.
        const auto window = reinterpret_cast<WindowHandle>(programs[0].first->Window(programs[0].cls));
        constexpr int kAsks = 2000;
        std::vector<double> each_us;
        // Nine rounds of 2000 calls; a round's milliseconds times 1000 over 2000 give microseconds
        // per call, e.g. 30 ms makes 15 us.
        for (int round = 0; round < 9; ++round) {
            const auto t0 = Clock::now();
            for (int i = 0; i < kAsks; ++i) platform::OwnerOf(window);
            each_us.push_back(Ms(Clock::now() - t0) * 1000 / kAsks);
        }
        std::printf("one server request (the owner of another process's window): median %.1f us (min %.1f, max %.1f)\n",
                    Median(each_us), *std::min_element(each_us.begin(), each_us.end()),
                    *std::max_element(each_us.begin(), each_us.end()));
    }

    // --- one pass, three looks ---
    const struct {
        // look picks how WindowsDesktop gathers its data, keep_images whether it gets the image
        // cache, keyed_reads whether configuration values are read from the file one by one.
        DesktopLook look;
        bool keep_images;
        bool keyed_reads;
        const char* name;
    } looks[] = {{DesktopLook::PerPass, true, false,
                  "the monitor thread's: one window list, drive-letter table and file reading per pass, "
                  "image names kept"},
                 {DesktopLook::PerPass, false, false, "the same without the kept image names"},
                 {DesktopLook::PerQuery, false, true,
                  "a walk per search, a device query per path, a file reading per value"}};
    constexpr std::size_t kLooks = std::size(looks);
    // One status list and one action log per look, compared after all looks to see whether they
    // agree.
    std::vector<std::string> outcomes[kLooks];
    std::vector<std::string> actions[kLooks];
    for (std::size_t l = 0; l < kLooks; ++l) {
        // A fresh cache, configuration, table and log per look, so no look inherits state from the
        // one before; cache and table then live across all passes of that look.
        ProcessImageCache images;
        ProfileConfig per_pass_reading;
        KeyedReads keyed_reads;
        // The cast gives both branches the common type MonitorConfig&, which the conditional
        // operator needs because ProfileConfig and KeyedReads are different classes.
        MonitorConfig& config_look = looks[l].keyed_reads ? static_cast<MonitorConfig&>(keyed_reads) : per_pass_reading;
        ProgramTable table;
        Fill(table, programs, kGuarded);
        ProgramTableRows table_rows(table);
        Recorded recorded;
        std::vector<double> total;
        std::vector<Split> splits;
        for (int pass = 0; pass < kPasses; ++pass) {
            Split split;
            TimedRows rows(table_rows, split);
            TimedConfig config(config_look, split);
            const auto t0 = Clock::now();
            // A new WindowsDesktop per pass, built inside the timed span, so its per-pass tables
            // are rebuilt every pass; only the image cache, when passed, carries over.
            WindowsDesktop inner(looks[l].look, looks[l].keep_images ? &images : nullptr);
            TimedDesktop desktop(inner, split);
            MonitorRound(rows, desktop, config, recorded);
            total.push_back(Ms(Clock::now() - t0));
            splits.push_back(split);
        }
        // Statuses are read after the last pass; the log holds the actions of all 20 passes.
        for (const GuardedProgram& row : table.Snapshot()) outcomes[l].push_back(row.status);
        actions[l] = recorded.log;
        // Takes a pointer to a Split member and returns that member's median over the passes.
        auto med = [&](double Split::*m) {
            std::vector<double> v;
            for (const Split& s : splits) v.push_back(s.*m);
            return Median(v);
        };
        std::printf("one pass, %s (median of %d; goal < 50 ms):\n", looks[l].name, kPasses);
        std::printf("  whole pass                               %8.2f ms  (min %.2f, max %.2f)\n", Median(total),
                    *std::min_element(total.begin(), total.end()), *std::max_element(total.begin(), total.end()));
        std::printf("  process list                             %8.2f ms\n", med(&Split::process_list));
        // The call counts printed come from the first pass.
        std::printf("  path queries (%d)                       %8.2f ms\n", splits[0].path_queries, med(&Split::paths));
        std::printf("  window list                              %8.2f ms\n", med(&Split::window_list));
        std::printf("  window searches and answer tests (%d)    %8.2f ms\n", splits[0].searches,
                    med(&Split::search_and_answer));
        std::printf("  configuration reads                      %8.2f ms\n", med(&Split::config));
        std::printf("  list reads and writes                    %8.2f ms\n", med(&Split::rows));
    }
    {
        std::vector<double> walk, ids;
        for (int i = 0; i < kPasses; ++i) {
            auto t0 = Clock::now();
            // Both lists are read back to back in each round and their results dropped; only the
            // times are kept.
            ListProcesses();
            walk.push_back(Ms(Clock::now() - t0));
            t0 = Clock::now();
            ListProcessIds();
            ids.push_back(Ms(Clock::now() - t0));
        }
        std::printf("process list: a snapshot walk (ListProcesses) %.2f ms, the ids at once (ListProcessIds) %.2f ms\n",
                    Median(walk), Median(ids));
    }
    int running = 0;
    // Counts the first look's statuses equal to kStatusRunning.
    for (const std::string& s : outcomes[0]) running += s == kStatusRunning ? 1 : 0;
    bool same_outcomes = true, same_actions = true;
    // Looks 1 and 2 are each compared with look 0, element by element and in order.
    for (std::size_t l = 1; l < kLooks; ++l) {
        same_outcomes = same_outcomes && outcomes[l] == outcomes[0];
        same_actions = same_actions && actions[l] == actions[0];
    }
    std::printf("outcomes: %d of %d programs \"running\"; all looks %s (statuses), %s (actions)\n", running,
                kGuarded, same_outcomes ? "identical" : "DIFFER", same_actions ? "identical" : "DIFFER");

    // --- leaks: 1000 passes over 20 programs ---
    {
        ProgramTable table;
        Fill(table, programs, kLeakPrograms);
        ProgramTableRows rows(table);
        ProfileConfig config;
        // Cache, configuration reader and table last across all 1000 passes; the desktop is
        // rebuilt each pass.
        ProcessImageCache images;
        Recorded recorded;
        struct Usage {
            DWORD handles = 0, gdi = 0, user = 0;
            SIZE_T private_bytes = 0;
            HandleSlots next;
        } at10, at1000;
        // Gathers all five figures of this process at one moment; it is called on the pass thread
        // at pass 10 and pass 1000.
        auto usage = [] {
            Usage u;
            GetProcessHandleCount(GetCurrentProcess(), &u.handles);
            u.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
            u.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
            u.private_bytes = CommittedPrivate();
            u.next = NextHandleSlots();
            return u;
        };
        const auto t0 = Clock::now();
        // On a thread of its own with the monitor thread's apartment and pause (cut short).
        std::thread([&] {
            // The apartment object lives for the whole thread body, around all 1000 passes.
            const platform::ComApartment apartment;
            for (int pass = 1; pass <= kLeakPasses; ++pass) {
                WindowsDesktop desktop(DesktopLook::PerPass, &images);
                MonitorRound(rows, desktop, config, recorded);
                PumpedWait(1);
                // at10 and at1000 are written on this thread and read only after join returns.
                if (pass == 10) at10 = usage();
                if (pass == kLeakPasses) at1000 = usage();
            }
        }).join();
        std::printf("%d passes over %d programs in %.1f s (goal: flat):\n", kLeakPasses, kLeakPrograms,
                    Ms(Clock::now() - t0) / 1000);
        std::printf("  handles        pass 10: %6lu   pass %d: %6lu\n", at10.handles, kLeakPasses, at1000.handles);
        std::printf("  GDI objects    pass 10: %6lu   pass %d: %6lu\n", at10.gdi, kLeakPasses, at1000.gdi);
        std::printf("  USER objects   pass 10: %6lu   pass %d: %6lu\n", at10.user, kLeakPasses, at1000.user);
        std::printf("  next handle slot (kernel, GDI, USER)  pass 10: %#lx %#lx %#lx   pass %d: %#lx %#lx %#lx\n",
                    static_cast<unsigned long>(at10.next.kernel), static_cast<unsigned long>(at10.next.gdi),
                    static_cast<unsigned long>(at10.next.user), kLeakPasses,
                    static_cast<unsigned long>(at1000.next.kernel), static_cast<unsigned long>(at1000.next.gdi),
                    static_cast<unsigned long>(at1000.next.user));
        std::printf("  private memory pass 10: %6lu KB pass %d: %6lu KB\n",
                    static_cast<unsigned long>(at10.private_bytes / 1024), kLeakPasses,
                    static_cast<unsigned long>(at1000.private_bytes / 1024));
        std::printf("  actions taken: %zu\n", recorded.log.size());
    }

    // --- crash -> restart, through the monitor thread's own loop ---
    {
        // The crash test uses the global Programs() list: it is emptied and refilled with all 50
        // guarded programs.
        for (const GuardedProgram& row : Programs().Snapshot()) Programs().Remove(row.id);
        Fill(Programs(), programs, kGuarded);
        // The victim is the first row and programs[0]'s file; its process id comes from the first
        // instance and then from each restart.
        const ProgramId victim_row = Programs().Ids().front();
        const std::wstring victim = programs[0].file;
        SystemLike world;
        Button button;
        std::thread monitor;
        // The first toggle runs the starter, which puts MonitorPasses on its own thread with the
        // SystemLike actions.
        ToggleMonitoring(button, [&] {
            monitor = std::thread([&] { MonitorPasses(world); });
            return true;
        });
        // A fixed seed, so every run kills after the same sequence of delays.
        std::mt19937 rng(20240601);
        std::vector<double> restart_ms;
        DWORD pid = programs[0].first->pid();
        for (int kill = 0; kill < kKills; ++kill) {
            // Back to running, as the monitor sees it, then a random moment of its rhythm.
            if (!fixture::WaitUntil([&] { return Programs().Status(victim_row) == std::string(kStatusRunning); },
                                    30000)) {
                std::printf("  the program did not come back (status %s)\n",
                            GbkToUtf8(Programs().Status(victim_row).value_or("?")).c_str());
                break;
            }
            // A delay of 0 to 999 ms puts the kill at a random point within the one-second pass
            // rhythm.
            Sleep(rng() % 1000);
            // SYNCHRONIZE is needed for the wait below, PROCESS_TERMINATE for the kill.
            HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
            if (!h) break;
            TerminateProcess(h, 9);
            // Waiting up to 5000 ms lets the process end before the restart timing starts.
            WaitForSingleObject(h, 5000);
            CloseHandle(h);
            const auto t0 = Clock::now();
            DWORD next = 0;
            // Polls for a process with the victim's executable name other than the killed id; next
            // keeps the id found, for the next kill.
            if (!fixture::WaitUntil([&] { return (next = RunningAs(victim, pid)) != 0; }, 30000)) {
                std::printf("  not restarted within 30 s\n");
                break;
            }
            restart_ms.push_back(Ms(Clock::now() - t0));
            pid = next;
        }
        // This second toggle turns monitoring off; join then waits for the monitor thread to
        // finish.
        ToggleMonitoring(button, [] { return false; });
        monitor.join();
        // restart_ms can hold fewer than 50 times if a wait ran out; with none, every figure
        // prints 0.
        std::printf("crash -> restart, %zu kills at random moments (the pass every second):\n", restart_ms.size());
        std::printf("  until the new process runs: median %.0f ms, 90th percentile %.0f ms (min %.0f, max %.0f)\n",
                    Median(restart_ms), Percentile(restart_ms, 0.9),
                    restart_ms.empty() ? 0 : *std::min_element(restart_ms.begin(), restart_ms.end()),
                    restart_ms.empty() ? 0 : *std::max_element(restart_ms.begin(), restart_ms.end()));
        std::printf("  starts %d, terminations %d, notices %d\n", world.starts.load(), world.terminations.load(),
                    world.notices.load());
    }
    std::printf("load average at end %s\n", LoadAverage().c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace
}  // namespace pg

int main() { return pg::Run(); }
