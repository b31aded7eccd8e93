#include "programs/program_list.h"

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
    for (const std::string& name : names) {
        if (name == "发信参数") continue;
        // The row goes in whole, its values read first: one call into the
        // user-interface thread per row, and no pass of the monitor sees a row
        // without its path.
        std::vector<std::string> cells{name};
        for (const char* key : kProgramKeys) cells.push_back(ReadProfileValue(ConfigPath(), name, key));
        if (ui::ListAppendRowWith(list, cells) < 0) return;  // the window is gone
    }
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
