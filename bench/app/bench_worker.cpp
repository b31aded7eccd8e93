// A worker thread's use of the program table while the user-interface thread is
// busy in a modal loop, as the monitor works while the add dialog is open: one
// status write and one snapshot of 50 rows, in microseconds. Beside them, one call
// carried out on the user-interface thread, which every cell read and write of the
// list cost before the table. The real main window shows the table throughout.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "config/config_path.h"
#include "platform/files/files.h"
#include "platform/ui/ui.h"
#include "programs/program_table.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPrograms = 50;
constexpr auto kBusyTick = std::chrono::milliseconds(20);  // the dialog's thread works this long per tick

std::atomic<bool> g_done{false};

struct Figures {
    double best, median, worst;
};

Figures Summary(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us.front(), us[us.size() / 2], us.back()};
}

// Times each call alone; `pause` (not timed) lets the calls fall at different
// moments of the other thread's work.
template <class F>
Figures Time(int calls, F op, std::chrono::microseconds pause = {}) {
    std::vector<double> us;
    for (int i = 0; i < calls; ++i) {
        if (pause.count()) std::this_thread::sleep_for(pause * (i % 7 + 1) / 7);
        const auto start = Clock::now();
        op(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return Summary(std::move(us));
}

void Print(const char* what, Figures f) {
    std::printf("  %-58s %9.1f %9.1f %9.1f\n", what, f.best, f.median, f.worst);
}

void Worker() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the modal loop under way
    const std::vector<pg::ProgramId> ids = pg::Programs().Ids();
    const char* statuses[] = {"运行中", "窗口未找到", "正在重新启动"};
    std::printf("microseconds per call from a worker thread, while the user-interface thread\n"
                "runs a modal loop and works %lld ms at every tick of its 1-ms timer\n",
                static_cast<long long>(kBusyTick.count()));
    std::printf("  %-58s %9s %9s %9s\n", "", "best", "median", "worst");
    Print("status write by row identity (SetStatus)", Time(3000, [&](int i) {
              pg::Programs().SetStatus(ids[static_cast<size_t>(i) % ids.size()], statuses[i % 3]);
          }));
    Print("snapshot of the 50 rows (Snapshot)", Time(3000, [&](int) {
              if (pg::Programs().Snapshot().size() != ids.size()) std::abort();
          }));
    Print("status read by row identity (Status)", Time(3000, [&](int i) {
              pg::Programs().Status(ids[static_cast<size_t>(i) % ids.size()]);
          }));
    const pg::ui::Control button = pg::ui::Find(pg::kMainWindow, pg::main_window::kMonitorButton);
    Print("for comparison: one call carried out on the UI thread", Time(
              50, [&](int) {
                  if (pg::ui::GetText(button).empty()) std::abort();
              },
              kBusyTick));
    g_done = true;
}

constexpr pg::ui::ControlLayout kDialogControls[] = {
    {.kind = pg::ui::Kind::Timer, .name = "时钟", .parent = nullptr, .x = 0, .y = 0, .width = 0, .height = 0,
     .period = 1},
};
constexpr pg::ui::WindowLayout kDialog{"BusyDialog", "忙", 200, 100, pg::ui::kCentered, kDialogControls};

}  // namespace

int main() {
    std::string ini = "[发信参数]\r\nSMTP服务器=smtp.qq.com\r\n";
    for (int i = 1; i <= kPrograms; ++i) {
        const std::string n = std::to_string(i);
        ini += "[" + n + "]\r\n窗口标题=窗口" + n + "\r\n窗口类名=Class" + n + "\r\n文件名称=program" + n +
               ".exe\r\n运行目录=C:\\Programs\\" + n + "\\\r\n";
    }
    if (!pg::ui::Initialize() || !pg::WriteWholeFile(pg::LocateConfigPath(), ini) ||
        !pg::ui::CreateFromLayout(pg::MainWindowLayout(), pg::MainWindowEvents())) {
        std::printf("cannot set up the main window\n");
        return 1;
    }
    if (!pg::ui::PumpMessagesUntil([](void*) { return pg::Programs().Count() == kPrograms; }, nullptr, 10000)) {
        std::printf("the programs did not load\n");
        return 1;
    }
    std::thread worker;
    const std::vector<pg::ui::EventBinding> events = {
        {"BusyDialog", pg::ui::Event::Created, [&] { worker = std::thread(Worker); }},
        {"时钟", pg::ui::Event::Tick, [] {
             const auto until = Clock::now() + kBusyTick;
             while (Clock::now() < until) {
             }
             if (g_done) pg::ui::CloseWindow("BusyDialog");
         }},
    };
    pg::ui::RunModal(kDialog, events);
    worker.join();
    return 0;
}
