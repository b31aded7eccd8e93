#include "programs/program_list.h"

#include <chrono>
#include <string>
#include <vector>

#include "config/config_path.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "platform/ui/ui.h"

namespace pg {

namespace {
constexpr const char* kProgramKeys[] = {"窗口标题", "窗口类名", "文件名称", "运行目录"};

ui::Control ProgramList() { return ui::Find("MainWindow", "超级列表框1"); }
}  // namespace

void LoadProgramList() {
    std::vector<std::string> names;
    ReadSectionNames(ConfigPath(), names);
    ui::Control list = ProgramList();
    // Rows go in whole, their values read first, so no pass of the monitor sees a
    // row without its path; they are handed to the user-interface thread in small
    // batches (at most every 20 ms) rather than one call per row.
    using Clock = std::chrono::steady_clock;
    constexpr auto kBatchPeriod = std::chrono::milliseconds(20);
    std::vector<std::vector<std::string>> batch;
    auto last_hand_over = Clock::now();
    auto hand_over = [&] {
        const size_t wanted = batch.size();
        const bool ok = ui::ListAppendRows(list, batch) == static_cast<int>(wanted);
        batch.clear();
        last_hand_over = Clock::now();
        return ok;
    };
    for (const std::string& name : names) {
        if (name == "发信参数") continue;
        std::vector<std::string> cells{name};
        for (const char* key : kProgramKeys) cells.push_back(ReadProfileValue(ConfigPath(), name, key));
        batch.push_back(std::move(cells));
        if (Clock::now() - last_hand_over >= kBatchPeriod && !hand_over()) return;  // the window is gone
    }
    if (!batch.empty()) hand_over();
}

void RemoveSelectedProgram() {
    ui::Control list = ProgramList();
    int row = ui::ListSelection(list);
    if (row < 0) return;
    std::string number = ui::ListCell(list, row, 0);
    for (const char* key : kProgramKeys) DeleteProfileKey(ConfigPath(), number, key);
    DeleteProfileSection(ConfigPath(), number);
    ui::ListDeleteRow(list, row);
}

}  // namespace pg
