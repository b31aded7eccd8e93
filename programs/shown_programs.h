// The rows of the program table as the list 超级列表框1 shows them: the table as it
// stood when the list last caught up. The list's indexes (what it draws, its
// selection, a cell another program reads) refer to these rows, so a change made by
// another thread moves no index until the list has been told of it. Used on the
// user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "programs/program_table.h"

namespace pg {

class ShownPrograms {
public:
    explicit ShownPrograms(const ProgramTable& table) : table_(table) {}

    struct Update {
        std::vector<int> removed;  // indexes of shown rows gone from the table, ascending
        int count = 0;             // rows shown afterwards: those left, then the appended ones
        bool statuses_changed = false;
    };
    // Takes up the table's changes since the last call.
    Update CatchUp();

    int Count() const { return static_cast<int>(shown_.size()); }
    ProgramId IdAt(int index) const;  // 0 out of range
    // The text of a column of a shown row: the empty text out of range, or for a row
    // that has left the table since the last catch-up.
    std::string CellText(int index, int column) const;

private:
    const ProgramTable& table_;
    std::vector<ProgramId> shown_;  // ascending, as in the table
    TableChanges seen_;
};

}  // namespace pg
