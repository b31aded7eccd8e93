#include "programs/shown_programs.h"

namespace pg {

ShownPrograms::Update ShownPrograms::CatchUp() {
    Update update;
    TableChanges at = table_.Changes();
    if (at.rows != seen_.rows) {
        std::vector<ProgramId> ids = table_.Ids(at);
        // Both lists ascend, and a row appended since has a greater id than every
        // shown row: one walk finds the shown rows that are gone.
        size_t j = 0;
        for (size_t i = 0; i < shown_.size(); ++i) {
            while (j < ids.size() && ids[j] < shown_[i]) ++j;
            if (j < ids.size() && ids[j] == shown_[i])
                ++j;
            else
                update.removed.push_back(static_cast<int>(i));
        }
        shown_ = std::move(ids);
    }
    update.statuses_changed = at.statuses != seen_.statuses;
    update.count = Count();
    seen_ = at;
    return update;
}

ProgramId ShownPrograms::IdAt(int index) const {
    return index >= 0 && index < Count() ? shown_[static_cast<size_t>(index)] : 0;
}

std::string ShownPrograms::CellText(int index, int column) const {
    const ProgramId id = IdAt(index);
    if (id == 0) return {};
    return table_.Cell(id, column).value_or(std::string());
}

}  // namespace pg
