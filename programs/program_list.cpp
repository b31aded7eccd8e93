#include "programs/program_list.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/main_window_controls.h"
#include "config/config_path.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "platform/ui/ui.h"
#include "programs/program_table.h"
#include "programs/shown_programs.h"

namespace pg {

namespace {

constexpr std::string_view kProgramKeys[] = {"窗口标题", "窗口类名", "文件名称", "运行目录"};

ui::Control ProgramList() { return ui::Find(kMainWindow, main_window::kProgramList); }

// The list's source: the table's rows as the list shows them.
class ProgramListSource final : public ui::ListSource {
public:
    ui::ListChanges CatchUp() override {
        ShownPrograms::Update update = shown_.CatchUp();
        return {std::move(update.removed), update.count, update.statuses_changed};
    }
    std::string CellText(int row, int column) override { return shown_.CellText(row, column); }
    ProgramId IdAt(int row) const { return shown_.IdAt(row); }

private:
    ShownPrograms shown_{Programs()};
};

ProgramListSource& Source() {
    static ProgramListSource source;
    return source;
}

}  // namespace

void ShowProgramTable() {
    Programs().SetListener([] { ui::ListSourceChanged(Source()); });
    ui::ListBindSource(ProgramList(), &Source());
}

void LoadProgramList() {
    std::vector<GuardedProgram> rows;
    ReadAllSections(ConfigPath(), kProgramKeys, [&rows](SectionValues& section, size_t count) {
        if (section.name == "发信参数") return;
        rows.reserve(count);
        GuardedProgram& row = rows.emplace_back();
        row.number = std::move(section.name);
        row.title = std::move(section.values[0]);
        row.class_name = std::move(section.values[1]);
        row.file_name = std::move(section.values[2]);
        row.directory = std::move(section.values[3]);
    });
    Programs().AppendAll(std::move(rows));
}

void RemoveSelectedProgram() {
    // The selection is an index into the rows the list shows, and so is IdAt: both
    // are read here on the user-interface thread, where the list catches up.
    const ProgramId id = Source().IdAt(ui::ListSelection(ProgramList()));
    const std::optional<GuardedProgram> program = Programs().Find(id);
    if (!program) return;
    // The section's own bytes, not a cell's text: a name that is not valid GBK is
    // still cut exactly.
    for (std::string_view key : kProgramKeys) DeleteProfileKey(ConfigPath(), program->number, key);
    DeleteProfileSection(ConfigPath(), program->number);
    Programs().Remove(id);  // the list deletes the row at once, as it catches up here
}

}  // namespace pg
