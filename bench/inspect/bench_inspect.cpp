// Prints what the monitor's queries cost with many processes and windows running:
// one process pass (ListProcesses + ProcessPathById for every process), one
// ListTopLevelWindows, one FindProcessWindow for a window at the bottom of the
// z-order, each with a breakdown of where the time goes.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "inspect/process_queries.h"
#include "inspect/window_queries.h"
#include "monitor/window_checks.h"
#include "platform/process/process.h"
#include "platform/window/window.h"
#include "tests/fixture/fixture_client.h"
#include "tests/support/test_env.h"

namespace {

using Clock = std::chrono::steady_clock;
// kProcesses counts the target too: main starts one target fixture with a single window plus
// kProcesses - 1 fixtures asked for kWindowsEach windows each, that is 99 × 10 = 990 windows
// besides the target's.
constexpr int kProcesses = 100;
constexpr int kWindowsEach = 10;
// Each Measure call runs its closure this many times.
constexpr int kRounds = 20;

// Median, minimum and maximum of kRounds runs, in milliseconds.
void Measure(const char* what, const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
        const auto t0 = Clock::now();
        run();
        // Each round is timed on its own with steady_clock, so anything the closure sets up, such
        // as a fresh process or window list, is counted in that round.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // After sorting, the median is the element at size / 2; with 20 rounds that is index 10, the
    // 11th fastest, the upper of the two middle values.
    std::sort(ms.begin(), ms.end());
    std::printf("  %-58s median %8.2f ms  (min %7.2f, max %7.2f)\n", what, ms[ms.size() / 2], ms.front(),
                ms.back());
}

std::wstring FixtureExe() {
    // With PG_BUILD_DIR set, the fixture library finds the executable itself.
    if (!pg::test::Env("PG_BUILD_DIR").empty()) return pg::fixture::FixturePath();
    // Without the test environment: the build tree's root, two folders above us.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir = self;
    // Three cuts at the last backslash: the first drops the executable's own name, the next two
    // drop two folders, so C:\b\bench\inspect\bench_inspect.exe becomes C:\b and the fixture is
    // looked for as C:\b\pg_fixture.exe.
    for (int up = 0; up < 3; ++up) dir = dir.substr(0, dir.rfind(L'\\'));
    return dir + L"\\pg_fixture.exe";
}

}  // namespace

int main() {
    const std::wstring exe = FixtureExe();
    std::vector<std::unique_ptr<pg::fixture::Fixture>> fixtures;
    const auto t_start = Clock::now();
    auto target = std::make_unique<pg::fixture::Fixture>();
    // The target starts alone and first, with one window of class PgBenchTarget that the timed
    // search later has to find.
    if (!target->Start({L"--window", L"PgBenchTarget", L"Bench target"}, 30000, exe)) {
        std::printf("cannot start %ls: %s\n", exe.c_str(), target->Failure().c_str());
        return 1;
    }
    // All other fixtures are launched before any is waited on; the second loop then waits for
    // each, up to 120000 ms apiece.
    for (int i = 0; i < kProcesses - 1; ++i) {
        auto f = std::make_unique<pg::fixture::Fixture>();
        if (!f->Launch({L"--windows", std::to_wstring(kWindowsEach), L"PgBench",
                        L"Bench window " + std::to_wstring(i)},
                       exe)) {
            std::printf("cannot start fixture %d\n", i);
            return 1;
        }
        fixtures.push_back(std::move(f));
    }
    for (auto& f : fixtures) {
        if (!f->Ready(120000)) {
            std::printf("fixture not ready: %s\n", f->Failure().c_str());
            return 1;
        }
    }
    // start_s covers the target and every other fixture until the last one reported ready.
    const double start_s = std::chrono::duration<double>(Clock::now() - t_start).count();

    // The target's window goes to the bottom: the search has to walk past all others.
    const HWND target_window = target->Window(L"PgBenchTarget");
    // HWND_BOTTOM with SWP_NOMOVE, SWP_NOSIZE and SWP_NOACTIVATE changes only the z-order, not
    // position, size or activation.
    SetWindowPos(target_window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // These one-off reads give the counts of the header line; processes is reused below so the
    // OpenProcess measurement does not include listing.
    pg::WindowList windows;
    const std::size_t window_count = pg::ListTopLevelWindows(windows);
    const std::vector<pg::ProcessEntry> processes = pg::ListProcesses();
    std::size_t visible = 0, paths_read = 0;
    for (const auto& r : windows) visible += IsWindowVisible(reinterpret_cast<HWND>(r.window)) ? 1 : 0;
    for (const auto& p : processes) paths_read += pg::ProcessPathById(p.id).empty() ? 0 : 1;
    // target_index stays windows.size() when the target is missing from the list, so the printed
    // z-position is then one past the last window.
    std::size_t target_index = 0;
    for (; target_index < windows.size(); ++target_index) {
        if (windows[target_index].window == reinterpret_cast<pg::WindowHandle>(target_window)) break;
    }
    std::printf("bench_inspect: %zu processes (%zu paths readable), %zu top-level windows (%zu visible), "
                "target window at z-position %zu; %d fixtures started in %.1f s\n",
                processes.size(), paths_read, window_count, visible, target_index + 1, kProcesses, start_s);

    std::printf("process pass (target < 50 ms):\n");
    // The unindented line is the whole pass; the indented ones below it are its pieces, each timed
    // on its own.
    Measure("ListProcesses + ProcessPathById for every process", [] {
        for (const auto& p : pg::ListProcesses()) pg::ProcessPathById(p.id);
    });
    Measure("  ListProcesses alone", [] { pg::ListProcesses(); });
    // Uses the process list read once above, so only the opens and image-name reads fall inside
    // the timing.
    Measure("  OpenProcess + GetProcessImageFileNameW for every process", [&] {
        for (const auto& p : processes) {
            auto h = pg::platform::Process::Open(p.id, pg::platform::ProcessAccess::Query);
            h.ImageFileName(260);
        }
    });
    // One query per drive letter, 26 in all, whether or not the drive exists.
    Measure("  QueryDosDeviceW A: to Z: (26 calls)", [] {
        for (wchar_t l = L'A'; l <= L'Z'; ++l) pg::platform::QueryDosDeviceAnswer(l);
    });

    std::printf("window list (target < 30 ms):\n");
    // Refills the same windows list each round; the title and class loops below walk whatever the
    // last round left in it.
    Measure("ListTopLevelWindows", [&] { pg::ListTopLevelWindows(windows); });
    Measure("  EnumWindows alone", [] { pg::platform::ForEachTopLevelWindow([](pg::WindowHandle) { return true; }); });
    Measure("  EnumWindows + GetWindowThreadProcessId", [] {
        pg::platform::ForEachTopLevelWindow([](pg::WindowHandle w) {
            pg::platform::OwnerOf(w);
            return true;
        });
    });
    Measure("  WindowTitle of every window", [&] {
        for (const auto& r : windows) pg::WindowTitle(r.window);
    });
    Measure("  WindowClassName of every window", [&] {
        for (const auto& r : windows) pg::WindowClassName(r.window);
    });

    std::printf("window search (target < 10 ms):\n");
    const DWORD target_pid = target->pid();
    pg::WindowHandle found = 0;
    // found keeps the result of the last of the 20 rounds and is checked against the handle moved
    // to the bottom.
    Measure("FindProcessWindow for the bottom window", [&] {
        found = pg::FindProcessWindow(target_pid, "", false, "PgBenchTarget", true);
    });
    if (found != reinterpret_cast<pg::WindowHandle>(target_window)) std::printf("  (search did not find the target!)\n");
    Measure("  EnumWindows + IsWindowVisible + GetWindowThreadProcessId", [] {
        pg::platform::ForEachTopLevelWindow([](pg::WindowHandle w) {
            if (pg::platform::WindowVisible(w)) pg::platform::OwnerOf(w);
            return true;
        });
    });
    // As many dispatch calls as there are top-level windows in the list read at the start.
    Measure("  DispatchPendingMessages, once per window", [&] {
        for (std::size_t i = 0; i < window_count; ++i) pg::DispatchPendingMessages();
    });
    // FindWindowExW with no parent, class or title steps through the top-level windows one after
    // another without a callback.
    Measure("  FindWindowExW(NULL, after) walk, for comparison", [] {
        for (HWND h = FindWindowExW(nullptr, nullptr, nullptr, nullptr); h;
             h = FindWindowExW(nullptr, h, nullptr, nullptr)) {
        }
    });
    std::fflush(stdout);
    return 0;
}
