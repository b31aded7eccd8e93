// Start-up of the guardian with 10, 100, 1000 and 5000 programs in its file: time
// from the process start to the main window shown and to the last row in the list
// (its count and its last cell as another program reads them), and its private
// memory with those rows. An empty window program gives the time Wine
// itself needs to start a GUI process.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui_driver.h"

using namespace pg::test;

namespace {

constexpr int kRuns = 5;

std::string IniWith(int programs) {
    std::string s = "[发信参数]\r\nSMTP服务器=smtp.qq.com\r\n服务器端口=587\r\n用户名=a@qq.com\r\n密码=\r\n收信邮箱=a@qq.com\r\n";
    for (int i = 1; i <= programs; ++i) {
        std::string n = std::to_string(i);
        s += "[" + n + "]\r\n窗口标题=窗口" + n + "\r\n窗口类名=Class" + n + "\r\n文件名称=program" + n +
             ".exe\r\n运行目录=C:\\Programs\\" + n + "\\\r\n";
    }
    return s;
}

// Seconds since the process was created, as the system recorded it.
double SinceCreation(HANDLE process, double at) {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](FILETIME f) { return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    double age_now = static_cast<double>(ticks(now) - ticks(created)) / 1e7;
    return age_now - (Now() - at);
}

// Committed private pages of the process (Wine reports no PrivateUsage): the
// address space walked region by region.
SIZE_T CommittedPrivate(HANDLE process) {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION mbi;
    for (char* at = nullptr; VirtualQueryEx(process, at, &mbi, sizeof mbi) == sizeof mbi;
         at = static_cast<char*>(mbi.BaseAddress) + mbi.RegionSize) {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) total += mbi.RegionSize;
        if (static_cast<char*>(mbi.BaseAddress) + mbi.RegionSize < at) break;
    }
    return total;
}

struct Run {
    double shown_ms = 0, loaded_ms = 0, created_to_shown_ms = 0;
    SIZE_T private_bytes = 0, working_set = 0;
};

// Starts an exe and waits for its window, polling every millisecond.
bool StartAndWaitShown(const std::wstring& exe, const wchar_t* cls, HANDLE& process, DWORD& pid, HWND& window,
                       double& start, double& shown) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + exe + L"\"";
    start = Now();
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    process = pi.hProcess;
    pid = pi.dwProcessId;
    while (Now() - start < 20) {
        window = FindProcessWindow(pid, cls);
        if (window) {
            shown = Now();
            return true;
        }
        Sleep(1);
    }
    return false;
}

bool Measure(const std::wstring& exe, const wchar_t* cls, int rows, Run& run) {
    HANDLE process = nullptr;
    DWORD pid = 0;
    HWND window = nullptr;
    double start = 0, shown = 0;
    if (!StartAndWaitShown(exe, cls, process, pid, window, start, shown)) return false;
    run.shown_ms = (shown - start) * 1000;
    run.created_to_shown_ms = SinceCreation(process, shown) * 1000;
    if (rows == 0) {
        run.private_bytes = CommittedPrivate(process);
    } else {
        HWND tab = ChildAt(window, L"SysTabControl32", 20, 50);
        HWND list = tab ? ChildAt(tab, L"SysListView32", 0, 22) : nullptr;
        std::wstring last_dir = L"C:\\Programs\\" + std::to_wstring(rows) + L"\\";
        bool done = false;
        while (list && Now() - start < 60) {
            if (ListCount(list) == rows && ListCell(process, list, rows - 1, 4) == last_dir) {
                done = true;
                break;
            }
            Sleep(2);
        }
        run.loaded_ms = done ? (Now() - start) * 1000 : -1;
        PROCESS_MEMORY_COUNTERS_EX pmc{};
        pmc.cb = sizeof pmc;
        if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
            run.private_bytes = pmc.PrivateUsage ? pmc.PrivateUsage : CommittedPrivate(process);
            run.working_set = pmc.WorkingSetSize;
        }
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    const std::wstring config = ConfigFile();
    std::wstring self_dir;
    {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        self_dir = self;
        self_dir = self_dir.substr(0, self_dir.find_last_of(L'\\'));
    }
    std::printf("median of %d runs; times from CreateProcess (and from the process's creation time)\n", kRuns);

    // The programs take turns, one run each per round after one run each to warm up,
    // so that a slow start of Wine or a busy moment of the machine is spread over all.
    const std::wstring empty = self_dir + L"\\empty_window.exe";
    const int kCounts[] = {10, 100, 1000, 5000};
    struct Series {
        std::vector<double> shown, created_shown, loaded;
        Run last;
    };
    Series base, guardian[std::size(kCounts)];
    for (int round = -1; round < kRuns; ++round) {
        Run r;
        if (Measure(empty, L"EmptyWindow", 0, r) && round >= 0) {
            base.shown.push_back(r.shown_ms);
            base.created_shown.push_back(r.created_to_shown_ms);
            base.last = r;
        }
        for (size_t k = 0; k < std::size(kCounts); ++k) {
            if (!WriteBytes(config, IniWith(kCounts[k]))) {
                std::printf("cannot write %ls\n", config.c_str());
                return 1;
            }
            if (!Measure(GuardianExe(), L"PgWindow", kCounts[k], r)) {
                std::printf("guardian did not start\n");
                return 1;
            }
            if (round < 0) continue;
            guardian[k].shown.push_back(r.shown_ms);
            guardian[k].created_shown.push_back(r.created_to_shown_ms);
            guardian[k].loaded.push_back(r.loaded_ms);
            guardian[k].last = r;
        }
    }
    const double wine_start = Median(base.shown);
    std::printf("empty window program: shown %7.1f ms (%6.1f ms after its creation): Wine's own start of a GUI process\n",
                wine_start, Median(base.created_shown));
    for (size_t k = 0; k < std::size(kCounts); ++k) {
        const Series& g = guardian[k];
        std::printf("%4d programs: window shown %7.1f ms (%6.1f ms after its creation, %+6.1f ms beyond the empty window),"
                    " last row loaded %7.1f ms (%.2f times the time for %d)\n",
                    kCounts[k], Median(g.shown), Median(g.created_shown), Median(g.shown) - wine_start,
                    Median(g.loaded), Median(g.loaded) / Median(guardian[0].loaded), kCounts[0]);
    }
    for (size_t k = 0; k < std::size(kCounts); ++k)
        std::printf("%4d rows: private memory %.2f MB (the empty window program: %.2f MB), working set %.1f MB\n",
                    kCounts[k], guardian[k].last.private_bytes / 1048576.0, base.last.private_bytes / 1048576.0,
                    guardian[k].last.working_set / 1048576.0);
    DeleteFileW(config.c_str());
    return 0;
}
