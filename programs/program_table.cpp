/*
 * Holds the guarded programs in one vector kept in ascending id order under a single mutex:
 * appends stamp new ids, removal finds a row by binary search, and each row change or changed
 * status bumps a counter in changes_. The listener is copied under the lock and called after it is
 * released, so it may call the table again. Readers get copies taken at one moment.
 */
#include "programs/program_table.h"

#include <algorithm>
#include <iterator>

namespace pg {

const std::string& GuardedProgram::Cell(int column) const {
    // Static so that a column out of range can still be returned by reference.
    static const std::string kNone;
    switch (column) {
    case kColumnNumber: return number;
    case kColumnTitle: return title;
    case kColumnClass: return class_name;
    case kColumnFileName: return file_name;
    case kColumnDirectory: return directory;
    case kColumnStatus: return status;
    default: return kNone;
    }
}

// Binary search holds because rows are only appended at the end with ids that only grow, so rows_
// stays sorted by id; the caller must hold mutex_.
const GuardedProgram* ProgramTable::FindLocked(ProgramId id) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), id,
                               [](const GuardedProgram& row, ProgramId wanted) { return row.id < wanted; });
    return it != rows_.end() && it->id == id ? &*it : nullptr;
}

void ProgramTable::Changed() {
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener) listener();
}

ProgramId ProgramTable::Append(GuardedProgram row) {
    std::vector<GuardedProgram> one;
    one.push_back(std::move(row));
    // AppendAll gives one id per row, so front() is this row's id.
    return AppendAll(std::move(one)).front();
}

std::vector<ProgramId> ProgramTable::AppendAll(std::vector<GuardedProgram> rows) {
    std::vector<ProgramId> ids;
    ids.reserve(rows.size());
    {
        std::lock_guard lock(mutex_);
        for (GuardedProgram& row : rows) {
            // Ids come from last_id_, which only grows: the first row ever gets 1, and a removed
            // row's id is never given again.
            row.id = ++last_id_;
            ids.push_back(row.id);
        }
        if (rows_.empty()) {
            rows_ = std::move(rows);  // the loader's rows, taken whole rather than copied
        } else {
            rows_.reserve(rows_.size() + rows.size());
            std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
        }
        // An empty batch counts no change and calls no listener.
        if (!ids.empty()) ++changes_.rows;
    }
    if (!ids.empty()) Changed();
    return ids;
}

bool ProgramTable::Remove(ProgramId id) {
    {
        std::lock_guard lock(mutex_);
        const GuardedProgram* row = FindLocked(id);
        if (!row) return false;
        // Turns the pointer back into an index; erasing keeps the later rows in order, so the
        // search stays valid.
        rows_.erase(rows_.begin() + (row - rows_.data()));
        ++changes_.rows;
    }
    Changed();
    return true;
}

std::optional<GuardedProgram> ProgramTable::Find(ProgramId id) const {
    std::lock_guard lock(mutex_);
    const GuardedProgram* row = FindLocked(id);
    if (!row) return std::nullopt;
    return *row;
}

std::optional<std::string> ProgramTable::Cell(ProgramId id, int column) const {
    std::lock_guard lock(mutex_);
    const GuardedProgram* row = FindLocked(id);
    if (!row) return std::nullopt;
    return row->Cell(column);
}

std::optional<std::string> ProgramTable::Status(ProgramId id) const { return Cell(id, kColumnStatus); }

bool ProgramTable::SetStatus(ProgramId id, std::string_view status) {
    {
        std::lock_guard lock(mutex_);
        auto* row = const_cast<GuardedProgram*>(FindLocked(id));
        if (!row) return false;
        if (row->status == status) return true;  // nothing to repaint
        row->status.assign(status);
        ++changes_.statuses;
    }
    Changed();
    return true;
}

std::vector<GuardedProgram> ProgramTable::Snapshot() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

std::vector<ProgramId> ProgramTable::Ids() const {
    TableChanges ignored;
    return Ids(ignored);
}

std::vector<ProgramId> ProgramTable::Ids(TableChanges& changes) const {
    std::lock_guard lock(mutex_);
    std::vector<ProgramId> ids;
    ids.reserve(rows_.size());
    for (const GuardedProgram& row : rows_) ids.push_back(row.id);
    // Copied under the same lock as the ids, so a later read of equal counts proves these ids are
    // still current.
    changes = changes_;
    return ids;
}

TableChanges ProgramTable::Changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

std::size_t ProgramTable::Count() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

void ProgramTable::SetListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

ProgramTable& Programs() {
    static ProgramTable table;
    return table;
}

}  // namespace pg
