// The add dialog shown after the menu choice "添加": time from the chosen item (the
// key that picks it) to the dialog on the screen with its process list, first with
// the processes of a bare Wine prefix, then with about 300 more running. Beside it,
// the main window's own first show in the same run, from CreateProcess. Prints the
// machine's load average too: the figures mean little on a busy machine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "inspect/process_queries.h"
#include "tests/programs/add_dialog_driver.h"
#include "tests/support/ui_driver.h"

using namespace pg::test;

namespace {

constexpr int kExtraProcesses = 300;
constexpr int kOpenings = 7;

std::string LoadAverage() {
    std::string text = ReadBytes(L"Z:\\proc\\loadavg");
    return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Opens the dialog kOpenings times; milliseconds from the menu key to the dialog
// shown, each time. Its process count goes to `listed`.
std::vector<double> OpenTimes(const Guardian& guardian, int& listed) {
    std::vector<double> times;
    HWND list = ProgramList(guardian.window());
    for (int i = 0; i < kOpenings; ++i) {
        RightClickAt(list, 150 + 17 * i, 60 + 3 * i);
        HWND menu = WaitForPopupMenu(guardian.pid());
        if (!menu) break;
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(menu, WM_KEYUP, VK_DOWN, 0xC0000001);
        // Give the menu the first key before the clock starts at the second.
        Sleep(100);
        const double chosen = Now();
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
        HWND dialog = nullptr;
        while (!(dialog = FindAddDialog(guardian.pid())) && Now() - chosen < 20) Sleep(1);
        if (!dialog) break;
        times.push_back((Now() - chosen) * 1000);
        AddDialog d = LocateAddDialog(dialog);
        listed = ComboCount(d.combo);
        CancelAddDialog(d);
        WaitFor([&] { return IsWindowEnabled(guardian.window()) != FALSE; });
    }
    return times;
}

void Report(const char* what, const std::vector<double>& times, int listed) {
    if (times.empty()) {
        std::printf("%-34s none\n", what);
        return;
    }
    std::printf("%-34s median %6.1f ms  min %6.1f  max %6.1f  (%zu openings, %d processes listed)\n", what,
                Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), times.size(), listed);
}

}  // namespace

int main() {
    std::wstring self_dir;
    {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        self_dir = self;
        self_dir = self_dir.substr(0, self_dir.find_last_of(L'\\'));
    }
    std::printf("load average at the start: %s (2 cores)\n", LoadAverage().c_str());

    Guardian guardian;
    if (!guardian.Start()) {
        std::printf("the guardian did not start\n");
        return 1;
    }
    std::printf("%-34s %6.1f ms from CreateProcess\n", "main window first shown", (guardian.shown_at - guardian.started_at) * 1000);
    int listed = 0;
    std::vector<double> bare = OpenTimes(guardian, listed);
    Report("dialog shown, bare prefix", bare, listed);

    std::vector<PROCESS_INFORMATION> idle;
    const std::wstring exe = self_dir + L"\\idle_process.exe";
    const double spawn_start = Now();
    for (int i = 0; i < kExtraProcesses; ++i) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring cmd = L"\"" + exe + L"\"";
        if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) break;
        idle.push_back(pi);
    }
    std::printf("started %zu idle processes in %.1f s\n", idle.size(), Now() - spawn_start);
    Sleep(2000);  // let them settle

    std::vector<double> busy = OpenTimes(guardian, listed);
    Report("dialog shown, ~300 more processes", busy, listed);
    // The dialog's one snapshot of them, as the guardian takes it, for the share it has.
    std::vector<double> snapshots;
    for (int i = 0; i < kOpenings; ++i) {
        const double start = Now();
        listed = static_cast<int>(pg::ListProcesses().size());
        snapshots.push_back((Now() - start) * 1000);
    }
    Report("  of which ListProcesses", snapshots, listed);

    // A second guardian's first show with the processes running, for comparison.
    Guardian second;
    if (second.Start())
        std::printf("%-34s %6.1f ms from CreateProcess\n", "main window first shown (busy)",
                    (second.shown_at - second.started_at) * 1000);
    second.Close();
    guardian.Close();
    for (PROCESS_INFORMATION& pi : idle) {
        TerminateProcess(pi.hProcess, 0);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    return 0;
}
